#include "Features/Upcoming/TodoListItem.h"

#include "Models/Board.h"
#include "Models/Entry.h"

namespace varnik {

TodoListItem TodoListItem::of(const Entry& entry) {
    return of(entry.values());
}

TodoListItem TodoListItem::of(const EntryValues& values) {
    TodoListItem item{.entry = BoardEntrySnapshot::of(values), .sortOrder = values.sortOrder};
    // An entry without a board leaves item.board empty, so readers must check it first.
    if (const Board* board = values.board)
        item.board = BoardSummary{.id = board->id(),
                                  .name = board->name(),
                                  .icon = board->icon(),
                                  .iconColor = board->iconColor(),
                                  .sortOrder = board->sortOrder(),
                                  .isArchived = board->isArchived()};
    return item;
}

} // namespace varnik
