#include "Features/Upcoming/TodoListItem.h"

#include "Models/Board.h"
#include "Models/Entry.h"

namespace varnik {

TodoListItem TodoListItem::of(const Entry& entry) {
    TodoListItem item{.entry = BoardEntrySnapshot::of(entry), .sortOrder = entry.sortOrder()};
    if (const Board* board = entry.board())
        item.board = BoardSummary{.id = board->id(),
                                  .name = board->name(),
                                  .icon = board->icon(),
                                  .iconColor = board->iconColor(),
                                  .sortOrder = board->sortOrder(),
                                  .isArchived = board->isArchived()};
    return item;
}

} // namespace varnik
