#include "Persistence/ModelContext.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/RecordRows.h"

// Bringing a context back to the saved state: refreshing its records from the store after other writers
// saved, and rolling back its own unsaved changes.

namespace varnik {

Status ModelContext::refreshAllObjects() {
    if (hasChanges())
        return PersistenceError::invalidRecord;
    Database& db = m_container->database();
    const QByteArray boardSql = QByteArray("SELECT ") + boardColumns + " FROM board WHERE board.pk = ?";
    const QByteArray entrySql = QByteArray("SELECT ") + entryColumns + " FROM entry WHERE entry.pk = ?";
    std::vector<std::pair<qint64, Board*>> boards(m_boardsByKey.begin(), m_boardsByKey.end());
    for (auto [key, board] : boards) {
        auto stmt = db.cached(boardSql);
        if (!stmt)
            return stmt.error();
        stmt->bind(1, key);
        auto row = stmt->step();
        if (!row)
            return row.error();
        board->clearEntries();
        board->m_entriesLoaded = false;
        if (!*row) { // deleted by another writer: the record leaves this context
            m_boardsByKey.erase(key);
            board->m_context = nullptr;
            continue;
        }
        board->m_values = boardValuesFromRow(*stmt);
        board->m_saved = board->m_values;
        m_changedBoardIds.append(board->id());
    }
    std::vector<std::pair<qint64, Entry*>> entries(m_entriesByKey.begin(), m_entriesByKey.end());
    for (auto [key, entry] : entries) {
        auto stmt = db.cached(entrySql);
        if (!stmt)
            return stmt.error();
        stmt->bind(1, key);
        auto row = stmt->step();
        if (!row)
            return row.error();
        if (!*row) {
            m_entriesByKey.erase(key);
            entry->m_values.board = nullptr;
            entry->m_context = nullptr;
            continue;
        }
        Board* board = nullptr;
        if (auto boardKey = stmt->optionalInt64(13)) {
            auto found = boardForKey(*boardKey);
            if (!found)
                return found.error();
            board = *found;
        }
        entry->m_values = entryValuesFromRow(*stmt, board);
        entry->m_saved = entry->m_values;
        entry->m_richText = LazyBytes{false, std::nullopt, std::nullopt};
        entry->m_attachments = LazyBytes{false, std::nullopt, std::nullopt};
        m_changedEntryIds.append(entry->id());
    }
    m_touchedBoards.clear();
    m_touchedEntries.clear();
    scheduleChangeNotification();
    return {};
}

void ModelContext::discard(Entry* entry) {
    if (entry->m_values.board)
        entry->m_values.board->detachEntry(entry);
    entry->m_values.board = nullptr;
    entry->m_context = nullptr;
}

void ModelContext::discard(Board* board) {
    board->clearEntries();
    board->m_context = nullptr;
}

void ModelContext::rollback() {
    for (Entry* entry : m_insertedEntries) {
        m_changedEntryIds.append(entry->id());
        discard(entry);
    }
    for (Board* board : m_insertedBoards) {
        m_changedBoardIds.append(board->id());
        discard(board);
    }
    for (Entry* entry : m_deletedEntries)
        entry->m_deleted = false;
    for (Board* board : m_deletedBoards)
        board->m_deleted = false;
    for (Entry* entry : m_touchedEntries) {
        entry->m_values = *entry->m_saved;
        entry->m_richText.value = entry->m_richText.saved;
        entry->m_attachments.value = entry->m_attachments.saved;
        m_changedEntryIds.append(entry->id());
    }
    for (Board* board : m_touchedBoards) {
        board->m_values = *board->m_saved;
        m_changedBoardIds.append(board->id());
    }
    for (Entry* entry : m_deletedEntries)
        m_changedEntryIds.append(entry->id());
    for (Board* board : m_deletedBoards)
        m_changedBoardIds.append(board->id());
    forgetPendingChanges();
    // Relationships are rebuilt from the saved state on next use.
    for (auto& [key, board] : m_boardsByKey) {
        board->clearEntries();
        board->m_entriesLoaded = false;
    }
    scheduleChangeNotification();
}

} // namespace varnik
