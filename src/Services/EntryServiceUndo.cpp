/*
 * Registers undo actions and restores deleted entries. An action keeps an inverse function; when
 * it runs, a new EntryService is built on the context in use and the inverse calls ordinary
 * service methods, which register their own inverse in turn, so undo and redo alternate. While an
 * inverse runs, runningActionName carries its name to those registrations. Restoring works from
 * records: they are checked, inserted on their board, renumbered and saved, and only then is the
 * opposite deletion registered.
 */
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Platform/UndoManager.h"
#include "Services/EntryService.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/Logging.h"
#include "Shared/Translate.h"

#include <QPointer>

#include <algorithm>

namespace varnik {

namespace {

// The name of the undo or redo being run, while its inverse runs. The action that the inverse registers
// takes this name, so an item keeps the name the user chose it by: undoing "Complete Todo" and redoing it
// again both read "Complete Todo", however the inverse names its own registrations. Main thread only.
const QString* runningActionName = nullptr;

// Sets runningActionName for the length of a block and puts the former value back on every way
// out, so nested runs unwind correctly. Only the address of the name is kept, so the string must
// outlive the scope.
class RunningActionScope {
public:
    explicit RunningActionScope(const QString& name)
        : m_outer(runningActionName) {
        runningActionName = &name;
    }
    ~RunningActionScope() { runningActionName = m_outer; }
    // A copy would write the outer name back a second time, at the wrong moment.
    RunningActionScope(const RunningActionScope&) = delete;
    RunningActionScope& operator=(const RunningActionScope&) = delete;

private:
    const QString* m_outer;
};

} // namespace

// Does nothing without an undo manager. The inverse may run long after this call, so it has to own
// what it needs; the callers capture ids, indexes or records, never entry pointers.
void EntryService::registerUndo(const QString& actionName, UndoInverse inverse) const {
    if (!undoManager)
        return;
    // Copied as a string, because runningActionName points to a name that is only guaranteed to
    // exist while its handler runs.
    const QString name = runningActionName ? *runningActionName : actionName;
    // The handler runs later, perhaps after the interface context was replaced: it asks `currentContext`
    // for the context to run on, else uses this one while it exists. The container is held so the main
    // context stays alive as long as the action.
    QPointer<ModelContext> registeringContext(&modelContext);
    std::shared_ptr<ModelContainer> container = modelContext.container();
    QPointer<UndoManager> manager(undoManager);
    std::shared_ptr<ReminderScheduling> scheduler = reminders;
    ContextSource source = currentContext;
    undoManager->registerUndo(&modelContext, [=, inverse = std::move(inverse)]() {
        // Needed for more than silencing a warning: [=] captures only variables that the body
        // uses, so without this mention the container would not be held.
        Q_UNUSED(container);
        ModelContext* context = source ? source() : registeringContext.data();
        if (!context) {
            qCWarning(logEntryService, "%s undo failed: the model context is gone", qUtf8Printable(name));
            if (manager)
                manager->reportFailure(name, EntryServiceError::entryUnavailable);
            return;
        }
        const EntryService service{*context, scheduler, manager.data(), source};
        // Carries the inverse's error out of the callback, since the result of runUndoInverse is
        // kept only as a flag.
        std::optional<Error> failure;
        bool succeeded = false;
        {
            // The inner block ends this scope before the result is reported, so the running name
            // covers the inverse and nothing after it.
            const RunningActionScope scope(name);
            succeeded = runUndoInverse(
                name,
                [&](const EntryService& s) -> Status {
                    Status status = inverse(s);
                    if (!status)
                        failure = status.error();
                    return status;
                },
                service);
        }
        if (!manager)
            return;
        if (succeeded)
            manager->setActionName(name);
        else if (failure)
            manager->reportFailure(name, *failure);
    });
    undoManager->setActionName(name);
}

// A missing entry is an error here, whereas entryInUse reports it as a success with a null
// pointer.
Result<Entry*> EntryService::entryWithId(const QUuid& id) const {
    auto found = modelContext.fetch(EntryFetch{EntryPredicate::equal(EntryField::id, id), {}, 1});
    if (!found)
        return found.error();
    if (found->empty())
        return EntryServiceError::entryUnavailable;
    return found->front();
}

// Does not look at whether the board is merged or valid. The undo handlers pass the result to
// moveEntry or deleteEntries, which call validateBoard themselves.
Result<Board*> EntryService::boardWithId(const QUuid& id) const {
    auto found = modelContext.fetch(BoardFetch{BoardPredicate::equal(BoardField::id, id), {}, 1});
    if (!found)
        return found.error();
    if (found->empty())
        return EntryServiceError::entryUnavailable;
    return found->front();
}

// A record needs a board id to be restored to, so an entry without a board gives none.
std::optional<BackupDocument::EntryRecord> EntryService::snapshot(const Entry& entry) {
    const Board* board = entry.board();
    if (!board)
        return std::nullopt;
    return BackupDocument::EntryRecord::of(entry, board->id());
}

// Has three outcomes: an error when the fetch fails, null when the id is free, and the entry when
// it is taken. Test the result before the pointer.
Result<Entry*> EntryService::entryInUse(const QUuid& id) const {
    auto existing = modelContext.fetch(EntryFetch{EntryPredicate::equal(EntryField::id, id), {}, 1});
    if (!existing)
        return existing.error();
    return existing->empty() ? nullptr : existing->front();
}

// Entries go back only to a board that still exists, has not been merged into another and passes
// validateBoard.
Result<Board*> EntryService::boardForRestoring(const QUuid& boardID) const {
    auto boards = modelContext.fetch(BoardFetch{BoardPredicate::equal(BoardField::id, boardID), {}, {}});
    if (!boards)
        return boards.error();
    if (boards->empty() || boards->front()->mergedIntoBoardID())
        return EntryServiceError::entryUnavailable;
    VARNIK_TRY(validateBoard(*boards->front()));
    return boards->front();
}

// Must be called before a change to the board's entries or numbers, as the result is what a failed
// save goes back to.
std::vector<std::pair<Entry*, qint64>> EntryService::sortOrders(const Board& board) {
    std::vector<std::pair<Entry*, qint64>> orders;
    orders.reserve(board.storedEntries().size());
    for (Entry* entry : board.storedEntries())
        orders.emplace_back(entry, entry->sortOrder());
    return orders;
}

// Rebuilds the entry under its old id and times, so undo steps that look it up by id find it
// again. It neither renumbers nor saves; the caller has to do both.
Entry* EntryService::insertDeleted(const BackupDocument::EntryRecord& record, Board& board) const {
    auto made = std::make_unique<Entry>(record.id, record.type, record.content, record.richTextData,
                                        record.createdAt, record.updatedAt, record.sortOrder,
                                        record.isCompleted, record.completedAt, nullptr);
    made->setDueDay(record.dueDay);
    made->setDueDate(record.dueDate);
    made->setDueStartDate(record.dueStartDate);
    made->setReminderDate(record.reminderDate);
    made->setAttachmentData(record.attachmentData);
    made->setBoard(&board);
    return modelContext.insert(std::move(made));
}

// If the id is already in use, the existing entry is returned as a success, with no change and no
// new undo action.
Result<Entry*> EntryService::restoreDeletedEntry(const BackupDocument::EntryRecord& record) const {
    VARNIK_TRY(validateWritableStore());
    // Decoded only to find out whether the data can be read; the entry receives the record's own
    // bytes.
    if (auto attachments = EntryAttachment::decode(record.attachmentData); !attachments)
        return attachments.error();

    auto existing = entryInUse(record.id);
    if (!existing)
        return existing.error();
    if (*existing)
        return *existing;

    auto found = boardForRestoring(record.boardID);
    if (!found)
        return found.error();
    Board& board = **found;
    // Read before the insert, so the restored entry isn't in the list yet and can't appear twice.
    std::vector<Entry*> active = activeEntries(board.storedEntries(), board.id());
    const std::vector<std::pair<Entry*, qint64>> previousOrder = sortOrders(board);

    Entry* entry = insertDeleted(record, board);
    if (!isCompletedTodo(*entry)) {
        const auto index = static_cast<std::ptrdiff_t>(
            std::clamp<qint64>(record.sortOrder, 0, static_cast<qint64>(active.size())));
        active.insert(active.begin() + index, entry);
    }
    assignSortOrder(active, board);

    if (Status saved = save(); !saved) {
        discardFailedCreation(entry, &board, previousOrder);
        return saved.error();
    }
    if (entry->type() == EntryType::todo) {
        WidgetRefreshService::reloadTodoWidgets();
        requestReconcile();
    }
    // The opposite of a restore is a deletion, which in turn registers a restore. The id is
    // captured because the entry object may be replaced by then.
    registerUndo(tr("Delete Entry"), [id = entry->id()](const EntryService& service) -> Status {
        auto restored = service.entryWithId(id);
        if (!restored)
            return restored.error();
        return service.deleteEntry(**restored);
    });
    qCInfo(logEntryService, "Restored deleted entry with identifier %s",
           qUtf8Printable(hashedIdentifier(entry->id())));
    return entry;
}

// Takes the records by value because it sorts them. All must name the same board; those whose id
// is already in use are skipped, and if none remain the call succeeds without change.
Status EntryService::restoreDeletedEntries(std::vector<BackupDocument::EntryRecord> records) const {
    VARNIK_TRY(validateWritableStore());
    // Each back at the place it had: in the order of their old numbers, each inserted at its old number.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
    std::optional<QUuid> boardID;
    // Points into records, which must not be sorted or resized from here on.
    std::vector<const BackupDocument::EntryRecord*> missing;
    for (const BackupDocument::EntryRecord& record : records) {
        if (auto attachments = EntryAttachment::decode(record.attachmentData); !attachments)
            return attachments.error();
        if (boardID && *boardID != record.boardID)
            return EntryServiceError::entryUnavailable;
        boardID = record.boardID;
        auto existing = entryInUse(record.id);
        if (!existing)
            return existing.error();
        if (!*existing)
            missing.push_back(&record);
    }
    if (missing.empty())
        return {};

    // boardID is set here: missing is not empty, so the loop above ran at least once.
    auto found = boardForRestoring(*boardID);
    if (!found)
        return found.error();
    Board& board = **found;
    std::vector<Entry*> active = activeEntries(board.storedEntries(), board.id());
    const std::vector<std::pair<Entry*, qint64>> previousOrder = sortOrders(board);

    std::vector<Entry*> restored;
    restored.reserve(missing.size());
    bool todos = false;
    for (const BackupDocument::EntryRecord* record : missing) {
        Entry* entry = insertDeleted(*record, board);
        restored.push_back(entry);
        todos = todos || entry->type() == EntryType::todo;
        if (isCompletedTodo(*entry))
            continue;
        const auto index = static_cast<std::ptrdiff_t>(
            std::clamp<qint64>(record->sortOrder, 0, static_cast<qint64>(active.size())));
        active.insert(active.begin() + index, entry);
    }
    assignSortOrder(active, board);

    if (Status saved = save(); !saved) {
        // The new entries are discarded one by one with an empty order, and the old numbers are
        // passed once in a last call that names no entry.
        for (Entry* entry : restored)
            discardFailedCreation(entry, &board, {});
        discardFailedCreation(nullptr, nullptr, previousOrder);
        return saved;
    }
    if (todos) {
        WidgetRefreshService::reloadTodoWidgets();
        requestReconcile();
    }
    std::vector<QUuid> ids;
    ids.reserve(restored.size());
    for (const Entry* entry : restored)
        ids.push_back(entry->id());
    // Read before ids moves into the closure, which would leave nothing to count.
    const QString name = deletionActionName(ids.size());
    // Each entry is looked up again by id, and one that is missing fails the whole step before
    // anything is deleted. The explicit Status gives every return the same type, which the lambda
    // needs to deduce its result.
    registerUndo(name, [ids = std::move(ids), boardID = *boardID](const EntryService& service) {
        auto board = service.boardWithId(boardID);
        if (!board)
            return Status(board.error());
        std::vector<Entry*> entries;
        entries.reserve(ids.size());
        for (const QUuid& id : ids) {
            auto entry = service.entryWithId(id);
            if (!entry)
                return Status(entry.error());
            entries.push_back(*entry);
        }
        return service.deleteEntries(entries, **board);
    });
    qCInfo(logEntryService, "Restored %lld deleted entries", static_cast<long long>(restored.size()));
    return {};
}

} // namespace varnik
