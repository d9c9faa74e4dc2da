/*
 * Moves values between a prepared statement and the record structs. Going in, a FieldValue is
 * bound to a parameter; coming out, a row reader copies the current row into BoardValues or
 * EntryValues. The readers address columns by number, so they stay right only while boardColumns
 * and entryColumns keep their order. They do not step the statement: the caller must have it on a
 * row.
 */
#include "Persistence/RecordRows.h"

#include "Persistence/Database.h"
#include "Shared/UuidText.h"

namespace varnik {

void bindValue(Statement& stmt, int index, const FieldValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                stmt.bind(index, std::nullopt);
            else
                stmt.bind(index, v);
        },
        value);
}

BoardValues boardValuesFromRow(const Statement& row) {
    BoardValues v;
    v.id = uuidFromBytes(row.blobView(1)).value_or(QUuid());
    v.name = row.text(2);
    v.createdAt = row.real(3);
    v.updatedAt = row.real(4);
    v.sortOrder = row.int64(5);
    v.isSystem = row.int64(6) != 0;
    v.isArchived = row.int64(7) != 0;
    v.icon = row.optionalText(8);
    v.iconColor = row.optionalText(9);
    v.systemIdentifier = row.optionalText(10);
    // Two cases leave this field empty: a NULL column, and bytes that do not decode as an
    // identifier.
    if (auto merged = row.optionalBlob(11))
        v.mergedIntoBoardID = uuidFromBytes(*merged);
    return v;
}

EntryValues entryValuesFromRow(const Statement& row, Board* board) {
    EntryValues v;
    v.id = uuidFromBytes(row.blobView(1)).value_or(QUuid());
    // Nearly every entry is one of the two kinds: share their strings instead of building one per row.
    static const QString todo = QStringLiteral("todo");
    static const QString text = QStringLiteral("text");
    const QByteArrayView kind = row.utf8(2);
    // A kind other than these two keeps the text it was stored with.
    v.typeRawValue = kind == "todo" ? todo : kind == "text" ? text : QString::fromUtf8(kind);
    v.content = row.text(3);
    v.createdAt = row.real(4);
    v.updatedAt = row.real(5);
    v.sortOrder = row.int64(6);
    v.isCompleted = row.int64(7) != 0;
    v.completedAt = row.optionalReal(8);
    v.dueDay = row.optionalInt64(9);
    v.dueDate = row.optionalReal(10);
    v.dueStartDate = row.optionalReal(11);
    v.reminderDate = row.optionalReal(12);
    v.board = board;
    return v;
}

} // namespace varnik
