#include "Persistence/BackupRowsQuery.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/RecordRows.h"
#include "Shared/UuidText.h"

namespace varnik {

namespace {
// Columns 0-13 are entryColumns; the attachment list's data is never null, so a null reads as none.
constexpr int boardIdColumn = 14;
constexpr int richTextColumn = 15;
constexpr int attachmentColumn = 16;

const QByteArray boardsSql = QByteArray("SELECT ") + boardColumns + " FROM board";
const QByteArray entriesSql = QByteArray("SELECT ") + entryColumns +
                              ", board.id, entry.rich_text_data, entry_attachment.data FROM entry "
                              "LEFT JOIN board ON board.pk = entry.board_pk "
                              "LEFT JOIN entry_attachment ON entry_attachment.entry_pk = entry.pk";

template <class Read> Status forEachRow(Database& db, const QByteArray& sql, Read read) {
    auto statement = db.prepare(sql.constData());
    if (!statement)
        return statement.error();
    while (true) {
        auto stepped = statement->step();
        if (!stepped)
            return stepped.error();
        if (!*stepped)
            return {};
        read(*statement);
    }
}
} // namespace

Result<BackupRowsQuery::Rows> BackupRowsQuery::fetch(ModelContainer& container) {
    Database& db = container.database();
    // Boards and entries from the same moment: a save by another process between the two reads must not
    // leave entries pointing at boards the backup lacks.
    auto transaction = Transaction::begin(db, Transaction::Kind::deferred);
    if (!transaction)
        return transaction.error();
    Rows rows;
    VARNIK_TRY(forEachRow(db, boardsSql,
                          [&](const Statement& row) { rows.boards.push_back(boardValuesFromRow(row)); }));
    VARNIK_TRY(forEachRow(db, entriesSql, [&](const Statement& row) {
        EntryRow entry{entryValuesFromRow(row, nullptr), std::nullopt, row.optionalBlob(richTextColumn),
                       row.optionalBlob(attachmentColumn)};
        if (!row.isNull(boardIdColumn))
            entry.boardID = uuidFromBytes(row.blob(boardIdColumn)).value_or(QUuid());
        rows.entries.push_back(std::move(entry));
    }));
    VARNIK_TRY((*transaction)->commit());
    return rows;
}

} // namespace varnik
