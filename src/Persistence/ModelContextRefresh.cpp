/*
 * Brings the boards and entries a context holds back in line with the store, or throws away what
 * the context changed itself. A full refresh asks a row source for each held key, either the store
 * directly or rows read earlier, and passes the result to refreshBoard or refreshEntry, which the
 * refresh in slices also uses. Boards go before entries, because an entry's row names its board by
 * key and that key is turned into a record this context holds. Both paths gather the ids of the
 * affected records and end by scheduling one change notification.
 */
#include "Persistence/ModelContext.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/RecordRows.h"
#include "Persistence/RowChangeTracker.h"

// Bringing a context back to the saved state: refreshing its records from the store after other writers
// saved, and rolling back its own unsaved changes.

namespace varnik {

namespace {

// One record's stored values as `read` makes them from its row; none when the row is gone.
template <class Read>
auto storedRow(Database& db, const QByteArray& sql, qint64 key, Read read)
    -> Result<std::optional<decltype(read(std::declval<const Statement&>()))>> {
    using Values = decltype(read(std::declval<const Statement&>()));
    // The statement must take exactly one parameter, the key. There are three outcomes to tell
    // apart: an error, an empty optional when no row has that key, and the values.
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

// The stored values with the fields a context changed since `saved` (its last saved values) kept as changed,
// as its next save would write them over the stored row.
template <class Values, class... Fields>
Values withChanges(Values stored, const Values& changed, const Values& saved, Fields... fields) {
    ((changed.*fields != saved.*fields ? void(stored.*fields = changed.*fields) : void()), ...);
    return stored;
}

// Takes the store's value for each field except those where `changed` differs from `saved`. With
// sortOrder saved as 1, changed here to 5 and now 3 in the store, the result is 5; a name not
// changed here takes the store's new name. A field missing from this list would lose its unsaved
// change in a refresh. The inner call passes member pointers, so it picks the template and does
// not recurse.
BoardValues withChanges(BoardValues stored, const BoardValues& changed, const BoardValues& saved) {
    return withChanges(std::move(stored), changed, saved, &BoardValues::id, &BoardValues::name,
                       &BoardValues::createdAt, &BoardValues::updatedAt, &BoardValues::sortOrder,
                       &BoardValues::isSystem, &BoardValues::isArchived, &BoardValues::icon,
                       &BoardValues::iconColor, &BoardValues::systemIdentifier,
                       &BoardValues::mergedIntoBoardID);
}

// The board is compared as a pointer, so an entry moved here to another board keeps that move
// while its other fields follow the store.
EntryValues withChanges(EntryValues stored, const EntryValues& changed, const EntryValues& saved) {
    return withChanges(std::move(stored), changed, saved, &EntryValues::id, &EntryValues::typeRawValue,
                       &EntryValues::content, &EntryValues::createdAt, &EntryValues::updatedAt,
                       &EntryValues::sortOrder, &EntryValues::isCompleted, &EntryValues::completedAt,
                       &EntryValues::dueDay, &EntryValues::dueDate, &EntryValues::dueStartDate,
                       &EntryValues::reminderDate, &EntryValues::board);
}

// A large value is read again on next use, unless this context changed it.
void refreshLazy(LazyBytes& bytes) {
    // A value counts as changed when it is loaded and differs from its saved copy; only then are
    // both kept.
    if (!bytes.loaded || bytes.value == bytes.saved)
        bytes = LazyBytes{false, std::nullopt, std::nullopt};
}

} // namespace

Result<std::optional<BoardValues>> ModelContext::storedBoardRow(qint64 key) {
    static const QByteArray sql = QByteArray("SELECT ") + boardColumns + " FROM board WHERE board.pk = ?";
    return storedRow(m_container->database(), sql, key,
                     [](const Statement& row) { return boardValuesFromRow(row); });
}

Result<std::optional<StoredRecordRows::EntryRow>> ModelContext::storedEntryRow(qint64 key) {
    // Column 13 holds the board's key. It is returned beside values whose board is still null, and
    // refreshEntry looks the board up.
    static const QByteArray sql = QByteArray("SELECT ") + entryColumns + " FROM entry WHERE entry.pk = ?";
    return storedRow(m_container->database(), sql, key, [](const Statement& row) {
        return StoredRecordRows::EntryRow{entryValuesFromRow(row, nullptr), row.optionalInt64(13)};
    });
}

Status ModelContext::refreshAllObjects() {
    return refreshRecords([&](qint64 key) { return storedBoardRow(key); },
                          [&](qint64 key) { return storedEntryRow(key); });
}

// Serves the refresh from rows read beforehand. A key that was requested but has no row means the
// record is gone, which must be told apart from a key that was never requested.
Status ModelContext::refreshAllObjects(StoredRecordRows rows) {
    const auto board = [&](qint64 key) -> Result<std::optional<BoardValues>> {
        // The values are moved out, which is fine because refreshRecords asks for each key once.
        if (auto it = rows.boards.find(key); it != rows.boards.end())
            return std::optional(std::move(it->second));
        if (rows.requested.boards.contains(key))
            return std::optional<BoardValues>();
        return storedBoardRow(key); // registered after the rows were read
    };
    const auto entry = [&](qint64 key) -> Result<std::optional<StoredRecordRows::EntryRow>> {
        if (auto it = rows.entries.find(key); it != rows.entries.end())
            return std::optional(std::move(it->second));
        if (rows.requested.entries.contains(key))
            return std::optional<StoredRecordRows::EntryRow>();
        return storedEntryRow(key);
    };
    return refreshRecords(board, entry);
}

StoredRecordRows::Keys ModelContext::RowsRequest::keys() const {
    return StoredRecordRows::Keys{{boards.begin(), boards.end()}, {entries.begin(), entries.end()}};
}

ModelContext::RowsRequest ModelContext::rowsRequest() const {
    // Sets of every key would take this thread a while for a large store: plain lists are made here, and
    // whoever reads the rows makes the sets. The records are visited in the order they were made, which
    // is far quicker than walking the key maps.
    RowsRequest request;
    request.boards.reserve(m_boardsByKey.size());
    for (const auto& board : m_ownedBoards) {
        // Skips records that have left the context and those never saved, whose key is 0.
        if (board->m_context == this && board->m_pk != 0)
            request.boards.push_back(board->m_pk);
    }
    request.entries.reserve(m_entriesByKey.size());
    for (const auto& entry : m_ownedEntries) {
        if (entry->m_context == this && entry->m_pk != 0)
            request.entries.push_back(entry->m_pk);
    }
    // Tracking begins before the rows are read, so a row written in between or later is read again
    // by the slice that reaches it instead of being overwritten with older values.
    request.boardWrites = std::make_shared<RowChangeTracker>(m_container->database(), "board");
    request.entryWrites = std::make_shared<RowChangeTracker>(m_container->database(), "entry");
    return request;
}

// Drops the list of entries in either case, so that it is loaded again on next use. A board that
// is gone is only unlinked: the object stays in m_ownedBoards, which the sliced refresh walks by
// index.
void ModelContext::refreshBoard(qint64 key, Board* board, std::optional<BoardValues> stored) {
    board->clearEntries();
    board->m_entriesLoaded = false;
    if (!stored) { // deleted by another writer: the record leaves this context
        m_boardsByKey.erase(key);
        board->m_context = nullptr;
        m_touchedBoards.erase(board);
        std::erase(m_deletedBoards, board);
        return;
    }
    // Local changes are found against the old saved values, so the merge has to come before
    // m_saved is replaced. Afterwards the record differs from m_saved only by what this context
    // changed.
    if (board->m_saved && board->m_values != *board->m_saved)
        board->m_values = withChanges(*stored, board->m_values, *board->m_saved);
    else
        board->m_values = *stored;
    board->m_saved = std::move(*stored);
}

Status ModelContext::refreshEntry(qint64 key, Entry* entry,
                                  std::optional<StoredRecordRows::EntryRow> stored) {
    if (!stored) {
        m_entriesByKey.erase(key);
        entry->m_values.board = nullptr;
        entry->m_context = nullptr;
        m_touchedEntries.erase(entry);
        std::erase(m_deletedEntries, entry);
        m_cascadeDeletions.erase(entry);
        return {};
    }
    Board* board = nullptr;
    if (stored->boardKey) {
        // A failed lookup returns before any of the entry's values are touched.
        auto found = boardForKey(*stored->boardKey);
        if (!found)
            return found.error();
        board = *found;
    }
    // Must be set before the values are copied below, or both the current and the saved values
    // would lose the board.
    stored->values.board = board;
    if (entry->m_saved && entry->m_values != *entry->m_saved)
        entry->m_values = withChanges(stored->values, entry->m_values, *entry->m_saved);
    else
        entry->m_values = stored->values;
    entry->m_saved = std::move(stored->values);
    refreshLazy(entry->m_richText);
    refreshLazy(entry->m_attachments);
    return {};
}

Status ModelContext::refreshRecords(const BoardRowSource& boardRow, const EntryRowSource& entryRow) {
    // Refuses before touching any record. Unlike this path, the refresh in slices has no such
    // check and relies on the merging of changed fields.
    if (hasChanges())
        return PersistenceError::invalidRecord;
    // Works on a copy, since refreshBoard erases the keys of missing boards from the map being
    // walked.
    std::vector<std::pair<qint64, Board*>> boards(m_boardsByKey.begin(), m_boardsByKey.end());
    for (auto [key, board] : boards) {
        auto values = boardRow(key);
        if (!values)
            return values.error();
        if (*values)
            m_changedBoardIds.append(board->id());
        refreshBoard(key, board, std::move(*values));
    }
    // Copied for the same reason: refreshEntry erases from m_entriesByKey.
    std::vector<std::pair<qint64, Entry*>> entries(m_entriesByKey.begin(), m_entriesByKey.end());
    for (auto [key, entry] : entries) {
        auto row = entryRow(key);
        if (!row)
            return row.error();
        // Only records that still have a row are reported as changed.
        const bool kept = row->has_value();
        VARNIK_TRY(refreshEntry(key, entry, std::move(*row)));
        if (kept)
            m_changedEntryIds.append(entry->id());
    }
    m_touchedBoards.clear();
    m_touchedEntries.clear();
    scheduleChangeNotification();
    // Every record is up to date: a refresh in slices still under way has nothing left to do.
    if (m_slicedRefresh)
        finishSlicedRefresh({});
    return {};
}

void ModelContext::discard(Entry* entry) {
    // Detaching needs the board pointer, so it comes before the pointer is cleared.
    if (entry->m_values.board)
        entry->m_values.board->detachEntry(entry);
    entry->m_values.board = nullptr;
    entry->m_context = nullptr;
}

void ModelContext::discard(Board* board) {
    board->clearEntries();
    board->m_context = nullptr;
}

// Undoes each kind of pending change in turn: inserted records leave the context, deleted ones
// lose their mark, and touched ones return to their saved values. Touched records must have
// m_saved set, as it is dereferenced unchecked.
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
        // Large values live outside m_values and are restored separately.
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
    // Comes after the loops above because they still read the pending sets.
    forgetPendingChanges();
    // Relationships are rebuilt from the saved state on next use.
    for (auto& [key, board] : m_boardsByKey) {
        // Covers every held board, not just the touched ones: restoring an entry's values above
        // resets its board pointer without updating any board's list.
        board->clearEntries();
        board->m_entriesLoaded = false;
    }
    scheduleChangeNotification();
}

} // namespace varnik
