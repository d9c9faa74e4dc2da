#pragma once

#include "Models/Board.h"
#include "Models/Entry.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <variant>

namespace varnik {

// A stored field's value in a form that compares the way the store does: null first, numbers numerically,
// text by code unit, identifiers and bytes bytewise (so identifier order equals upper-case text order).
using FieldValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

FieldValue fieldValueFromVariant(const QVariant& value);
// -1, 0, 1; null sorts before everything.
int compareFieldValues(const FieldValue& a, const FieldValue& b);

FieldValue fieldValue(const Board& board, BoardField field);
FieldValue fieldValue(const Entry& entry, EntryField field);
// The fields an entry's values hold; its formatted text and attachments, stored apart, read as null.
FieldValue fieldValue(const EntryValues& values, EntryField field);

// The SQL expression that reads a field in a query over its table (a constant from code), or null when the
// field cannot be used in a query.
const char* columnExpression(BoardField field);
const char* columnExpression(EntryField field);

} // namespace varnik
