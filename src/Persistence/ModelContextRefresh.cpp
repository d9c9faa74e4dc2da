#include "Persistence/ModelContext.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/RecordRows.h"

// Bringing a context back to the saved state: refreshing its records from the store after other writers
// saved, and rolling back its own unsaved changes.

namespace varnik {

namespace {

// One record's stored values as `read` makes them from its row; none when the row is gone.
template <class Read>
auto storedRow(Database& db, const QByteArray& sql, qint64 key, Read read)
    -> Result<std::optional<decltype(read(std::declval<const Statement&>()))>> {
    using Values = decltype(read(std::declval<const Statement&>()));
    auto stmt = db.cached(sql);
    if (!stmt)
        return stmt.error();
    stmt->bind(1, key);
    auto row = stmt->step();
    if (!row)
        return row.error();
    if (!*row)
        return std::optional<Values>();
    return std::optional<Values>(read(*stmt));
}

Result<std::optional<BoardValues>> storedBoard(Database& db, qint64 key) {
    static const QByteArray sql = QByteArray("SELECT ") + boardColumns + " FROM board WHERE board.pk = ?";
    return storedRow(db, sql, key, [](const Statement& row) { return boardValuesFromRow(row); });
}

Result<std::optional<StoredRecordRows::EntryRow>> storedEntry(Database& db, qint64 key) {
    static const QByteArray sql = QByteArray("SELECT ") + entryColumns + " FROM entry WHERE entry.pk = ?";
    return storedRow(db, sql, key, [](const Statement& row) {
        return StoredRecordRows::EntryRow{entryValuesFromRow(row, nullptr), row.optionalInt64(13)};
    });
}

} // namespace

Status ModelContext::refreshAllObjects() {
    Database& db = m_container->database();
    return refreshRecords([&](qint64 key) { return storedBoard(db, key); },
                          [&](qint64 key) { return storedEntry(db, key); });
}

Status ModelContext::refreshAllObjects(StoredRecordRows rows) {
    Database& db = m_container->database();
    const auto board = [&](qint64 key) -> Result<std::optional<BoardValues>> {
        if (auto it = rows.boards.find(key); it != rows.boards.end())
            return std::optional(std::move(it->second));
        if (rows.requested.boards.contains(key))
            return std::optional<BoardValues>();
        return storedBoard(db, key); // registered after the rows were read
    };
    const auto entry = [&](qint64 key) -> Result<std::optional<StoredRecordRows::EntryRow>> {
        if (auto it = rows.entries.find(key); it != rows.entries.end())
            return std::optional(std::move(it->second));
        if (rows.requested.entries.contains(key))
            return std::optional<StoredRecordRows::EntryRow>();
        return storedEntry(db, key);
    };
    return refreshRecords(board, entry);
}

StoredRecordRows::Keys ModelContext::registeredKeys() const {
    StoredRecordRows::Keys keys;
    keys.boards.reserve(m_boardsByKey.size());
    for (const auto& [key, board] : m_boardsByKey)
        keys.boards.insert(key);
    keys.entries.reserve(m_entriesByKey.size());
    for (const auto& [key, entry] : m_entriesByKey)
        keys.entries.insert(key);
    return keys;
}

Status ModelContext::refreshRecords(const BoardRowSource& boardRow, const EntryRowSource& entryRow) {
    if (hasChanges())
        return PersistenceError::invalidRecord;
    std::vector<std::pair<qint64, Board*>> boards(m_boardsByKey.begin(), m_boardsByKey.end());
    for (auto [key, board] : boards) {
        auto values = boardRow(key);
        if (!values)
            return values.error();
        board->clearEntries();
        board->m_entriesLoaded = false;
        if (!*values) { // deleted by another writer: the record leaves this context
            m_boardsByKey.erase(key);
            board->m_context = nullptr;
            continue;
        }
        board->m_values = std::move(**values);
        board->m_saved = board->m_values;
        m_changedBoardIds.append(board->id());
    }
    std::vector<std::pair<qint64, Entry*>> entries(m_entriesByKey.begin(), m_entriesByKey.end());
    for (auto [key, entry] : entries) {
        auto row = entryRow(key);
        if (!row)
            return row.error();
        if (!*row) {
            m_entriesByKey.erase(key);
            entry->m_values.board = nullptr;
            entry->m_context = nullptr;
            continue;
        }
        Board* board = nullptr;
        if ((*row)->boardKey) {
            auto found = boardForKey(*(*row)->boardKey);
            if (!found)
                return found.error();
            board = *found;
        }
        entry->m_values = std::move((*row)->values);
        entry->m_values.board = board;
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
