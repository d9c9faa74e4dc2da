#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryService.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/Logging.h"
#include "Shared/Translate.h"

#include <algorithm>

namespace varnik {

namespace {

std::optional<qint64> indexAmongActive(const Entry& entry) {
    const Board* board = entry.board();
    if (!board)
        return std::nullopt;
    const std::vector<Entry*> active = EntryService::activeEntries(board->storedEntries(), board->id());
    const auto it =
        std::find_if(active.begin(), active.end(), [&](const Entry* e) { return e->id() == entry.id(); });
    if (it == active.end())
        return std::nullopt;
    return static_cast<qint64>(it - active.begin());
}

// Takes over a completion that another container already saved: its time, and the later update time.
void adoptStoredCompletion(Entry& entry, const Entry& stored) {
    entry.setIsCompleted(true);
    entry.setCompletedAt(stored.completedAt());
    // The update time never moves backwards: with 80 in memory, a stored 90 is taken over, but a
    // stored 50 is not.
    if (stored.updatedAt() >= entry.updatedAt())
        entry.setUpdatedAt(stored.updatedAt());
}

bool isOnBoard(const Entry& entry, const QUuid& boardID) {
    return entry.board() && entry.board()->id() == boardID;
}

} // namespace

void EntryService::withdrawReminder(const QUuid& entryID) const {
    // Does nothing when no scheduler is in effect. The request is found by an identifier derived
    // from the entry's, so the entry itself is not needed.
    if (ReminderScheduling* scheduler = schedulerInEffect())
        scheduler->client().cancel({reminderRequestIdentifier(entryID)});
}

Status EntryService::completeTodo(Entry& entry, Timestamp now, std::optional<Timestamp> completedAt,
                                  bool compactOrder) const {
    auto stored = persistedEntry(entry);
    if (!stored)
        return stored.error();
    if (entry.type() != EntryType::todo)
        return EntryServiceError::entryUnavailable;

    // Already complete in memory: nothing is saved and no undo is registered, but the reminder is
    // withdrawn again in case it is still pending.
    if (entry.isCompleted()) {
        withdrawReminder(entry.id());
        return {};
    }

    // The store is ahead of this context. Its completion time is kept instead of `now`, and no
    // undo is registered, as the completion was not made here.
    if (stored->entry->isCompleted()) {
        adoptStoredCompletion(entry, *stored->entry);
        VARNIK_TRY(save());
        withdrawReminder(entry.id());
        requestReconcile();
        return {};
    }

    // The place among the open entries is only for an undo; finding it reads the whole board.
    const std::optional<qint64> previousIndex = undoManager ? indexAmongActive(entry) : std::nullopt;
    entry.setIsCompleted(true);
    entry.setCompletedAt(completedAt.value_or(now));
    entry.setUpdatedAt(now);
    if (compactOrder) {
        if (Board* board = entry.board())
            assignSortOrder(activeEntries(board->storedEntries(), board->id()), *board);
    }
    VARNIK_TRY(save());

    WidgetRefreshService::reloadTodoWidgets();
    withdrawReminder(entry.id());
    requestReconcile();
    registerUndo(tr("Complete Todo"),
                 [id = entry.id(), previousIndex](const EntryService& service) -> Status {
                     auto todo = service.entryWithId(id);
                     if (!todo)
                         return todo.error();
                     // Qualified because the parameter `now` hides the function; the time is read
                     // when the undo runs.
                     return service.restoreTodo(**todo, varnik::now(), previousIndex);
                 });
    qCInfo(logEntryService, "Completed todo with identifier %s",
           qUtf8Printable(hashedIdentifier(entry.id())));
    return {};
}

Status EntryService::completeTodos(const std::vector<Entry*>& entries, Board& board, Timestamp now) const {
    std::vector<Entry*> todos;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(todos),
                 [](const Entry* e) { return e->typeRawValue() == QLatin1String("todo"); });
    if (todos.empty())
        return {};
    VARNIK_TRY(validateBoard(board));

    std::vector<PersistedEntry> storedCopies;
    storedCopies.reserve(todos.size());
    for (Entry* todo : todos) {
        if (!isOnBoard(*todo, board.id()))
            return EntryServiceError::entryUnavailable;
        auto stored = persistedEntry(*todo);
        if (!stored)
            return stored.error();
        if (!isOnBoard(*stored->entry, board.id()))
            return EntryServiceError::entryUnavailable;
        storedCopies.push_back(std::move(stored).value());
    }

    struct BeforeImage {
        Entry* entry;
        bool isCompleted;
        std::optional<Timestamp> completedAt;
        Timestamp updatedAt;
        qint64 sortOrder;
    };
    std::vector<BeforeImage> before;
    before.reserve(board.storedEntries().size());
    for (Entry* entry : board.storedEntries())
        before.push_back(
            {entry, entry->isCompleted(), entry->completedAt(), entry->updatedAt(), entry->sortOrder()});

    for (std::size_t i = 0; i < todos.size(); ++i) {
        Entry& todo = *todos[i];
        const Entry& stored = *storedCopies[i].entry;
        if (stored.isCompleted()) {
            adoptStoredCompletion(todo, stored);
        } else {
            todo.setIsCompleted(true);
            todo.setCompletedAt(now);
            todo.setUpdatedAt(now);
        }
    }
    assignSortOrder(activeEntries(board.storedEntries(), board.id()), board);

    if (Status saved = save(); !saved) {
        for (const BeforeImage& image : before) {
            image.entry->setIsCompleted(image.isCompleted);
            image.entry->setCompletedAt(image.completedAt);
            image.entry->setUpdatedAt(image.updatedAt);
            image.entry->setSortOrder(image.sortOrder);
        }
        return saved;
    }
    for (const Entry* todo : todos)
        withdrawReminder(todo->id());
    requestReconcile();
    WidgetRefreshService::reloadTodoWidgets();
    return {};
}

Status EntryService::restoreTodo(Entry& entry, Timestamp now, std::optional<qint64> position) const {
    auto stored = persistedEntry(entry);
    if (!stored)
        return stored.error();
    if (entry.type() != EntryType::todo)
        return EntryServiceError::entryUnavailable;
    Board* board = entry.board();
    if (!board)
        return EntryServiceError::entryUnavailable;
    if (!stored->entry->isCompleted())
        return {};

    std::vector<Entry*> others = activeEntries(board->storedEntries(), board->id());
    std::erase_if(others, [&](const Entry* e) { return e->id() == entry.id(); });
    const std::optional<Timestamp> previousCompletion = entry.completedAt();

    entry.setIsCompleted(false);
    entry.setCompletedAt(std::nullopt);
    entry.setUpdatedAt(now);
    const qint64 count = static_cast<qint64>(others.size());
    // Keeps a remembered position valid after the board has changed: with three other entries, 7
    // becomes 3, -1 becomes 0, and no position means 3, the end.
    const qint64 index = position ? std::clamp<qint64>(*position, 0, count) : count;
    others.insert(others.begin() + static_cast<std::ptrdiff_t>(index), &entry);
    assignSortOrder(others, *board);
    VARNIK_TRY(save());

    WidgetRefreshService::reloadTodoWidgets();
    requestReconcile();
    // previousCompletion was read before the fields were cleared, so undoing brings back the
    // original completion time. The final `true` renumbers the board's entries as well.
    registerUndo(tr("Restore Todo"),
                 [id = entry.id(), previousCompletion](const EntryService& service) -> Status {
                     auto todo = service.entryWithId(id);
                     if (!todo)
                         return todo.error();
                     return service.completeTodo(**todo, varnik::now(), previousCompletion, true);
                 });
    qCInfo(logEntryService, "Restored todo with identifier %s", qUtf8Printable(hashedIdentifier(entry.id())));
    return {};
}

} // namespace varnik
