/*
 * Loads the stored values of a requested set of board and entry rows. read() opens a deferred
 * transaction, scan() walks each table in full and hands over the rows whose key was asked for. An
 * error at any step is returned in place of a partly filled result.
 */
#include "Persistence/StoredRecordRows.h"

#include "Persistence/Database.h"
#include "Persistence/RecordRows.h"

namespace varnik {

namespace {

// Calls `take` for every row of `sql` whose key (column 0) is among `keys`.
template <class Take>
Status scan(Database& database, const QByteArray& sql, const std::unordered_set<qint64>& keys, Take take) {
    // Without keys the table is not read at all, and its map stays empty.
    if (keys.empty())
        return {};
    auto stmt = database.prepare(sql.constData());
    if (!stmt)
        return stmt.error();
    return stmt->forEachRow([&](Statement& row) {
        if (keys.contains(row.int64(0)))
            take(row);
    });
}

} // namespace

Result<StoredRecordRows> StoredRecordRows::read(Database& database, Keys keys) {
    // One read transaction, so both tables are read as of the same commit.
    auto transaction = Transaction::begin(database, Transaction::Kind::deferred);
    if (!transaction)
        return transaction.error();
    StoredRecordRows rows;
    // Moved first, as the reservations and scans below read the keys from `rows`.
    rows.requested = std::move(keys);
    rows.boards.reserve(rows.requested.boards.size());
    rows.entries.reserve(rows.requested.entries.size());
    VARNIK_TRY(
        scan(database, QByteArray("SELECT ") + boardColumns + " FROM board", rows.requested.boards,
             [&](const Statement& row) { rows.boards.emplace(row.int64(0), boardValuesFromRow(row)); }));
    VARNIK_TRY(scan(database, QByteArray("SELECT ") + entryColumns + " FROM entry", rows.requested.entries,
                    [&](const Statement& row) {
                        // Column 13 is a position in entryColumns, counted from zero, so
                        // reordering that list means changing it here too.
                        rows.entries.emplace(
                            row.int64(0), EntryRow{entryValuesFromRow(row, nullptr), row.optionalInt64(13)});
                    }));
    VARNIK_TRY((*transaction)->commit());
    return rows;
}

} // namespace varnik
