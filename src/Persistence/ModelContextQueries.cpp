#include "Persistence/ModelContext.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/PredicateSql.h"
#include "Persistence/RecordRows.h"

#include <algorithm>

// Fetches: a predicate becomes SQL over constant column expressions with bound values, and the same
// predicate is evaluated in memory over the records this context has changed but not saved.

namespace varnik {

namespace {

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
    // The first key is read once per record; the others only to break its ties.
    struct Keyed {
        FieldValue first;
        Record* record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(records.size());
    for (Record* record : records)
        keyed.push_back({fieldValue(*record, keys.front().field), record});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (const int c = compareFieldValues(a.first, b.first); c != 0)
            return keys.front().ascending ? c < 0 : c > 0;
        for (auto key = std::next(keys.begin()); key != keys.end(); ++key) {
            const int c =
                compareFieldValues(fieldValue(*a.record, key->field), fieldValue(*b.record, key->field));
            if (c != 0)
                return key->ascending ? c < 0 : c > 0;
        }
        return false;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        records[i] = keyed[i].record;
}

void sortValues(std::vector<EntryValues>& values, const std::vector<SortKey<EntryField>>& keys) {
    std::stable_sort(values.begin(), values.end(), [&keys](const EntryValues& a, const EntryValues& b) {
        for (const auto& key : keys) {
            if (const int c = compareFieldValues(fieldValue(a, key.field), fieldValue(b, key.field)); c != 0)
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

// Keys whose values compare in memory exactly as the store compares them: numbers and identifiers (text
// compares by UTF-16 units here and by UTF-8 bytes in the store).
bool comparesAsInStore(EntryField field) {
    switch (field) {
    case EntryField::id:
    case EntryField::createdAt:
    case EntryField::updatedAt:
    case EntryField::sortOrder:
    case EntryField::isCompleted:
    case EntryField::completedAt:
    case EntryField::dueDay:
    case EntryField::dueDate:
    case EntryField::dueStartDate:
    case EntryField::reminderDate:
        return true;
    default:
        return false;
    }
}

bool comparesAsInStore(BoardField field) {
    switch (field) {
    case BoardField::id:
    case BoardField::createdAt:
    case BoardField::updatedAt:
    case BoardField::sortOrder:
    case BoardField::isSystem:
    case BoardField::isArchived:
        return true;
    default:
        return false;
    }
}

template <class Field> bool sortsAsInStore(const std::vector<SortKey<Field>>& keys) {
    return std::all_of(keys.begin(), keys.end(),
                       [](const SortKey<Field>& key) { return comparesAsInStore(key.field); });
}

} // namespace

// Runs fetches for both record kinds against the store and the context's unsaved changes.
struct ContextQueries {
    // A query's condition with its values to bind. The board keys it names are read in a transaction that
    // stays open while its rows are read, so both see the same state of the store.
    struct Select {
        std::unique_ptr<Transaction> reading;
        QByteArray where;
        std::vector<FieldValue> binds;
    };

    template <class Field>
    static Result<Select> selectWhere(Database& db, const Predicate<Field>& predicate) {
        Select selected;
        PredicateSql::BoardKeys boardKeys;
        if (PredicateSql::mentionsBoardID<Field>(predicate.root())) {
            auto begun = Transaction::begin(db, Transaction::Kind::deferred);
            if (!begun)
                return begun.error();
            selected.reading = std::move(*begun);
            VARNIK_TRY(PredicateSql::resolveBoardKeys<Field>(predicate.root(), db, boardKeys));
        }
        if (!PredicateSql::appendWhere<Field>(predicate.root(), boardKeys, selected.where, &selected.binds))
            return PersistenceError::invalidRecord;
        return selected;
    }

    // Binds the values from the first parameter on; returns the next parameter's index.
    static int bindAll(Statement& stmt, const std::vector<FieldValue>& binds) {
        int index = 1;
        for (const FieldValue& value : binds)
            bindValue(stmt, index++, value);
        return index;
    }

    // The entries' rows in the fetch's order, sorted by the store: an index in that order answers it without
    // a sort.
    static QByteArray orderedEntrySql(const EntryFetch& descriptor, const Select& selected) {
        bool sortable = true;
        const QByteArray order = orderClause(descriptor.sortBy, sortable);
        return sortable ? QByteArray("SELECT ") + entryColumns + " FROM entry WHERE " + selected.where + order
                        : QByteArray();
    }

    static Result<std::vector<EntryValues>> readValues(ModelContext& context, const EntryFetch& descriptor) {
        if (context.pendingEntryChanges() || descriptor.fetchLimit || !sortsAsInStore(descriptor.sortBy)) {
            auto entries = fetch<Entry, EntryField>(context, descriptor, false, nullptr);
            if (!entries)
                return entries.error();
            std::vector<EntryValues> values;
            values.reserve(entries->size());
            for (const Entry* entry : *entries)
                values.push_back(entry->m_values);
            return values;
        }
        Database& db = context.m_container->database();
        auto selected = selectWhere(db, descriptor.predicate);
        if (!selected)
            return selected.error();
        auto stmt = db.cached(orderedEntrySql(descriptor, *selected));
        if (!stmt)
            return stmt.error();
        bindAll(*stmt, selected->binds);
        std::vector<EntryValues> values;
        // A record this context holds keeps the values it was read with until the context refreshes it; a
        // fetch returns it as it is and sorts by those values, so this does too when they sort elsewhere.
        bool resort = false;
        while (true) {
            auto row = stmt->step();
            if (!row)
                return row.error();
            if (!*row)
                break;
            Board* board = nullptr;
            if (const auto boardKey = stmt->optionalInt64(13)) {
                auto found = context.boardForKey(*boardKey);
                if (!found)
                    return found.error();
                board = *found;
            }
            EntryValues rowValues = entryValuesFromRow(*stmt, board);
            if (const auto held = context.m_entriesByKey.find(stmt->int64(0));
                held != context.m_entriesByKey.end()) {
                const EntryValues& heldValues = held->second->m_values;
                resort = resort ||
                         std::any_of(descriptor.sortBy.begin(), descriptor.sortBy.end(),
                                     [&](const SortKey<EntryField>& key) {
                                         return compareFieldValues(fieldValue(heldValues, key.field),
                                                                   fieldValue(rowValues, key.field)) != 0;
                                     });
                rowValues = heldValues;
            }
            values.push_back(std::move(rowValues));
        }
        if (selected->reading)
            VARNIK_TRY(selected->reading->commit());
        if (resort)
            sortValues(values, descriptor.sortBy);
        return values;
    }

    static Result<QStringList> queryPlan(ModelContext& context, const EntryFetch& descriptor) {
        Database& db = context.m_container->database();
        auto selected = selectWhere(db, descriptor.predicate);
        if (!selected)
            return selected.error();
        const QByteArray sql = orderedEntrySql(descriptor, *selected);
        if (sql.isEmpty())
            return PersistenceError::invalidRecord;
        auto stmt = db.prepare(QByteArray("EXPLAIN QUERY PLAN " + sql).constData());
        if (!stmt)
            return stmt.error();
        bindAll(*stmt, selected->binds);
        QStringList details;
        VARNIK_TRY(stmt->forEachRow([&details](const Statement& row) { details.append(row.text(3)); }));
        return details;
    }

    template <class Record, class Field>
    static Result<std::vector<Record*>> fetch(ModelContext& context, const FetchDescriptor<Field>& descriptor,
                                              bool countOnly, qint64* count) {
        constexpr bool isBoard = std::is_same_v<Record, Board>;
        const bool pending = isBoard ? context.pendingBoardChanges() : context.pendingEntryChanges();

        Database& db = context.m_container->database();
        auto selected = selectWhere(db, descriptor.predicate);
        if (!selected)
            return selected.error();
        std::unique_ptr<Transaction>& reading = selected->reading;
        const QByteArray& where = selected->where;
        const std::vector<FieldValue>& binds = selected->binds;
        bool sortable = true;
        const QByteArray order = orderClause(descriptor.sortBy, sortable);
        if (!sortable)
            return PersistenceError::invalidRecord;

        // The rows of a whole query are sorted here when that orders them as the store would: the engine's
        // sorter takes several times as long as reading the rows.
        const bool sortsHere = !pending && !countOnly && !descriptor.fetchLimit &&
                               !descriptor.sortBy.empty() && sortsAsInStore(descriptor.sortBy);
        QByteArray sql;
        if (countOnly && !pending) {
            sql = QByteArray("SELECT count(*) FROM ") + (isBoard ? "board" : "entry") + " WHERE " + where;
        } else {
            sql = QByteArray("SELECT ") + (isBoard ? boardColumns : entryColumns) + " FROM " +
                  (isBoard ? "board" : "entry") + " WHERE " + where;
            if (!pending && !sortsHere) {
                sql += order;
                if (descriptor.fetchLimit)
                    sql += " LIMIT ?";
            }
        }
        // The same few forms of query come back for every row a view reads: kept prepared.
        auto stmt = db.cached(sql);
        if (!stmt)
            return stmt.error();
        int index = bindAll(*stmt, binds);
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
        if (sortsHere)
            sortRecords(result, descriptor.sortBy);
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

Result<std::vector<EntryValues>> ModelContext::readValues(const EntryFetch& descriptor) {
    return ContextQueries::readValues(*this, descriptor);
}

Result<QStringList> ModelContext::queryPlan(const EntryFetch& descriptor) {
    return ContextQueries::queryPlan(*this, descriptor);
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
