#pragma once

#include "Services/EntryOrdering.h"

#include <QUuid>

#include <optional>

class QMimeData;

namespace varnik {

// What a drag over a board row offers, read from its formats only (the data of a drag cannot be read
// before the drop).
struct SidebarDragOffer {
    bool board = false; // our board-reorder type
    bool entry = false; // our entry-reorder type

    static SidebarDragOffer of(const QMimeData& mime);
};

// The row's two drop indicators: the insertion line of a board drag and the highlight of an entry drag.
struct SidebarDropIndicators {
    std::optional<EntryPlacement> placement;
    bool isEntryTargeted = false;
    friend bool operator==(const SidebarDropIndicators&, const SidebarDropIndicators&) = default;
};

// The drop target of one sidebar board row. A drag offering both types counts as a board drag. An entry
// drag is accepted only when the board it started from is known and is another board.
struct SidebarBoardDropDecision {
    QUuid boardID;                      // the row's board
    double rowHeight = 0;               // for the half-height rule
    std::optional<QUuid> sourceBoardID; // the board of the latest entry drag

    bool validates(const SidebarDragOffer& offer) const;
    // Before the row's upper half, else after it (exactly half, and any point of a row not yet laid out, is
    // after).
    EntryPlacement placementAt(double y) const;
    // The indicators while a drag is over the row at `y`, with the left mouse button down or up: a board
    // drag draws the line while the button is down and clears both otherwise; an entry drag highlights
    // while the button is down. A drag that is not accepted leaves `current` as it is.
    SidebarDropIndicators indicators(const SidebarDragOffer& offer, double y, bool leftButtonDown,
                                     const SidebarDropIndicators& current) const;
};

} // namespace varnik
