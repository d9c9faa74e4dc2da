#pragma once

#include "Features/Editor/RichTextAction.h"

#include <optional>

namespace varnik {

// What the insertion menu chose besides the entry type: a table of a size, created at once as its own
// text entry, or a formatting action the composer's editor applies once when it opens. The editor owns
// the action's meaning; here it is carried unread.
struct EntryInsertion {
    struct TableSize {
        int rows = 3;    // 1…100
        int columns = 3; // 1…20
        friend bool operator==(const TableSize&, const TableSize&) = default;
    };

    std::optional<TableSize> table;
    std::optional<RichTextAction> editorAction;

    bool isEmpty() const { return !table && !editorAction; }
};

} // namespace varnik
