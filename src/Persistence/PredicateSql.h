#pragma once

#include "Persistence/FetchDescriptor.h"
#include "Persistence/RecordValues.h"
#include "Shared/Result.h"

#include <QByteArray>

#include <unordered_map>
#include <vector>

namespace varnik {

class Database;

// A predicate as SQL over the constant column expressions of its table.
namespace PredicateSql {

// The row keys of the boards each board-identifier equality of a predicate names, by node. A store can hold
// more than one board row with one identifier (two devices created it before they synced): every row found
// counts, as the identifier's comparison in memory does.
using BoardKeys = std::unordered_map<const void*, std::vector<qint64>>;

template <class Field> bool mentionsBoardID(const typename Predicate<Field>::Node& node);
template <class Field>
Status resolveBoardKeys(const typename Predicate<Field>::Node& node, Database& db, BoardKeys& keys);

// Appends the predicate's condition to `sql`. With `binds`, values become parameters added to it; without,
// they are written as literals, for SQL the store keeps (an index's condition), which the engine can only
// match against a query's condition written the same way. False when a field cannot be queried.
template <class Field>
bool appendWhere(const typename Predicate<Field>::Node& node, const BoardKeys& boardKeys, QByteArray& sql,
                 std::vector<FieldValue>* binds);

// A value as an SQL literal that reads back as the same value: text quoted, bytes in hex, a number that
// keeps every digit; a NaN reads as null, as the engine stores it.
QByteArray literal(const FieldValue& value);

} // namespace PredicateSql

} // namespace varnik
