/*
 * Translates a predicate tree into the text of a SQL condition. Equality with a board's identifier
 * needs a first pass: resolveBoardKeys looks up the row keys and files them under the node's
 * address, and appendWhere reads them from there, so both must see the same tree, unmoved in
 * between. Values become placeholders with a list of binds or, without a list, literals in the
 * text. When appendWhere returns false, sql may hold a half-written condition and must not be run.
 */
#include "Persistence/PredicateSql.h"

#include "Persistence/Database.h"
#include "Persistence/RecordRows.h"

#include <cmath>
#include <type_traits>

namespace varnik::PredicateSql {

namespace {

const char* sqlOperator(CompareOp op) {
    switch (op) {
    case CompareOp::equal:
        return " = ";
    case CompareOp::notEqual:
        return " != ";
    case CompareOp::less:
        return " < ";
    case CompareOp::lessOrEqual:
        return " <= ";
    case CompareOp::greater:
        return " > ";
    case CompareOp::greaterOrEqual:
        return " >= ";
    }
    return " = ";
}

// Only equality takes the row key path; other comparisons on the field go through the ordinary
// column expression. For board predicates the answer is a constant false.
template <class Field> bool comparesBoardID(const typename Predicate<Field>::Node& node) {
    if constexpr (std::is_same_v<Field, EntryField>) {
        using Kind = typename Predicate<Field>::Node::Kind;
        return node.kind == Kind::compare && node.field == EntryField::boardID && node.op == CompareOp::equal;
    } else {
        return false;
    }
}

// Placeholder and value are appended together, which keeps the binds in the order of the question
// marks.
void appendValue(const FieldValue& value, QByteArray& sql, std::vector<FieldValue>* binds) {
    if (binds) {
        sql += "?";
        binds->push_back(value);
    } else {
        sql += literal(value);
    }
}

} // namespace

QByteArray literal(const FieldValue& value) {
    if (const auto* number = std::get_if<qint64>(&value))
        return QByteArray::number(*number);
    if (const auto* real = std::get_if<double>(&value)) {
        // SQLite also turns a bound NaN into NULL, so both ways of passing a value agree.
        if (std::isnan(*real))
            return "NULL";
        // The engine reads a literal beyond the largest double as an infinity.
        if (std::isinf(*real))
            return *real > 0 ? "9e999" : "-9e999";
        // Seventeen significant digits read back as the same double: 0.1 is written as
        // 0.10000000000000001, while 2.0 comes out as "2" and gets its point below.
        QByteArray text = QByteArray::number(*real, 'g', 17);
        // Without a point or an exponent the engine would read an integer, which compares the same but
        // is stored as another type.
        if (!text.contains('.') && !text.contains('e'))
            text += ".0";
        return text;
    }
    if (const auto* text = std::get_if<QString>(&value)) {
        QByteArray quoted = text->toUtf8();
        // Doubling the quotes keeps the text inside its literal: it's becomes 'it''s'.
        quoted.replace('\'', "''");
        return "'" + quoted + "'";
    }
    if (const auto* bytes = std::get_if<QByteArray>(&value))
        return "X'" + bytes->toHex().toUpper() + "'";
    return "NULL";
}

// A false answer means that resolveBoardKeys would run no query for this tree.
template <class Field> bool mentionsBoardID(const typename Predicate<Field>::Node& node) {
    return comparesBoardID<Field>(node) || (node.left && mentionsBoardID<Field>(*node.left)) ||
           (node.right && mentionsBoardID<Field>(*node.right));
}

template <class Field>
Status resolveBoardKeys(const typename Predicate<Field>::Node& node, Database& db, BoardKeys& keys) {
    if (node.left)
        VARNIK_TRY(resolveBoardKeys<Field>(*node.left, db, keys));
    if (node.right)
        VARNIK_TRY(resolveBoardKeys<Field>(*node.right, db, keys));
    if (!comparesBoardID<Field>(node))
        return {};
    auto stmt = db.prepare("SELECT pk FROM board WHERE id = ? ORDER BY pk");
    if (!stmt)
        return stmt.error();
    bindValue(*stmt, 1, fieldValueFromVariant(node.value));
    // Creates the list even when no board matches. appendWhere relies on this to tell an unknown
    // board (empty list, condition 0) from a node that was never resolved (no list, failure).
    std::vector<qint64>& found = keys[&node];
    return stmt->forEachRow([&found](const Statement& row) { found.push_back(row.int64(0)); });
}

template <class Field>
bool appendWhere(const typename Predicate<Field>::Node& node, const BoardKeys& boardKeys, QByteArray& sql,
                 std::vector<FieldValue>* binds) {
    using Kind = typename Predicate<Field>::Node::Kind;
    switch (node.kind) {
    case Kind::all:
        sql += "1";
        return true;
    case Kind::compare:
    case Kind::isNull:
    case Kind::isNotNull: {
        const char* column = columnExpression(node.field);
        if (!column)
            return false;
        if (comparesBoardID<Field>(node)) {
            // Equality with a board's identifier compares the board's row keys, found beforehand: with one
            // key bound as a value the store walks its board index in order and stops at the fetch limit,
            // where a subquery would make it read and sort the whole board first.
            const auto found = boardKeys.find(&node);
            if (found == boardKeys.end())
                return false;
            const std::vector<qint64>& keys = found->second;
            if (keys.empty()) {
                sql += "0";
                return true;
            }
            // One key 7 gives "entry.board_pk = ?", keys 7 and 9 give "entry.board_pk IN (?, ?)".
            sql += keys.size() == 1 ? "entry.board_pk = " : "entry.board_pk IN (";
            for (size_t i = 0; i < keys.size(); ++i) {
                if (i > 0)
                    sql += ", ";
                appendValue(FieldValue(keys[i]), sql, binds);
            }
            if (keys.size() > 1)
                sql += ")";
            return true;
        }
        sql += column;
        if (node.kind == Kind::isNull) {
            sql += " IS NULL";
        } else if (node.kind == Kind::isNotNull) {
            sql += " IS NOT NULL";
        } else {
            sql += sqlOperator(node.op);
            appendValue(fieldValueFromVariant(node.value), sql, binds);
        }
        return true;
    }
    case Kind::andOp:
    case Kind::orOp:
        // Both operands get their own parentheses, so an OR nested in an AND keeps its grouping.
        sql += "(";
        if (!appendWhere<Field>(*node.left, boardKeys, sql, binds))
            return false;
        sql += node.kind == Kind::andOp ? ") AND (" : ") OR (";
        if (!appendWhere<Field>(*node.right, boardKeys, sql, binds))
            return false;
        sql += ")";
        return true;
    case Kind::notOp:
        // NOT over a comparison with NULL stays NULL in SQL; COALESCE makes it a plain false as in memory.
        sql += "NOT COALESCE((";
        if (!appendWhere<Field>(*node.left, boardKeys, sql, binds))
            return false;
        // For a row whose column is NULL, the inner comparison yields NULL, COALESCE makes it 0
        // and NOT gives 1, so the row matches.
        sql += "), 0)";
        return true;
    }
    return false;
}

// The templates are defined in this source file, so other files can link only against the
// instantiations listed here.
template bool mentionsBoardID<BoardField>(const Predicate<BoardField>::Node&);
template bool mentionsBoardID<EntryField>(const Predicate<EntryField>::Node&);
template Status resolveBoardKeys<BoardField>(const Predicate<BoardField>::Node&, Database&, BoardKeys&);
template Status resolveBoardKeys<EntryField>(const Predicate<EntryField>::Node&, Database&, BoardKeys&);
template bool appendWhere<BoardField>(const Predicate<BoardField>::Node&, const BoardKeys&, QByteArray&,
                                      std::vector<FieldValue>*);
template bool appendWhere<EntryField>(const Predicate<EntryField>::Node&, const BoardKeys&, QByteArray&,
                                      std::vector<FieldValue>*);

} // namespace varnik::PredicateSql
