#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryService.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/Logging.h"
#include "Shared/Translate.h"

namespace varnik {

Status EntryService::deleteEntry(Entry& entry) const {
    if (auto stored = persistedEntry(entry); !stored)
        return stored.error();

    const QUuid id = entry.id();
    const EntryType type = entry.type();
    std::optional<BackupDocument::EntryRecord> record = snapshot(entry);

    if (Board* board = entry.board()) {
        std::vector<Entry*> remaining = activeEntries(board->storedEntries(), board->id());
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

Status EntryService::deleteEntries(const std::vector<Entry*>& entries, Board& board) const {
    if (entries.empty())
        return {};
    VARNIK_TRY(validateBoard(board));
    QSet<QUuid> ids;
    for (Entry* entry : entries) {
        if (!entry->board() || entry->board()->id() != board.id())
            return EntryServiceError::entryUnavailable;
        auto stored = persistedEntry(*entry);
        if (!stored)
            return stored.error();
        if (!stored->entry->board() || stored->entry->board()->id() != board.id())
            return EntryServiceError::entryUnavailable;
        ids.insert(entry->id());
    }

    std::vector<std::pair<Entry*, qint64>> previousOrder;
    previousOrder.reserve(board.storedEntries().size());
    for (Entry* entry : board.storedEntries())
        previousOrder.emplace_back(entry, entry->sortOrder());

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
    for (const QUuid& id : std::as_const(ids))
        withdrawReminder(id);
    requestReconcile();
    WidgetRefreshService::reloadTodoWidgets();
    return {};
}

} // namespace varnik
