#include "VarnikWidget/Plugin/TodoWidgetQuery.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/FetchDescriptor.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Shared/DisplayText.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/Translate.h"

namespace varnik::TodoWidgetQuery {

int rowLimit(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall:
        return 3;
    case WidgetFamily::systemMedium:
        return 5;
    case WidgetFamily::systemLarge:
        return 9;
    case WidgetFamily::systemExtraLarge:
        return 18;
    }
    return 3;
}

Result<const Board*> shownBoard(ModelContext& context, const std::optional<QUuid>& boardID) {
    const BoardService boards{context};
    auto found = boardID ? boards.board(*boardID) : boards.inboxBoard();
    if (!found)
        return found.error();
    const Board* board = *found;
    return board && !board->isArchived() ? board : nullptr;
}

Result<TodoWidgetEntry> load(ModelContext& context, WidgetFamily family,
                             const std::optional<QUuid>& boardID) {
    auto found = shownBoard(context, boardID);
    if (!found)
        return found.error();
    const Board* board = *found;
    if (!board) {
        TodoWidgetEntry entry;
        entry.date = now();
        if (boardID) {
            entry.boardName = tr("Board unavailable");
            entry.boardMissing = true;
        } else {
            entry.boardName = tr("Inbox");
        }
        return entry;
    }

    // A merged board resolves to its survivor: everything below uses the board found.
    const QUuid shownID = board->id();
    const auto predicate = EntryPredicate::equal(EntryField::boardID, shownID) &&
                           EntryPredicate::equal(EntryField::typeRawValue, QStringLiteral("todo")) &&
                           EntryPredicate::equal(EntryField::isCompleted, false);
    // Only the rows shown come from the store, already in board order: a board with thousands of open
    // todos costs no more than a short one. The order is applied again below, as for any list of entries.
    auto fetched = context.fetch(EntryFetch{predicate, standardEntryOrder(), rowLimit(family)});
    if (!fetched)
        return fetched.error();
    const std::vector<Entry*> todos = EntryService::activeTodos(*fetched, shownID);

    TodoWidgetEntry entry;
    entry.date = now();
    entry.boardID = shownID;
    entry.boardName = DisplayText::bounded(board->name()); // shown only, elided to the header
    const auto kept = std::min<qsizetype>(qsizetype(todos.size()), rowLimit(family));
    entry.todos.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i) {
        const Entry& todo = *todos[size_t(i)];
        entry.todos.append({todo.id(), EntryContentLimit::preview(todo.content()), todo.schedule()});
    }
    return entry;
}

} // namespace varnik::TodoWidgetQuery
