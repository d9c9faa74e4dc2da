/*
 * Deletes one entry or a group from a board and records an undo that puts them back. Both paths
 * copy the entries into records, renumber the active entries that stay, remove the chosen ones and
 * save once for the whole call. Withdrawing reminders, requesting a reconcile and registering the
 * undo wait until the save has succeeded. The undo closures hold records instead of entry
 * pointers, since the removed objects can't be used to rebuild anything later.
 */
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryService.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/Logging.h"
#include "Shared/Translate.h"

namespace varnik {

Status EntryService::deleteEntry(Entry& entry) const {
    if (auto stored = persistedEntry(entry); !stored)
        return stored.error();

    // Copied now because the entry must not be read after its removal; the reminder, the widget
    // reload and the log work from these copies.
    const QUuid id = entry.id();
    const EntryType type = entry.type();
    // Empty when the entry has no board. The deletion then still goes through, but registers no
    // undo.
    std::optional<BackupDocument::EntryRecord> record = snapshot(entry);

    if (Board* board = entry.board()) {
        std::vector<Entry*> remaining = activeEntries(board->storedEntries(), board->id());
        // The entry is still attached to the board at this point, so it has to be filtered out
        // before the others are numbered.
        std::erase_if(remaining, [&](const Entry* e) { return e->id() == id; });
        assignSortOrder(remaining, *board, {id});
    }
    modelContext.remove(&entry);
    VARNIK_TRY(save());

    withdrawReminder(id);
    requestReconcile();
    if (type == EntryType::todo)
        WidgetRefreshService::reloadTodoWidgets();
    if (record) {
        registerUndo(tr("Delete Entry"),
                     [record = std::move(*record)](const EntryService& service) -> Status {
                         auto restored = service.restoreDeletedEntry(record);
                         if (!restored)
                             return restored.error();
                         return {};
                     });
    }
    qCInfo(logEntryService, "Deleted entry with identifier %s", qUtf8Printable(hashedIdentifier(id)));
    return {};
}

// Counts of 0 and 1 both give the singular. restoreDeletedEntries uses the same function, so both
// directions are worded alike.
QString EntryService::deletionActionName(std::size_t count) {
    return count > 1 ? tr("Delete Entries") : tr("Delete Entry");
}

// One unsuitable entry refuses the whole group before anything changes: it must belong to this
// context and this board and have a nonzero persistent key. An empty list succeeds without
// touching the board.
Status EntryService::deleteEntries(const std::vector<Entry*>& entries, Board& board) const {
    if (entries.empty())
        return {};
    VARNIK_TRY(validateBoard(board));
    for (const Entry* entry : entries) {
        if (entry->modelContext() != &modelContext || entry->persistentKey() == 0 || !entry->board() ||
            entry->board()->id() != board.id())
            return EntryServiceError::entryUnavailable;
    }
    // Each entry must be, as this very record, on this board in the saved store: the board's saved entries
    // are read once through a fresh context, instead of one fresh context per entry.
    QSet<qint64> storedKeys;
    {
        const auto fresh = modelContext.containerPointer()->makeContext();
        auto stored =
            fresh->fetch(EntryFetch{EntryPredicate::equal(EntryField::boardID, board.id()), {}, {}});
        if (!stored)
            return stored.error();
        for (const Entry* entry : *stored)
            storedKeys.insert(entry->persistentKey());
    }
    // Repeated entries collapse here: [a, b, a] gives two ids and two records, so the undo name
    // and the log count 2.
    QSet<QUuid> ids;
    std::vector<BackupDocument::EntryRecord> records;
    records.reserve(entries.size());
    for (const Entry* entry : entries) {
        if (!storedKeys.contains(entry->persistentKey()))
            return EntryServiceError::entryUnavailable;
        if (!ids.contains(entry->id()))
            records.push_back(BackupDocument::EntryRecord::of(*entry, board.id()));
        ids.insert(entry->id());
    }

    const std::vector<std::pair<Entry*, qint64>> previousOrder = sortOrders(board);

    std::vector<Entry*> remaining = activeEntries(board.storedEntries(), board.id());
    std::erase_if(remaining, [&](const Entry* e) { return ids.contains(e->id()); });
    assignSortOrder(remaining, board, ids);
    for (Entry* entry : entries)
        modelContext.remove(entry);

    if (Status saved = save(); !saved) {
        for (const auto& [entry, sortOrder] : previousOrder)
            entry->setSortOrder(sortOrder);
        return saved;
    }
    // ids holds each id once, so a reminder is withdrawn once per entry even if the caller listed
    // it twice.
    for (const QUuid& id : std::as_const(ids))
        withdrawReminder(id);
    requestReconcile();
    WidgetRefreshService::reloadTodoWidgets();
    // Named before the records move into the inverse.
    const QString name = deletionActionName(records.size());
    registerUndo(name, [records = std::move(records)](const EntryService& service) {
        return service.restoreDeletedEntries(records);
    });
    qCInfo(logEntryService, "Deleted %lld entries together", static_cast<long long>(ids.size()));
    return {};
}

} // namespace varnik
