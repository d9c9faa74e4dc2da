#pragma once

#include "Services/EntryOrdering.h"

#include <QUuid>

#include <optional>

class QMimeData;

namespace varnik {

// Where an attachment chip shows a hovering drop and what it proposes.
struct AttachmentDropIndicator {
    QUuid id;
    EntryPlacement placement = EntryPlacement::before;
    friend bool operator==(const AttachmentDropIndicator&, const AttachmentDropIndicator&) = default;
};

// The drop decision of one attachment chip.
struct AttachmentDropTarget {
    enum class Operation { forbidden, copy, move };

    QUuid targetID;
    double width = 0;       // the chip's width: its half separates before from after
    bool isEnabled = false; // the strip is enabled and no drop of it is running

    // Left half before, right half after; the exact middle is after.
    EntryPlacement placement(double x) const;
    // Forbidden without file URLs or while disabled; move for our own attachment drags; else copy.
    Operation operation(bool hasFileURLs, bool hasMoveMarker) const;
    Operation operation(const QMimeData& mime) const;
    // The indicator while hovering at x: none unless the primary button is held.
    std::optional<AttachmentDropIndicator> indicator(double x, bool primaryButtonDown) const;
};

} // namespace varnik
