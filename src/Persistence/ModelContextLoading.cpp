/*
 * Looks up each row's key in the context's maps before building a record, so a row read twice
 * gives the same object and leaves its unsaved changes alone. An entry's board is found the same
 * way, with a query when the map lacks it. Entries join a board's list only once that list is
 * marked loaded, which loadEntries() relies on while it reads. Large values stay out of the record
 * until first use, or are filled for many entries by two scans.
 */
#include "Persistence/ModelContext.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/RecordRows.h"
#include "Shared/Logging.h"

// Turning rows into records (one record per row key in a context), and the values read on first use: a
// board's entries and an entry's formatted text and attachments.

namespace varnik {

Result<Board*> ModelContext::boardForKey(qint64 pk) {
    if (auto it = m_boardsByKey.find(pk); it != m_boardsByKey.end())
        return it->second;
    // The key must stay the first of boardColumns, because materializeBoard() takes it from column
    // 0.
    const QByteArray sql = QByteArray("SELECT ") + boardColumns + " FROM board WHERE board.pk = ?";
    auto stmt = m_container->database().cached(sql.constData());
    if (!stmt)
        return stmt.error();
    stmt->bind(1, pk);
    auto row = stmt->step();
    if (!row)
        return row.error();
    if (!*row)
        return static_cast<Board*>(nullptr); // the board is gone: the entry reads as having none
    return materializeBoard(*stmt);
}

Result<Board*> ModelContext::materializeBoard(const Statement& row) {
    const qint64 pk = row.int64(0);
    // The held record wins and the row's values are ignored, even if the row is newer; bringing
    // stored values into held records is left to a refresh.
    if (auto it = m_boardsByKey.find(pk); it != m_boardsByKey.end())
        return it->second;
    std::unique_ptr<Board> board(new Board(Board::FromStore{}));
    board->m_values = boardValuesFromRow(row);
    board->m_pk = pk;
    // This copy is what isDirty() compares with, so a freshly read board starts out clean.
    board->m_saved = board->m_values;
    board->m_context = this;
    board->m_entriesLoaded = false;
    Board* raw = board.get();
    m_ownedBoards.push_back(std::move(board));
    m_boardsByKey.emplace(pk, raw);
    return raw;
}

Result<Entry*> ModelContext::materializeEntry(const Statement& row) {
    const qint64 pk = row.int64(0);
    if (auto it = m_entriesByKey.find(pk); it != m_entriesByKey.end())
        return it->second;
    Board* board = nullptr;
    // Column 13 of the row is the board's key, null for an entry without a board; a change to the
    // entry column list has to keep that position.
    if (auto boardKey = row.optionalInt64(13)) {
        auto found = boardForKey(*boardKey);
        // Returning here comes before the entry is created or registered, so a failed board read
        // leaves no half-built entry in the context.
        if (!found)
            return found.error();
        board = *found;
    }
    std::unique_ptr<Entry> entry(new Entry(Entry::FromStore{}));
    entry->m_values = entryValuesFromRow(row, board);
    entry->m_pk = pk;
    entry->m_saved = entry->m_values;
    entry->m_context = this;
    // The row does not supply the large values; marking them not loaded sends the first use to the
    // store.
    entry->m_richText = LazyBytes{false, std::nullopt, std::nullopt};
    entry->m_attachments = LazyBytes{false, std::nullopt, std::nullopt};
    Entry* raw = entry.get();
    m_ownedEntries.push_back(std::move(entry));
    m_entriesByKey.emplace(pk, raw);
    // A board whose list is already complete learns about an entry saved elsewhere since.
    if (board && board->m_entriesLoaded)
        board->appendEntry(raw);
    return raw;
}

void ModelContext::loadEntries(const Board* board) const {
    // Reading the list on first use happens behind const accessors, hence the casts.
    auto* self = const_cast<ModelContext*>(this);
    auto* target = const_cast<Board*>(board);
    // Has to be set before the rows are read: materializeEntry() appends a new entry only to a
    // board whose list is marked loaded, and the loop below does not attach new entries itself.
    target->m_entriesLoaded = true;
    target->clearEntries();
    // A board that was never saved has no rows, so only the unsaved entries further down can
    // belong to it.
    if (board->m_pk != 0) {
        const QByteArray sql = QByteArray("SELECT ") + entryColumns + " FROM entry WHERE entry.board_pk = ?";
        auto stmt = m_container->database().prepare(sql.constData());
        if (!stmt) {
            qCCritical(logPersistence).noquote()
                << "Unable to read a board's entries:" << stmt.error().domain() << stmt.error().code();
        } else {
            stmt->bind(1, board->m_pk);
            while (true) {
                auto row = stmt->step();
                if (!row || !*row) {
                    if (!row)
                        qCCritical(logPersistence).noquote()
                            << "Unable to read a board's entries:" << row.error().domain()
                            << row.error().code();
                    break;
                }
                // Materialising appends newly read entries to the (now loaded) list itself.
                const qint64 pk = stmt->int64(0);
                // Must be asked before materializeEntry(), which registers the key and would make
                // every entry look known.
                const bool known = m_entriesByKey.count(pk) != 0;
                auto entry = self->materializeEntry(*stmt);
                // An entry the context already held is returned without being appended, so it is
                // attached here, unless it was moved or deleted in memory. If its row names this
                // board but its record now points to another, it is left out.
                if (entry && known && (*entry)->m_values.board == board && !(*entry)->m_deleted)
                    target->attachEntry(*entry);
            }
        }
    }
    // Entries moved here or created here in this context but not saved yet.
    const auto adopt = [&](Entry* entry) {
        if (entry->m_values.board == board && !entry->m_deleted)
            target->attachEntry(entry);
    };
    // The row of an entry moved here still names its former board until the next save, so the
    // query above cannot find it.
    for (Entry* entry : m_touchedEntries)
        adopt(entry);
    for (Entry* entry : m_insertedEntries)
        adopt(entry);
    // Entries read from the store that have since moved away or were deleted here do not belong.
    target->removeEntriesIf([&](Entry* e) { return e->m_values.board != board || e->m_deleted; });
}

namespace {
// Reads one large value of a saved entry on first use. A read failure leaves it absent and is logged: the
// caller sees what the store could give.
void loadLazyBytes(Database& db, const char* sql, qint64 key, LazyBytes& bytes) {
    bytes.loaded = true;
    // An unsaved entry has no row, so whatever value it holds in memory stands.
    if (key == 0)
        return;
    auto stmt = db.cached(sql);
    if (!stmt) {
        qCCritical(logPersistence).noquote()
            << "Unable to read a stored value:" << stmt.error().domain() << stmt.error().code();
        return;
    }
    stmt->bind(1, key);
    auto row = stmt->step();
    if (row && *row) {
        bytes.value = stmt->optionalBlob(0);
        // Value and saved copy start out equal, so reading a large value does not make the entry
        // dirty.
        bytes.saved = bytes.value;
    }
}
} // namespace

void ModelContext::loadRichText(const Entry* entry) const {
    loadLazyBytes(m_container->database(), "SELECT rich_text_data FROM entry WHERE pk = ?", entry->m_pk,
                  entry->m_richText);
}

// Attachments have their own table, keyed by the entry; an entry without a row there reads as
// having none.
void ModelContext::loadAttachments(const Entry* entry) const {
    loadLazyBytes(m_container->database(), "SELECT data FROM entry_attachment WHERE entry_pk = ?",
                  entry->m_pk, entry->m_attachments);
}

Status ModelContext::loadLargeValues(const std::vector<Entry*>& entries) {
    std::unordered_map<qint64, Entry*> wantsText;
    std::unordered_map<qint64, Entry*> wantsFiles;
    for (Entry* entry : entries) {
        // Entries of another context are skipped because their keys would be filled from the wrong
        // unit of work, and unsaved ones because they have no row.
        if (entry->m_context != this || entry->m_pk == 0)
            continue;
        // A value already loaded may carry unsaved changes, which a second read would overwrite.
        if (!entry->m_richText.loaded)
            wantsText.emplace(entry->m_pk, entry);
        if (!entry->m_attachments.loaded)
            wantsFiles.emplace(entry->m_pk, entry);
    }
    // Scans the whole table once and picks out the wanted keys; `member` says which large value of
    // the entry to fill. Asked for keys 3, 5 and 8 when only 3 and 8 have a row, it fills those
    // two, and 5 remains in `wanted` to be marked as loaded and absent.
    const auto load = [this](const char* sql, std::unordered_map<qint64, Entry*>& wanted,
                             LazyBytes Entry::*member) -> Status {
        if (wanted.empty())
            return {};
        auto scan = m_container->database().prepare(sql);
        if (!scan)
            return scan.error();
        while (true) {
            auto row = scan->step();
            // Entries filled before the failure keep their values; the others stay not loaded and
            // can still be read on first use.
            if (!row)
                return row.error();
            if (!*row)
                break;
            const auto it = wanted.find(scan->int64(0));
            if (it == wanted.end())
                continue;
            LazyBytes& bytes = it->second->*member;
            bytes.value = scan->blob(1);
            bytes.saved = bytes.value;
            bytes.loaded = true;
            // Erasing each match leaves exactly the entries without a row for the loop after the
            // scan.
            wanted.erase(it);
        }
        for (auto& [key, entry] : wanted) // no row: the entry has none
            entry->*member = LazyBytes{true, std::nullopt, std::nullopt};
        return {};
    };
    // Rows with null text are filtered out in the query, so those entries end up among the
    // leftovers and are marked absent.
    VARNIK_TRY(load("SELECT pk, rich_text_data FROM entry WHERE rich_text_data IS NOT NULL", wantsText,
                    &Entry::m_richText));
    return load("SELECT entry_pk, data FROM entry_attachment", wantsFiles, &Entry::m_attachments);
}

} // namespace varnik
