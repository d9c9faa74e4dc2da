#pragma once

#include "Services/EntryOrdering.h"

#include <QUuid>

namespace varnik {

// Where a dragged entry would land: before or after the row of `entryID`. One per list.
struct EntryDropIndicator {
    QUuid entryID;
    EntryPlacement placement = EntryPlacement::before;

    friend bool operator==(const EntryDropIndicator&, const EntryDropIndicator&) = default;
};

} // namespace varnik
