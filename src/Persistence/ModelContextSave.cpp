/*
 * Writes one context's pending inserts, changes and deletions to SQLite in a single transaction,
 * then makes the in-memory records agree with what was stored. Boards are inserted before entries,
 * so the row key of a new board is known by the time an entry refers to it. A key table carries
 * these fresh keys from the insert phase through the update phase to the settling. The records
 * themselves stay untouched until the commit has succeeded, so a failing phase returns its error
 * with the pending changes still in place.
 */
#include "Persistence/ModelContext.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/RecordRows.h"
#include "Shared/UuidText.h"

#include <algorithm>

// save() and its phases: inserts, updates, deletes and the history row inside one transaction, then settling
// the in-memory state once that transaction has committed.

namespace varnik {

namespace {

// The places follow the column order of the board INSERT in writeInserts; a column added there
// needs its place here too. SQLite keeps bindings across a reset, so absent values are bound as
// well, or a row could inherit the previous board's value.
void bindBoard(Statement& stmt, const BoardValues& v) {
    stmt.bind(1, uuidBytes(v.id));
    stmt.bind(2, v.name);
    stmt.bind(3, v.createdAt);
    stmt.bind(4, v.updatedAt);
    stmt.bind(5, v.sortOrder);
    stmt.bind(6, v.isSystem);
    stmt.bind(7, v.isArchived);
    stmt.bind(8, v.icon);
    stmt.bind(9, v.iconColor);
    stmt.bind(10, v.systemIdentifier);
    if (v.mergedIntoBoardID)
        stmt.bind(11, uuidBytes(*v.mergedIntoBoardID));
    else
        stmt.bind(11, std::nullopt);
}

// Fills places 1 to 13 of the entry INSERT; writeInserts binds place 14, the rich text, which is
// not part of EntryValues. The board arrives as a row key because v.board is only a pointer to the
// in-memory record.
void bindEntry(Statement& stmt, const EntryValues& v, std::optional<qint64> boardKey) {
    stmt.bind(1, uuidBytes(v.id));
    stmt.bind(2, v.typeRawValue);
    stmt.bind(3, v.content);
    stmt.bind(4, v.createdAt);
    stmt.bind(5, v.updatedAt);
    stmt.bind(6, v.sortOrder);
    stmt.bind(7, v.isCompleted);
    stmt.bind(8, v.completedAt);
    stmt.bind(9, v.dueDay);
    stmt.bind(10, v.dueDate);
    stmt.bind(11, v.dueStartDate);
    stmt.bind(12, v.reminderDate);
    stmt.bind(13, boardKey);
}

// Replaces the stored attachments by deleting the old row and inserting a new one. An absent value
// leaves no row, while a present but empty byte array still gets one.
Status writeAttachments(Database& db, qint64 entryKey, const std::optional<QByteArray>& data) {
    auto remove = db.cached("DELETE FROM entry_attachment WHERE entry_pk = ?");
    if (!remove)
        return remove.error();
    remove->bind(1, entryKey);
    VARNIK_TRY(remove->run());
    if (!data)
        return {};
    auto insert = db.cached("INSERT INTO entry_attachment (entry_pk, data) VALUES (?, ?)");
    if (!insert)
        return insert.error();
    insert->bind(1, entryKey);
    insert->bind(2, *data);
    return insert->run();
}

// The SQL must hold exactly one placeholder, which takes the key.
Status runKeyed(Database& db, const char* sql, qint64 key) {
    auto stmt = db.cached(sql);
    if (!stmt)
        return stmt.error();
    stmt->bind(1, key);
    return stmt->run();
}

// Writes only the columns whose values this context changed, so that a save never writes back a stale value
// of a column that another process changed since this context read the row.
struct ColumnWrites {
    // Grows in step with `values`: the nth "?" in this text takes the nth value.
    QByteArray assignments;
    std::vector<FieldValue> values;
    // Compares the typed values but keeps the form to be stored. Changes to name and icon, for
    // example, give "name = ?, icon = ?". The column name goes into the SQL text as it is, so
    // callers pass fixed literals.
    template <class T> void add(const char* column, const T& now, const T& saved, FieldValue value) {
        if (now == saved)
            return;
        assignments += assignments.isEmpty() ? "" : ", ";
        assignments += column;
        assignments += " = ?";
        values.push_back(std::move(value));
    }
    Status run(Database& db, const char* table, qint64 key) const {
        if (assignments.isEmpty())
            return {};
        // The few distinct column sets a save produces are kept prepared.
        const QByteArray sql = QByteArray("UPDATE ") + table + " SET " + assignments + " WHERE pk = ?";
        auto stmt = db.cached(sql);
        if (!stmt)
            return stmt.error();
        int index = 1;
        for (const FieldValue& value : values)
            bindValue(*stmt, index++, value);
        // The index now stands one past the last value: with two changed columns they took places
        // 1 and 2, and the row key takes 3.
        stmt->bind(index, key);
        return stmt->run();
    }
};

// An absent value becomes the variant's empty state, so that a column can be set back to NULL.
// Identifiers are turned into the same bytes that the inserts bind.
template <class T> FieldValue valueOf(const std::optional<T>& v) {
    if (!v)
        return std::monostate{};
    if constexpr (std::is_same_v<T, QUuid>)
        return uuidBytes(*v);
    else
        return FieldValue(*v);
}

// The board must have saved values to compare with, so this fits only records that already have a
// row.
Status updateChangedColumns(Database& db, const Board& board) {
    const BoardValues& v = board.values();
    const BoardValues& s = *board.savedValues();
    ColumnWrites w;
    w.add("id", v.id, s.id, uuidBytes(v.id));
    w.add("name", v.name, s.name, v.name);
    w.add("created_at", v.createdAt, s.createdAt, v.createdAt);
    w.add("updated_at", v.updatedAt, s.updatedAt, v.updatedAt);
    w.add("sort_order", v.sortOrder, s.sortOrder, v.sortOrder);
    // Booleans are written as the integers 0 and 1.
    w.add("is_system", v.isSystem, s.isSystem, qint64(v.isSystem));
    w.add("is_archived", v.isArchived, s.isArchived, qint64(v.isArchived));
    w.add("icon", v.icon, s.icon, valueOf(v.icon));
    w.add("icon_color", v.iconColor, s.iconColor, valueOf(v.iconColor));
    w.add("system_identifier", v.systemIdentifier, s.systemIdentifier, valueOf(v.systemIdentifier));
    w.add("merged_into_board_id", v.mergedIntoBoardID, s.mergedIntoBoardID, valueOf(v.mergedIntoBoardID));
    return w.run(db, "board", board.persistentKey());
}

// As for boards, the entry needs saved values. The caller works out boardKey first, since a new
// board's key is still only in SaveKeys.
Status updateChangedColumns(Database& db, const Entry& entry, std::optional<qint64> boardKey) {
    const EntryValues& v = entry.values();
    const EntryValues& s = *entry.savedValues();
    ColumnWrites w;
    w.add("id", v.id, s.id, uuidBytes(v.id));
    w.add("type_raw_value", v.typeRawValue, s.typeRawValue, v.typeRawValue);
    w.add("content", v.content, s.content, v.content);
    w.add("created_at", v.createdAt, s.createdAt, v.createdAt);
    w.add("updated_at", v.updatedAt, s.updatedAt, v.updatedAt);
    w.add("sort_order", v.sortOrder, s.sortOrder, v.sortOrder);
    w.add("is_completed", v.isCompleted, s.isCompleted, qint64(v.isCompleted));
    w.add("completed_at", v.completedAt, s.completedAt, valueOf(v.completedAt));
    w.add("due_day", v.dueDay, s.dueDay, valueOf(v.dueDay));
    w.add("due_date", v.dueDate, s.dueDate, valueOf(v.dueDate));
    w.add("due_start_date", v.dueStartDate, s.dueStartDate, valueOf(v.dueStartDate));
    w.add("reminder_date", v.reminderDate, s.reminderDate, valueOf(v.reminderDate));
    // The change is detected on the board pointers, but the row key is what gets written; an entry
    // taken off its board writes NULL.
    w.add("board_pk", v.board, s.board, valueOf(boardKey));
    return w.run(db, "entry", entry.persistentKey());
}

} // namespace

// The row keys the store gave to the records this save inserts, known once their rows are written.
struct ModelContext::SaveKeys {
    // Held apart from the records' own m_pk until settling, because after a rollback no record may
    // carry the key of a row that does not exist.
    std::unordered_map<const Board*, qint64> boards;
    std::unordered_map<const Entry*, qint64> entries;
};

// Separates "no board", a success with an empty optional, from "a board that cannot be referred
// to", an error. Without that difference an entry could silently lose its board.
Result<std::optional<qint64>> ModelContext::boardKeyForSave(const Board* board, const SaveKeys& keys) const {
    if (!board)
        return std::optional<qint64>();
    // Also refuses a board whose deletion was settled, since settleSaved sets its m_context to
    // null.
    if (board->m_context != this)
        return PersistenceError::invalidRecord;
    // Zero marks a board without a settled row; its key can then only come from this save's
    // inserts.
    if (board->m_pk != 0)
        return std::optional<qint64>(board->m_pk);
    if (auto it = keys.boards.find(board); it != keys.boards.end())
        return std::optional<qint64>(it->second);
    return PersistenceError::invalidRecord;
}

// The refusal is checked before hasChanges(), so a store that refuses saves reports it even when
// there is nothing to write. With no changes the call succeeds without a transaction or a history
// row.
Status ModelContext::save() {
    if (const auto refused = m_container->saveRefusal(PersistenceError::readOnly))
        return *refused;
    if (auto injected = m_container->injectedSaveFailure(*this))
        return *injected;
    // Until the deferred settling has run, the inserted records are still listed as pending, and a
    // second save would insert them again.
    if (m_settlePending)
        return PersistenceError::invalidRecord; // one save per context inside one locked piece of work
    if (!hasChanges())
        return {};

    Database& db = m_container->database();
    // SQLite's immediate mode asks for the write lock at once, so a conflict with another writer
    // shows up here and not halfway through the phases.
    auto transaction = Transaction::begin(db, Transaction::Kind::immediate);
    if (!transaction)
        return transaction.error();
    SaveKeys keys;
    VARNIK_TRY(writeInserts(db, keys));
    VARNIK_TRY(writeUpdates(db, keys));
    VARNIK_TRY(writeDeletes(db));
    VARNIK_TRY(appendHistory(db));
    VARNIK_TRY((*transaction)->commit());

    // Committed: the in-memory state becomes the saved state. Under a caller's write lock that happens only
    // once the whole locked work commits; if it rolls back, this context keeps its changes unsaved.
    auto settle = [this, keys = std::move(keys)] { settleSaved(keys); };
    // The container receives the settling step; save() does not call it itself. The flag set here
    // is cleared by settleSaved.
    if (m_container->deferSettlement(this, std::move(settle)))
        m_settlePending = true;
    return {};
}

// Only entries depend on the insert order, as they store a board's row key. A board names its
// merge target by identifier, so that target may come later in the same loop.
Status ModelContext::writeInserts(Database& db, SaveKeys& keys) {
    {
        auto insertBoard =
            db.cached("INSERT INTO board (id, name, created_at, updated_at, sort_order, is_system, "
                      "is_archived, icon, icon_color, system_identifier, merged_into_board_id) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (!insertBoard)
            return insertBoard.error();
        for (const Board* board : m_insertedBoards) {
            // SQLite refuses new bindings on a statement that has run and not been reset.
            insertBoard->reset();
            bindBoard(*insertBoard, board->m_values);
            VARNIK_TRY(insertBoard->run());
            keys.boards.emplace(board, db.lastInsertRowId());
        }
    }
    auto insertEntry = db.cached(
        "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, "
        "completed_at, due_day, due_date, due_start_date, reminder_date, board_pk, rich_text_data) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!insertEntry)
        return insertEntry.error();
    for (const Entry* entry : m_insertedEntries) {
        auto key = boardKeyForSave(entry->m_values.board, keys);
        if (!key)
            return key.error();
        insertEntry->reset();
        bindEntry(*insertEntry, entry->m_values, *key);
        insertEntry->bind(14, entry->m_richText.value);
        VARNIK_TRY(insertEntry->run());
        // Must be read before writeAttachments, whose own INSERT would replace the connection's
        // last row id.
        const qint64 entryKey = db.lastInsertRowId();
        keys.entries.emplace(entry, entryKey);
        if (entry->m_attachments.value)
            VARNIK_TRY(writeAttachments(db, entryKey, entry->m_attachments.value));
    }
    return {};
}

// Runs before writeDeletes for a reason: an entry moved from board A to B in the same save that
// deletes A must have its new board_pk before A's rows are swept, or it would be deleted with
// them. Records marked deleted are skipped, as their rows are about to go.
Status ModelContext::writeUpdates(Database& db, const SaveKeys& keys) {
    for (const Board* board : m_touchedBoards) {
        if (board->m_deleted || !isDirty(board))
            continue;
        VARNIK_TRY(updateChangedColumns(db, *board));
    }
    for (const Entry* entry : m_touchedEntries) {
        if (entry->m_deleted || !isDirty(entry))
            continue;
        // Rich text and attachments are tracked outside these values, so an entry dirty only in
        // those gets no column update here.
        if (*entry->m_saved != entry->m_values) {
            auto key = boardKeyForSave(entry->m_values.board, keys);
            if (!key)
                return key.error();
            VARNIK_TRY(updateChangedColumns(db, *entry, *key));
        }
        // Content that was never loaded is left alone: this context does not know what the row
        // holds.
        if (entry->m_richText.loaded && entry->m_richText.value != entry->m_richText.saved) {
            auto update = db.cached("UPDATE entry SET rich_text_data = ? WHERE pk = ?");
            if (!update)
                return update.error();
            update->bind(1, entry->m_richText.value);
            update->bind(2, entry->m_pk);
            VARNIK_TRY(update->run());
        }
        if (entry->m_attachments.loaded && entry->m_attachments.value != entry->m_attachments.saved)
            VARNIK_TRY(writeAttachments(db, entry->m_pk, entry->m_attachments.value));
    }
    return {};
}

Status ModelContext::writeDeletes(Database& db) {
    for (const Entry* entry : m_deletedEntries) {
        // An entry deleted with its board goes with the board's rows below, so that an entry another process
        // has since moved to another board is not deleted through a stale view of it.
        if (auto it = m_cascadeDeletions.find(entry);
            it != m_cascadeDeletions.end() && entry->m_saved && entry->m_saved->board == it->second)
            continue;
        // Also reached by cascaded entries whose saved board differs from the board they were
        // deleted with. If an entry moved from A to B in memory and B was then deleted, its row
        // still points to A, and the sweep of B's rows below would miss it.
        VARNIK_TRY(runKeyed(db, "DELETE FROM entry_attachment WHERE entry_pk = ?", entry->m_pk));
        VARNIK_TRY(runKeyed(db, "DELETE FROM entry WHERE pk = ?", entry->m_pk));
    }
    for (const Board* board : m_deletedBoards) {
        // Entries are deleted through the very board record (its row key), never by its identifier.
        VARNIK_TRY(runKeyed(db,
                            "DELETE FROM entry_attachment WHERE entry_pk IN "
                            "(SELECT pk FROM entry WHERE board_pk = ?)",
                            board->m_pk));
        // Has to follow the attachment sweep, whose subquery finds its entries through these rows;
        // with the rows gone it would match nothing and leave the attachments behind.
        VARNIK_TRY(runKeyed(db, "DELETE FROM entry WHERE board_pk = ?", board->m_pk));
        VARNIK_TRY(runKeyed(db, "DELETE FROM board WHERE pk = ?", board->m_pk));
    }
    return {};
}

// The row is written inside the save's transaction, so it appears only if the changes do.
Status ModelContext::appendHistory(Database& db) {
    auto history = db.cached("INSERT INTO history (author, timestamp) VALUES (?, ?)");
    if (!history)
        return history.error();
    history->bind(1, m_author);
    history->bind(2, now());
    VARNIK_TRY(history->run());
    // Keep at least the most recent transactions and a week of them; remember how far was purged. Purging
    // every 64th transaction keeps the common save to the writes it needs.
    if (db.lastInsertRowId() % 64 != 0)
        return {};
    // The smaller bound wins, so a row goes only when it is beyond both the count and the age.
    // Suppose the newest token is 6400, the count 1000 and the newest row past the age limit 5100:
    // min(5400, 5100) purges through 5100.
    auto cutoff =
        db.cached("SELECT min((SELECT max(token) FROM history) - ?, (SELECT max(token) FROM history WHERE "
                  "timestamp < ?))");
    if (!cutoff)
        return cutoff.error();
    cutoff->bind(1, ModelContainer::retainedHistoryCount);
    cutoff->bind(2, now() - ModelContainer::retainedHistorySeconds);
    auto row = cutoff->step();
    if (!row)
        return row.error();
    // SQLite's two-argument min() is NULL when either side is, so nothing is purged while no row
    // is past the age limit.
    if (*row && !cutoff->isNull(0)) {
        const qint64 through = cutoff->int64(0);
        VARNIK_TRY(runKeyed(db, "DELETE FROM history WHERE token <= ?", through));
        // The max() keeps the mark from moving backwards.
        VARNIK_TRY(runKeyed(db, "UPDATE history_state SET purged_through = max(purged_through, ?)", through));
    }
    return {};
}

// Expects the pending lists and values to be the ones that were written: at() needs a key for each
// inserted record, and the current values are copied as the saved ones.
void ModelContext::settleSaved(const SaveKeys& keys) {
    m_settlePending = false;
    for (Board* board : m_insertedBoards) {
        board->m_pk = keys.boards.at(board);
        m_boardsByKey.emplace(board->m_pk, board);
    }
    for (Entry* entry : m_insertedEntries) {
        entry->m_pk = keys.entries.at(entry);
        m_entriesByKey.emplace(entry->m_pk, entry);
    }
    const auto settleBoard = [](Board* board) { board->m_saved = board->m_values; };
    // Parts that were not loaded keep their saved side as it was, since there is no known value to
    // copy.
    const auto settleEntry = [](Entry* entry) {
        entry->m_saved = entry->m_values;
        if (entry->m_richText.loaded)
            entry->m_richText.saved = entry->m_richText.value;
        if (entry->m_attachments.loaded)
            entry->m_attachments.saved = entry->m_attachments.value;
    };
    std::for_each(m_insertedBoards.begin(), m_insertedBoards.end(), settleBoard);
    std::for_each(m_touchedBoards.begin(), m_touchedBoards.end(), settleBoard);
    std::for_each(m_insertedEntries.begin(), m_insertedEntries.end(), settleEntry);
    std::for_each(m_touchedEntries.begin(), m_touchedEntries.end(), settleEntry);
    // The record object is not destroyed here, only dropped from the key index and cut off from
    // the context.
    for (Entry* entry : m_deletedEntries) {
        m_entriesByKey.erase(entry->m_pk);
        entry->m_context = nullptr;
    }
    for (Board* board : m_deletedBoards) {
        m_boardsByKey.erase(board->m_pk);
        board->m_context = nullptr;
    }
    // Comes after the loops, which still walk the pending lists.
    forgetPendingChanges();

    // Sent once keys, saved values and indexes all agree, so a directly connected listener sees
    // the finished state.
    Q_EMIT didSave();
    m_container->noteSaved(this);
}

} // namespace varnik
