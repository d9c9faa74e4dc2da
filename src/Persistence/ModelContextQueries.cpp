#include "Persistence/ModelContext.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/RecordRows.h"

#include <algorithm>

// Fetches: a predicate becomes SQL over constant column expressions with bound values, and the same
// predicate is evaluated in memory over the records this context has changed but not saved.

namespace varnik {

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

bool compareMatches(int c, CompareOp op) {
    switch (op) {
    case CompareOp::equal:
        return c == 0;
    case CompareOp::notEqual:
        return c != 0;
    case CompareOp::less:
        return c < 0;
    case CompareOp::lessOrEqual:
        return c <= 0;
    case CompareOp::greater:
        return c > 0;
    case CompareOp::greaterOrEqual:
        return c >= 0;
    }
    return false;
}

// The row keys of the boards each board-identifier equality of a predicate names, by node. A store can hold
// more than one board row with one identifier (two devices created it before they synced): every row found
// counts, as the identifier's comparison in memory does.
using BoardKeys = std::unordered_map<const void*, std::vector<qint64>>;

template <class Field> bool comparesBoardID(const typename Predicate<Field>::Node& node) {
    if constexpr (std::is_same_v<Field, EntryField>) {
        using Kind = typename Predicate<Field>::Node::Kind;
        return node.kind == Kind::compare && node.field == EntryField::boardID && node.op == CompareOp::equal;
    } else {
        return false;
    }
}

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
    std::vector<qint64>& found = keys[&node];
    return stmt->forEachRow([&found](const Statement& row) { found.push_back(row.int64(0)); });
}

// Appends the predicate as SQL built only from the constant column expressions; values become bindings.
template <class Field>
bool appendWhere(const typename Predicate<Field>::Node& node, const BoardKeys& boardKeys, QByteArray& sql,
                 std::vector<FieldValue>& binds) {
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
            sql += keys.size() == 1 ? "entry.board_pk = ?" : "entry.board_pk IN (?";
            for (size_t i = 1; i < keys.size(); ++i)
                sql += i + 1 < keys.size() ? ", ?" : ", ?)";
            for (const qint64 key : keys)
                binds.emplace_back(key);
            return true;
        }
        sql += column;
        if (node.kind == Kind::isNull) {
            sql += " IS NULL";
        } else if (node.kind == Kind::isNotNull) {
            sql += " IS NOT NULL";
        } else {
            sql += sqlOperator(node.op);
            sql += "?";
            binds.push_back(fieldValueFromVariant(node.value));
        }
        return true;
    }
    case Kind::andOp:
    case Kind::orOp:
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
        sql += "), 0)";
        return true;
    }
    return false;
}

template <class Record, class Field>
bool evaluate(const typename Predicate<Field>::Node& node, const Record& record) {
    using Kind = typename Predicate<Field>::Node::Kind;
    switch (node.kind) {
    case Kind::all:
        return true;
    case Kind::isNull:
        return std::holds_alternative<std::monostate>(fieldValue(record, node.field));
    case Kind::isNotNull:
        return !std::holds_alternative<std::monostate>(fieldValue(record, node.field));
    case Kind::compare: {
        const FieldValue left = fieldValue(record, node.field);
        const FieldValue right = fieldValueFromVariant(node.value);
        if (std::holds_alternative<std::monostate>(left) || std::holds_alternative<std::monostate>(right))
            return false; // as in SQL, a comparison with null is never true
        return compareMatches(compareFieldValues(left, right), node.op);
    }
    case Kind::andOp:
        return evaluate<Record, Field>(*node.left, record) && evaluate<Record, Field>(*node.right, record);
    case Kind::orOp:
        return evaluate<Record, Field>(*node.left, record) || evaluate<Record, Field>(*node.right, record);
    case Kind::notOp:
        return !evaluate<Record, Field>(*node.left, record);
    }
    return false;
}

template <class Record, class Field>
void sortRecords(std::vector<Record*>& records, const std::vector<SortKey<Field>>& keys) {
    if (keys.empty())
        return;
    std::stable_sort(records.begin(), records.end(), [&](const Record* a, const Record* b) {
        for (const auto& key : keys) {
            const int c = compareFieldValues(fieldValue(*a, key.field), fieldValue(*b, key.field));
            if (c != 0)
                return key.ascending ? c < 0 : c > 0;
        }
        return false;
    });
}

template <class Field> QByteArray orderClause(const std::vector<SortKey<Field>>& keys, bool& supported) {
    QByteArray sql;
    for (const auto& key : keys) {
        const char* column = columnExpression(key.field);
        if (!column) {
            supported = false;
            return {};
        }
        sql += sql.isEmpty() ? " ORDER BY " : ", ";
        sql += column;
        sql += key.ascending ? " ASC" : " DESC";
    }
    return sql;
}

} // namespace

// Runs fetches for both record kinds against the store and the context's unsaved changes.
struct ContextQueries {
    template <class Record, class Field>
    static Result<std::vector<Record*>> fetch(ModelContext& context, const FetchDescriptor<Field>& descriptor,
                                              bool countOnly, qint64* count) {
        constexpr bool isBoard = std::is_same_v<Record, Board>;
        const bool pending = isBoard ? context.pendingBoardChanges() : context.pendingEntryChanges();

        Database& db = context.m_container->database();
        // The board keys and the rows are read in one transaction, so both see the same state of the store.
        std::unique_ptr<Transaction> reading;
        BoardKeys boardKeys;
        if (mentionsBoardID<Field>(descriptor.predicate.root())) {
            auto begun = Transaction::begin(db, Transaction::Kind::deferred);
            if (!begun)
                return begun.error();
            reading = std::move(*begun);
            VARNIK_TRY(resolveBoardKeys<Field>(descriptor.predicate.root(), db, boardKeys));
        }
        QByteArray where;
        std::vector<FieldValue> binds;
        if (!appendWhere<Field>(descriptor.predicate.root(), boardKeys, where, binds))
            return PersistenceError::invalidRecord;
        bool sortable = true;
        const QByteArray order = orderClause(descriptor.sortBy, sortable);
        if (!sortable)
            return PersistenceError::invalidRecord;

        QByteArray sql;
        if (countOnly && !pending) {
            sql = QByteArray("SELECT count(*) FROM ") + (isBoard ? "board" : "entry") + " WHERE " + where;
        } else {
            sql = QByteArray("SELECT ") + (isBoard ? boardColumns : entryColumns) + " FROM " +
                  (isBoard ? "board" : "entry") + " WHERE " + where;
            if (!pending) {
                sql += order;
                if (descriptor.fetchLimit)
                    sql += " LIMIT ?";
            }
        }
        // The same few forms of query come back for every row a view reads: kept prepared.
        auto stmt = db.cached(sql);
        if (!stmt)
            return stmt.error();
        int index = 1;
        for (const FieldValue& value : binds)
            bindValue(*stmt, index++, value);
        if (!pending && descriptor.fetchLimit && !countOnly)
            stmt->bind(index++, *descriptor.fetchLimit);

        if (countOnly && !pending) {
            auto row = stmt->step();
            if (!row)
                return row.error();
            *count = stmt->int64(0);
            stmt->reset();
            if (reading)
                VARNIK_TRY(reading->commit());
            return std::vector<Record*>{};
        }

        std::vector<Record*> result;
        while (true) {
            auto row = stmt->step();
            if (!row)
                return row.error();
            if (!*row)
                break;
            Result<Record*> record = [&]() -> Result<Record*> {
                if constexpr (isBoard)
                    return context.materializeBoard(*stmt);
                else
                    return context.materializeEntry(*stmt);
            }();
            if (!record)
                return record.error();
            result.push_back(*record);
        }
        if (reading)
            VARNIK_TRY(reading->commit());
        if (pending) {
            const auto& deleted = [&]() -> const auto& {
                if constexpr (isBoard)
                    return context.m_deletedBoards;
                else
                    return context.m_deletedEntries;
            }
            ();
            const auto& touched = [&]() -> const auto& {
                if constexpr (isBoard)
                    return context.m_touchedBoards;
                else
                    return context.m_touchedEntries;
            }
            ();
            const auto& inserted = [&]() -> const auto& {
                if constexpr (isBoard)
                    return context.m_insertedBoards;
                else
                    return context.m_insertedEntries;
            }
            ();
            // The store's answer reflects saved values: drop what this context deleted or changed so that it
            // no longer matches, then add what it inserted or changed so that it now matches.
            std::unordered_set<Record*> seen;
            std::vector<Record*> merged;
            for (Record* record : result) {
                if (record->m_deleted || !seen.insert(record).second)
                    continue;
                if (touched.count(record) && !evaluate<Record, Field>(descriptor.predicate.root(), *record))
                    continue;
                merged.push_back(record);
            }
            const auto consider = [&](Record* record) {
                if (record->m_deleted || seen.count(record))
                    return;
                if (evaluate<Record, Field>(descriptor.predicate.root(), *record)) {
                    seen.insert(record);
                    merged.push_back(record);
                }
            };
            for (Record* record : touched)
                consider(record);
            for (Record* record : inserted)
                consider(record);
            (void)deleted;
            sortRecords(merged, descriptor.sortBy);
            if (descriptor.fetchLimit && static_cast<qint64>(merged.size()) > *descriptor.fetchLimit)
                merged.resize(static_cast<std::size_t>(std::max<qint64>(0, *descriptor.fetchLimit)));
            result = std::move(merged);
        }
        if (count)
            *count = static_cast<qint64>(result.size());
        return result;
    }
};

Result<std::vector<Board*>> ModelContext::fetch(const BoardFetch& descriptor) {
    return ContextQueries::fetch<Board, BoardField>(*this, descriptor, false, nullptr);
}

Result<std::vector<Entry*>> ModelContext::fetch(const EntryFetch& descriptor) {
    return ContextQueries::fetch<Entry, EntryField>(*this, descriptor, false, nullptr);
}

Result<std::vector<Entry*>> ModelContext::fetchEntries(const std::function<bool(QStringView content)>& test) {
    // One pass over the rows: saved texts are tested as read, and only matching rows become records (or find
    // the record this context already has). Records this context changed or deleted are judged below by
    // their own state; the set of their keys is small, so the pass stays a plain scan.
    std::unordered_set<qint64> changedHere;
    for (const Entry* entry : m_touchedEntries)
        changedHere.insert(entry->m_pk);
    for (const Entry* entry : m_deletedEntries)
        changedHere.insert(entry->m_pk);
    const QByteArray sql = QByteArray("SELECT ") + entryColumns + " FROM entry";
    auto scan = m_container->database().prepare(sql.constData());
    if (!scan)
        return scan.error();
    std::vector<Entry*> result;
    QString text;
    while (true) {
        auto row = scan->step();
        if (!row)
            return row.error();
        if (!*row)
            break;
        const qint64 pk = scan->int64(0);
        if (!changedHere.empty() && changedHere.count(pk))
            continue;
        text = scan->text(3);
        if (!test(text))
            continue;
        auto entry = materializeEntry(*scan); // returns the record this context already holds, if any
        if (!entry)
            return entry.error();
        result.push_back(*entry);
    }
    for (Entry* entry : m_touchedEntries) {
        if (!entry->m_deleted && test(entry->content()))
            result.push_back(entry);
    }
    for (Entry* entry : m_insertedEntries) {
        if (test(entry->content()))
            result.push_back(entry);
    }
    return result;
}

Result<qint64> ModelContext::fetchCount(const BoardFetch& descriptor) {
    qint64 count = 0;
    auto result = ContextQueries::fetch<Board, BoardField>(*this, descriptor, true, &count);
    if (!result)
        return result.error();
    return count;
}

Result<qint64> ModelContext::fetchCount(const EntryFetch& descriptor) {
    qint64 count = 0;
    auto result = ContextQueries::fetch<Entry, EntryField>(*this, descriptor, true, &count);
    if (!result)
        return result.error();
    return count;
}

} // namespace varnik
