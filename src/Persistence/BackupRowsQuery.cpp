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
        VARNIK_TRY(read(*statement));
    }
}
} // namespace

Status BackupRowsQuery::fetch(ModelContainer& container, const BoardsRead& boards, const EntryRead& entry) {
    Database& db = container.database();
    // Boards and entries from the same moment: a save by another process between the reads must not leave
    // entries pointing at boards the caller lacks.
    auto transaction = Transaction::begin(db, Transaction::Kind::deferred);
    if (!transaction)
        return transaction.error();
    std::vector<BoardValues> boardRows;
    VARNIK_TRY(forEachRow(db, boardsSql, [&](const Statement& row) -> Status {
        boardRows.push_back(boardValuesFromRow(row));
        return {};
    }));
    auto count = db.queryInt("SELECT count(*) FROM entry");
    if (!count)
        return count.error();
    VARNIK_TRY(boards(boardRows, *count));
    VARNIK_TRY(forEachRow(db, entriesSql, [&](const Statement& row) -> Status {
        EntryRow read{entryValuesFromRow(row, nullptr), std::nullopt, row.optionalBlob(richTextColumn),
                      row.optionalBlob(attachmentColumn)};
        if (!row.isNull(boardIdColumn))
            read.boardID = uuidFromBytes(row.blob(boardIdColumn)).value_or(QUuid());
        return entry(std::move(read));
    }));
    return (*transaction)->commit();
}

} // namespace varnik
