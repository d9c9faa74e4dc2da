#pragma once

#include "Features/Board/EntryDropIndicator.h"
#include "Services/EntryOrdering.h"

#include <QUuid>

#include <optional>

class QMimeData;

namespace varnik {

// What a drag over an entry row offers, read from its formats and URLs only, never from its data, so it
// can be asked on every pointer movement.
struct EntryDragOffer {
    bool entry = false;          // our entry-reorder type
    int fileCount = 0;           // local file URLs
    bool attachmentMove = false; // an attachment dragged out of an entry (also offered as a file)

    // An entry drag wins over the files it may also offer; a drag with neither counts as an entry drag
    // that has nothing to give.
    bool isFileDrag() const { return !entry && fileCount > 0; }

    static EntryDragOffer of(const QMimeData& mime, const QString& attachmentMoveMimeType = {});
};

// The drop target of one entry row: whether a drag over it is accepted, the landing line and the
// operation it proposes, and whether a read payload may be dropped.
struct EntryDropDecision {
    enum class Operation { forbidden, copy, move };

    // The row's side of the decision.
    QUuid boardID;                 // the board a dropped payload must come from
    QUuid targetID;                // the row's entry
    std::optional<QUuid> sourceID; // the entry whose drag started in this list, if any
    bool isEnabled = false;        // nothing edited or composed on the board, and the entry has a board
    bool acceptsFiles = true;      // the row takes file drops at all
    int fileCapacity = 0;          // how many more files the entry takes (EntryFileDropState)
    double rowHeight = 30;         // the row's height, for the half-height rule

    struct Proposal {
        Operation operation = Operation::forbidden;
        std::optional<EntryDropIndicator> indicator; // the landing line, for an accepted entry drag
        std::optional<int> hoveringFiles;            // the file count to show in the row's hint
        friend bool operator==(const Proposal&, const Proposal&) = default;
    };

    bool validates(const EntryDragOffer& offer) const;
    // Before the row's upper half, else after it (exactly half is after).
    EntryPlacement placement(double y) const;
    // What to show while the drag is over the row at height y.
    Proposal propose(const EntryDragOffer& offer, double y) const;
    // Whether the payload read at the drop is the very entry whose drag started here, from this board.
    bool acceptsPayload(const QUuid& payloadBoardID, const QUuid& payloadEntryID) const;
    // Whether the files of a file drag may be handed to the row's file drop now.
    bool acceptsFileDrop(const EntryDragOffer& offer) const;
};

} // namespace varnik
