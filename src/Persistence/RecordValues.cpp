/*
 * Gives a record's field two matching forms: a FieldValue to compare in memory, and a column
 * expression to use in SQL. Values are first folded to a few kinds, by fieldValue for records and
 * by fieldValueFromVariant for QVariants, so that compareFieldValues has only those kinds to rank.
 * Booleans become the integers 0 and 1, and identifiers become bytes. A new field needs a case in
 * both fieldValue and columnExpression, and the two must agree on what the field means.
 */
#include "Persistence/RecordValues.h"

#include "Shared/UuidText.h"

#include <QUuid>

namespace varnik {

namespace {
// An empty optional becomes null. A present value keeps its own kind, except an identifier, which
// turns into bytes as it does in the required fields.
template <class T> FieldValue optionalValue(const std::optional<T>& v) {
    if (!v)
        return std::monostate{};
    if constexpr (std::is_same_v<T, QUuid>)
        return uuidBytes(*v);
    else
        return FieldValue(*v);
}
} // namespace

// Folds a QVariant to the kinds that fieldValue produces, so that both sides of a comparison
// match: true becomes 1, as a stored flag does, and a QUuid becomes its bytes.
FieldValue fieldValueFromVariant(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::monostate{};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return qint64(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QUuid:
        return uuidBytes(value.toUuid());
    default:
        // A type not listed goes through QVariant's own text conversion, which gives an empty
        // string when there is none.
        return value.toString();
    }
}

// Ranks by kind first (null, numbers, text, bytes) and by value only within a kind, so the number
// 50 comes before the text "5".
int compareFieldValues(const FieldValue& a, const FieldValue& b) {
    const bool aNull = std::holds_alternative<std::monostate>(a);
    const bool bNull = std::holds_alternative<std::monostate>(b);
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const auto number = [](const FieldValue& v) -> std::optional<double> {
        if (const auto* i = std::get_if<qint64>(&v))
            return static_cast<double>(*i);
        if (const auto* d = std::get_if<double>(&v))
            return *d;
        return std::nullopt;
    };
    // Two integers are compared as integers, because a double cannot tell large ones apart:
    // 9007199254740993 and 9007199254740992 would both become the same double and count as equal.
    if (const auto* ai = std::get_if<qint64>(&a)) {
        if (const auto* bi = std::get_if<qint64>(&b))
            return *ai < *bi ? -1 : (*ai > *bi ? 1 : 0);
    }
    // At least one side is not an integer here. An integer against a double is compared as
    // doubles, so 2 against 2.5 gives -1.
    const auto an = number(a);
    const auto bn = number(b);
    if (an && bn)
        return *an < *bn ? -1 : (*an > *bn ? 1 : 0);
    if (an || bn)
        return an ? -1 : 1; // numbers before text and bytes, as in the store
    if (const auto* as = std::get_if<QString>(&a)) {
        if (const auto* bs = std::get_if<QString>(&b))
            return QString::compare(*as, *bs) < 0 ? -1 : (QString::compare(*as, *bs) > 0 ? 1 : 0);
        // Nulls and numbers have returned already, so the other side can only be bytes, which rank
        // after text.
        return -1;
    }
    if (std::holds_alternative<QString>(b))
        return 1;
    // Both sides are bytes by now, since the other kinds have returned, so neither std::get can
    // throw.
    const QByteArray& ab = std::get<QByteArray>(a);
    const QByteArray& bb = std::get<QByteArray>(b);
    const int c = ab.compare(bb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

FieldValue fieldValue(const Board& board, BoardField field) {
    const BoardValues& v = board.values();
    switch (field) {
    case BoardField::id:
        return uuidBytes(v.id);
    case BoardField::name:
        return v.name;
    case BoardField::createdAt:
        return v.createdAt;
    case BoardField::updatedAt:
        return v.updatedAt;
    case BoardField::sortOrder:
        return v.sortOrder;
    case BoardField::isSystem:
        return qint64(v.isSystem);
    case BoardField::isArchived:
        return qint64(v.isArchived);
    case BoardField::icon:
        return optionalValue(v.icon);
    case BoardField::iconColor:
        return optionalValue(v.iconColor);
    case BoardField::systemIdentifier:
        return optionalValue(v.systemIdentifier);
    case BoardField::mergedIntoBoardID:
        return optionalValue(v.mergedIntoBoardID);
    // The list of entries has no single value and no column of its own: it reads as null here, and
    // columnExpression returns nullptr for it.
    case BoardField::storedEntries:
        return std::monostate{};
    }
    return std::monostate{};
}

FieldValue fieldValue(const Entry& entry, EntryField field) {
    switch (field) {
    // These two are asked of the entry itself, because the EntryValues overload answers null for
    // them. Code that needs their content must pass the Entry.
    case EntryField::richTextData:
        return optionalValue(entry.richTextData());
    case EntryField::attachmentData:
        return optionalValue(entry.attachmentData());
    default:
        return fieldValue(entry.values(), field);
    }
}

FieldValue fieldValue(const EntryValues& v, EntryField field) {
    switch (field) {
    case EntryField::id:
        return uuidBytes(v.id);
    case EntryField::typeRawValue:
        return v.typeRawValue;
    case EntryField::content:
        return v.content;
    case EntryField::richTextData:
    case EntryField::attachmentData:
        return std::monostate{};
    case EntryField::createdAt:
        return v.createdAt;
    case EntryField::updatedAt:
        return v.updatedAt;
    case EntryField::sortOrder:
        return v.sortOrder;
    case EntryField::isCompleted:
        return qint64(v.isCompleted);
    case EntryField::completedAt:
        return optionalValue(v.completedAt);
    case EntryField::dueDay:
        return optionalValue(v.dueDay);
    case EntryField::dueDate:
        return optionalValue(v.dueDate);
    case EntryField::dueStartDate:
        return optionalValue(v.dueStartDate);
    case EntryField::reminderDate:
        return optionalValue(v.reminderDate);
    // The 1 only says that a board is set. It is not the row key that columnExpression reads from
    // entry.board_pk, so what carries over between memory and SQL is whether the field is null.
    case EntryField::board:
        return v.board ? FieldValue(qint64(1)) : FieldValue(std::monostate{});
    case EntryField::boardID:
        return v.board ? FieldValue(uuidBytes(v.board->id())) : FieldValue(std::monostate{});
    }
    return std::monostate{};
}

const char* columnExpression(BoardField field) {
    switch (field) {
    case BoardField::id:
        return "board.id";
    case BoardField::name:
        return "board.name";
    case BoardField::createdAt:
        return "board.created_at";
    case BoardField::updatedAt:
        return "board.updated_at";
    case BoardField::sortOrder:
        return "board.sort_order";
    case BoardField::isSystem:
        return "board.is_system";
    case BoardField::isArchived:
        return "board.is_archived";
    case BoardField::icon:
        return "board.icon";
    case BoardField::iconColor:
        return "board.icon_color";
    case BoardField::systemIdentifier:
        return "board.system_identifier";
    case BoardField::mergedIntoBoardID:
        return "board.merged_into_board_id";
    case BoardField::storedEntries:
        return nullptr;
    }
    return nullptr;
}

const char* columnExpression(EntryField field) {
    switch (field) {
    case EntryField::id:
        return "entry.id";
    case EntryField::typeRawValue:
        return "entry.type_raw_value";
    case EntryField::content:
        return "entry.content";
    case EntryField::richTextData:
        return "entry.rich_text_data";
    // Attachments lie in their own table. For an entry without a row there the subquery yields
    // NULL, just as an empty optional reads as null in memory.
    case EntryField::attachmentData:
        return "(SELECT a.data FROM entry_attachment a WHERE a.entry_pk = entry.pk)";
    case EntryField::createdAt:
        return "entry.created_at";
    case EntryField::updatedAt:
        return "entry.updated_at";
    case EntryField::sortOrder:
        return "entry.sort_order";
    case EntryField::isCompleted:
        return "entry.is_completed";
    case EntryField::completedAt:
        return "entry.completed_at";
    case EntryField::dueDay:
        return "entry.due_day";
    case EntryField::dueDate:
        return "entry.due_date";
    case EntryField::dueStartDate:
        return "entry.due_start_date";
    case EntryField::reminderDate:
        return "entry.reminder_date";
    case EntryField::board:
        return "entry.board_pk";
    // Looks up the board's identifier, since the entry row holds only the board's row key. An
    // entry without a board gives NULL, as in fieldValue.
    case EntryField::boardID:
        return "(SELECT b.id FROM board b WHERE b.pk = entry.board_pk)";
    }
    return nullptr;
}

} // namespace varnik
