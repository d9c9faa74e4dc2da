#pragma once

#include "Models/EntryType.h"
#include "RichText/AttributedString.h"

#include <QByteArray>
#include <QUuid>

#include <optional>

namespace varnik {

// The text an open editor holds that the store has not taken: an edit of an existing entry, or a new
// entry's draft on a board.
struct UnsavedEdit {
    std::optional<QUuid> entryID; // none: a new entry
    QUuid boardID;
    EntryType type = EntryType::text;
    AttributedString text;
    // What the entry was when its editing began, or when the editor last stored it (EntryTextDigest); none
    // for a new entry, and in files kept before it was recorded.
    std::optional<QByteArray> base;
};

} // namespace varnik
