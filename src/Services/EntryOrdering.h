#pragma once

#include "Shared/UuidText.h"

#include <QUuid>

namespace varnik {

class Entry;

// Where a moved or dropped entry, attachment or board goes relative to its anchor.
enum class EntryPlacement { before, after };

// The standard entry order: sortOrder, then createdAt, then identifier text, all ascending.
bool entryOrderLess(const Entry& a, const Entry& b);

// The order of completed todos: newest completion (completedAt, else updatedAt) first, then the newer
// creation, then the identifier text ascending.
bool completedOrderLess(const Entry& a, const Entry& b);

// A completed todo: stored type exactly "todo" and completed. A text entry with the flag set is not one.
bool isCompletedTodo(const Entry& entry);

} // namespace varnik
