#include "Persistence/ModelContext.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/RecordValues.h"
#include "Shared/Logging.h"
#include "Shared/UuidText.h"

#include <QTimer>

#include <algorithm>

namespace varnik {

namespace {

constexpr const char* boardColumns =
    "board.pk, board.id, board.name, board.created_at, board.updated_at, board.sort_order, board.is_system, "
    "board.is_archived, board.icon, board.icon_color, board.system_identifier, board.merged_into_board_id";
constexpr const char* entryColumns =
    "entry.pk, entry.id, entry.type_raw_value, entry.content, entry.created_at, entry.updated_at, "
    "entry.sort_order, entry.is_completed, entry.completed_at, entry.due_day, entry.due_date, "
    "entry.due_start_date, entry.reminder_date, entry.board_pk";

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

// Appends the predicate as SQL built only from the constant column expressions; values become bindings.
template <class Field>
bool appendWhere(const typename Predicate<Field>::Node& node, QByteArray& sql,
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
        if constexpr (std::is_same_v<Field, EntryField>) {
            // Equality with a board's identifier goes through the board index instead of a per-row lookup.
            if (node.kind == Kind::compare && node.field == EntryField::boardID &&
                node.op == CompareOp::equal) {
                sql += "entry.board_pk IN (SELECT b.pk FROM board b WHERE b.id = ?)";
                binds.push_back(fieldValueFromVariant(node.value));
                return true;
            }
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
        if (!appendWhere<Field>(*node.left, sql, binds))
            return false;
        sql += node.kind == Kind::andOp ? ") AND (" : ") OR (";
        if (!appendWhere<Field>(*node.right, sql, binds))
            return false;
        sql += ")";
        return true;
    case Kind::notOp:
        // NOT over a comparison with NULL stays NULL in SQL; COALESCE makes it a plain false as in memory.
        sql += "NOT COALESCE((";
        if (!appendWhere<Field>(*node.left, sql, binds))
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

        QByteArray where;
        std::vector<FieldValue> binds;
        if (!appendWhere<Field>(descriptor.predicate.root(), where, binds))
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
        auto stmt = context.m_container->database().prepare(sql.constData());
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

ModelContext::ModelContext(ModelContainer* container, std::shared_ptr<ModelContainer> keepAlive)
    : m_container(container)
    , m_keepAlive(std::move(keepAlive)) {}

ModelContext::~ModelContext() {
    // Records point at each other; cut those links first so no destructor follows a dead pointer.
    m_destroying = true;
    for (auto& entry : m_ownedEntries) {
        entry->m_values.board = nullptr;
        entry->m_context = this;
    }
    for (auto& board : m_ownedBoards) {
        board->clearEntries();
        board->m_context = this;
    }
}

std::shared_ptr<ModelContainer> ModelContext::container() const {
    return m_container->shared_from_this();
}

void ModelContext::setAutosaveEnabled(bool enabled) {
    m_autosaveEnabled = enabled;
    if (enabled && hasChanges())
        scheduleAutosave();
}

Board* ModelContext::insert(std::unique_ptr<Board> board) {
    Board* raw = board.get();
    if (!raw || raw->m_context)
        return raw;
    raw->m_context = this;
    raw->m_entriesLoaded = true;
    m_ownedBoards.push_back(std::move(board));
    m_insertedBoards.push_back(raw);
    m_changedBoardIds.append(raw->id());
    scheduleChangeNotification();
    scheduleAutosave();
    return raw;
}

Entry* ModelContext::insert(std::unique_ptr<Entry> entry) {
    Entry* raw = entry.get();
    if (!raw || raw->m_context)
        return raw;
    raw->m_context = this;
    m_ownedEntries.push_back(std::move(entry));
    m_insertedEntries.push_back(raw);
    m_changedEntryIds.append(raw->id());
    scheduleChangeNotification();
    scheduleAutosave();
    return raw;
}

void ModelContext::remove(Entry* entry) {
    if (!entry || entry->m_context != this || entry->m_deleted)
        return;
    if (entry->m_values.board)
        entry->m_values.board->detachEntry(entry);
    m_changedEntryIds.append(entry->id());
    if (entry->m_pk == 0) {
        // Never saved: it simply leaves the context.
        std::erase(m_insertedEntries, entry);
        m_touchedEntries.erase(entry);
        entry->m_context = nullptr;
        entry->m_values.board = nullptr;
    } else {
        entry->m_deleted = true;
        m_deletedEntries.push_back(entry);
    }
    scheduleChangeNotification();
    scheduleAutosave();
}

void ModelContext::remove(Board* board) {
    if (!board || board->m_context != this || board->m_deleted)
        return;
    // Entries go with their board.
    const std::vector<Entry*> entries = board->storedEntries();
    for (Entry* entry : entries) {
        remove(entry);
        if (entry->m_deleted)
            m_cascadeDeletions.emplace(entry, board);
    }
    m_changedBoardIds.append(board->id());
    if (board->m_pk == 0) {
        std::erase(m_insertedBoards, board);
        m_touchedBoards.erase(board);
        board->m_context = nullptr;
    } else {
        board->m_deleted = true;
        m_deletedBoards.push_back(board);
    }
    scheduleChangeNotification();
    scheduleAutosave();
}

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

bool ModelContext::isDirty(const Board* board) const {
    return !board->m_saved || *board->m_saved != board->m_values;
}

bool ModelContext::isDirty(const Entry* entry) const {
    if (!entry->m_saved || *entry->m_saved != entry->m_values)
        return true;
    if (entry->m_richText.loaded && entry->m_richText.value != entry->m_richText.saved)
        return true;
    return entry->m_attachments.loaded && entry->m_attachments.value != entry->m_attachments.saved;
}

bool ModelContext::pendingBoardChanges() const {
    return !m_insertedBoards.empty() || !m_deletedBoards.empty() || !m_touchedBoards.empty();
}

bool ModelContext::pendingEntryChanges() const {
    return !m_insertedEntries.empty() || !m_deletedEntries.empty() || !m_touchedEntries.empty();
}

bool ModelContext::hasChanges() const {
    if (!m_insertedBoards.empty() || !m_insertedEntries.empty() || !m_deletedBoards.empty() ||
        !m_deletedEntries.empty())
        return true;
    for (const Board* board : m_touchedBoards) {
        if (isDirty(board))
            return true;
    }
    for (const Entry* entry : m_touchedEntries) {
        if (isDirty(entry))
            return true;
    }
    return false;
}

void ModelContext::noteChanged(Board* board) {
    if (board->m_deleted)
        return;
    if (board->m_pk != 0)
        m_touchedBoards.insert(board);
    m_changedBoardIds.append(board->id());
    scheduleChangeNotification();
    scheduleAutosave();
}

void ModelContext::noteChanged(Entry* entry) {
    if (entry->m_deleted)
        return;
    if (entry->m_pk != 0)
        m_touchedEntries.insert(entry);
    m_changedEntryIds.append(entry->id());
    scheduleChangeNotification();
    scheduleAutosave();
}

void ModelContext::scheduleChangeNotification() {
    if (m_notificationPending || m_destroying)
        return;
    m_notificationPending = true;
    QMetaObject::invokeMethod(this, &ModelContext::processPendingChanges, Qt::QueuedConnection);
}

void ModelContext::processPendingChanges() {
    if (!m_notificationPending)
        return;
    m_notificationPending = false;
    QList<QUuid> boards;
    QList<QUuid> entries;
    boards.swap(m_changedBoardIds);
    entries.swap(m_changedEntryIds);
    Q_EMIT objectsDidChange(boards, entries);
}

void ModelContext::scheduleAutosave() {
    if (!m_autosaveEnabled || m_autosavePending || m_destroying)
        return;
    m_autosavePending = true;
    QTimer::singleShot(1000, this, [this] {
        m_autosavePending = false;
        if (!m_autosaveEnabled || !hasChanges())
            return;
        if (auto status = save(); !status)
            qCWarning(logPersistence).noquote()
                << "Autosave failed:" << status.error().domain() << status.error().code();
    });
}

Result<Board*> ModelContext::boardForKey(qint64 pk) {
    if (auto it = m_boardsByKey.find(pk); it != m_boardsByKey.end())
        return it->second;
    const QByteArray sql = QByteArray("SELECT ") + boardColumns + " FROM board WHERE board.pk = ?";
    auto stmt = m_container->database().cached(sql.constData());
    if (!stmt)
        return stmt.error();
    stmt->bind(1, pk);
    auto row = stmt->step();
    if (!row)
        return row.error();
    if (!*row)
        return static_cast<Board*>(nullptr); // the board is gone: the entry reads as having none
    return materializeBoard(*stmt);
}

namespace {
BoardValues boardValuesFromRow(const Statement& row) {
    BoardValues v;
    v.id = uuidFromBytes(row.blob(1)).value_or(QUuid());
    v.name = row.text(2);
    v.createdAt = row.real(3);
    v.updatedAt = row.real(4);
    v.sortOrder = row.int64(5);
    v.isSystem = row.int64(6) != 0;
    v.isArchived = row.int64(7) != 0;
    v.icon = row.optionalText(8);
    v.iconColor = row.optionalText(9);
    v.systemIdentifier = row.optionalText(10);
    if (auto merged = row.optionalBlob(11))
        v.mergedIntoBoardID = uuidFromBytes(*merged);
    return v;
}

EntryValues entryValuesFromRow(const Statement& row, Board* board) {
    EntryValues v;
    v.id = uuidFromBytes(row.blob(1)).value_or(QUuid());
    // Nearly every entry is one of the two kinds: share their strings instead of building one per row.
    static const QString todo = QStringLiteral("todo");
    static const QString text = QStringLiteral("text");
    const QByteArrayView kind = row.utf8(2);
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
} // namespace

Result<Board*> ModelContext::materializeBoard(const Statement& row) {
    const qint64 pk = row.int64(0);
    if (auto it = m_boardsByKey.find(pk); it != m_boardsByKey.end())
        return it->second;
    std::unique_ptr<Board> board(new Board(Board::FromStore{}));
    board->m_values = boardValuesFromRow(row);
    board->m_pk = pk;
    board->m_saved = board->m_values;
    board->m_context = this;
    board->m_entriesLoaded = false;
    Board* raw = board.get();
    m_ownedBoards.push_back(std::move(board));
    m_boardsByKey.emplace(pk, raw);
    return raw;
}

Result<Entry*> ModelContext::materializeEntry(const Statement& row) {
    const qint64 pk = row.int64(0);
    if (auto it = m_entriesByKey.find(pk); it != m_entriesByKey.end())
        return it->second;
    Board* board = nullptr;
    if (auto boardKey = row.optionalInt64(13)) {
        auto found = boardForKey(*boardKey);
        if (!found)
            return found.error();
        board = *found;
    }
    std::unique_ptr<Entry> entry(new Entry(Entry::FromStore{}));
    entry->m_values = entryValuesFromRow(row, board);
    entry->m_pk = pk;
    entry->m_saved = entry->m_values;
    entry->m_context = this;
    entry->m_richText = LazyBytes{false, std::nullopt, std::nullopt};
    entry->m_attachments = LazyBytes{false, std::nullopt, std::nullopt};
    Entry* raw = entry.get();
    m_ownedEntries.push_back(std::move(entry));
    m_entriesByKey.emplace(pk, raw);
    // A board whose list is already complete learns about an entry saved elsewhere since.
    if (board && board->m_entriesLoaded)
        board->appendEntry(raw);
    return raw;
}

void ModelContext::loadEntries(const Board* board) const {
    auto* self = const_cast<ModelContext*>(this);
    auto* target = const_cast<Board*>(board);
    target->m_entriesLoaded = true;
    target->clearEntries();
    if (board->m_pk != 0) {
        const QByteArray sql = QByteArray("SELECT ") + entryColumns + " FROM entry WHERE entry.board_pk = ?";
        auto stmt = m_container->database().prepare(sql.constData());
        if (!stmt) {
            qCCritical(logPersistence).noquote()
                << "Unable to read a board's entries:" << stmt.error().domain() << stmt.error().code();
        } else {
            stmt->bind(1, board->m_pk);
            while (true) {
                auto row = stmt->step();
                if (!row || !*row) {
                    if (!row)
                        qCCritical(logPersistence).noquote()
                            << "Unable to read a board's entries:" << row.error().domain()
                            << row.error().code();
                    break;
                }
                // Materialising appends newly read entries to the (now loaded) list itself.
                const qint64 pk = stmt->int64(0);
                const bool known = m_entriesByKey.count(pk) != 0;
                auto entry = self->materializeEntry(*stmt);
                if (entry && known && (*entry)->m_values.board == board && !(*entry)->m_deleted)
                    target->attachEntry(*entry);
            }
        }
    }
    // Entries moved here or created here in this context but not saved yet.
    const auto adopt = [&](Entry* entry) {
        if (entry->m_values.board == board && !entry->m_deleted)
            target->attachEntry(entry);
    };
    for (Entry* entry : m_touchedEntries)
        adopt(entry);
    for (Entry* entry : m_insertedEntries)
        adopt(entry);
    // Entries read from the store that have since moved away or were deleted here do not belong.
    target->removeEntriesIf([&](Entry* e) { return e->m_values.board != board || e->m_deleted; });
}

namespace {
// Reads one large value of a saved entry on first use. A read failure leaves it absent and is logged: the
// caller sees what the store could give.
void loadLazyBytes(Database& db, const char* sql, qint64 key, LazyBytes& bytes) {
    bytes.loaded = true;
    if (key == 0)
        return;
    auto stmt = db.cached(sql);
    if (!stmt) {
        qCCritical(logPersistence).noquote()
            << "Unable to read a stored value:" << stmt.error().domain() << stmt.error().code();
        return;
    }
    stmt->bind(1, key);
    auto row = stmt->step();
    if (row && *row) {
        bytes.value = stmt->optionalBlob(0);
        bytes.saved = bytes.value;
    }
}
} // namespace

void ModelContext::loadRichText(const Entry* entry) const {
    loadLazyBytes(m_container->database(), "SELECT rich_text_data FROM entry WHERE pk = ?", entry->m_pk,
                  entry->m_richText);
}

void ModelContext::loadAttachments(const Entry* entry) const {
    loadLazyBytes(m_container->database(), "SELECT data FROM entry_attachment WHERE entry_pk = ?",
                  entry->m_pk, entry->m_attachments);
}

namespace {

void bindBoard(Statement& stmt, const BoardValues& v) {
    stmt.bind(1, uuidBytes(v.id));
    stmt.bind(2, v.name);
    stmt.bind(3, v.createdAt);
    stmt.bind(4, v.updatedAt);
    stmt.bind(5, v.sortOrder);
    stmt.bind(6, v.isSystem);
    stmt.bind(7, v.isArchived);
    stmt.bind(8, v.icon);
    stmt.bind(9, v.iconColor);
    stmt.bind(10, v.systemIdentifier);
    if (v.mergedIntoBoardID)
        stmt.bind(11, uuidBytes(*v.mergedIntoBoardID));
    else
        stmt.bind(11, std::nullopt);
}

void bindEntry(Statement& stmt, const EntryValues& v, std::optional<qint64> boardKey) {
    stmt.bind(1, uuidBytes(v.id));
    stmt.bind(2, v.typeRawValue);
    stmt.bind(3, v.content);
    stmt.bind(4, v.createdAt);
    stmt.bind(5, v.updatedAt);
    stmt.bind(6, v.sortOrder);
    stmt.bind(7, v.isCompleted);
    stmt.bind(8, v.completedAt);
    stmt.bind(9, v.dueDay);
    stmt.bind(10, v.dueDate);
    stmt.bind(11, v.dueStartDate);
    stmt.bind(12, v.reminderDate);
    stmt.bind(13, boardKey);
}

Status writeAttachments(Database& db, qint64 entryKey, const std::optional<QByteArray>& data) {
    auto remove = db.cached("DELETE FROM entry_attachment WHERE entry_pk = ?");
    if (!remove)
        return remove.error();
    remove->bind(1, entryKey);
    VARNIK_TRY(remove->run());
    if (!data)
        return {};
    auto insert = db.cached("INSERT INTO entry_attachment (entry_pk, data) VALUES (?, ?)");
    if (!insert)
        return insert.error();
    insert->bind(1, entryKey);
    insert->bind(2, *data);
    return insert->run();
}

Status runKeyed(Database& db, const char* sql, qint64 key) {
    auto stmt = db.cached(sql);
    if (!stmt)
        return stmt.error();
    stmt->bind(1, key);
    return stmt->run();
}

} // namespace

namespace {

// Writes only the columns whose values this context changed, so that a save never writes back a stale value
// of a column that another process changed since this context read the row.
struct ColumnWrites {
    QByteArray assignments;
    std::vector<FieldValue> values;
    template <class T> void add(const char* column, const T& now, const T& saved, FieldValue value) {
        if (now == saved)
            return;
        assignments += assignments.isEmpty() ? "" : ", ";
        assignments += column;
        assignments += " = ?";
        values.push_back(std::move(value));
    }
    Status run(Database& db, const char* table, qint64 key) const {
        if (assignments.isEmpty())
            return {};
        // The few distinct column sets a save produces are kept prepared.
        const QByteArray sql = QByteArray("UPDATE ") + table + " SET " + assignments + " WHERE pk = ?";
        auto stmt = db.cached(sql);
        if (!stmt)
            return stmt.error();
        int index = 1;
        for (const FieldValue& value : values)
            bindValue(*stmt, index++, value);
        stmt->bind(index, key);
        return stmt->run();
    }
};

template <class T> FieldValue valueOf(const std::optional<T>& v) {
    if (!v)
        return std::monostate{};
    if constexpr (std::is_same_v<T, QUuid>)
        return uuidBytes(*v);
    else
        return FieldValue(*v);
}

Status updateChangedColumns(Database& db, const Board& board) {
    const BoardValues& v = board.values();
    const BoardValues& s = *board.savedValues();
    ColumnWrites w;
    w.add("id", v.id, s.id, uuidBytes(v.id));
    w.add("name", v.name, s.name, v.name);
    w.add("created_at", v.createdAt, s.createdAt, v.createdAt);
    w.add("updated_at", v.updatedAt, s.updatedAt, v.updatedAt);
    w.add("sort_order", v.sortOrder, s.sortOrder, v.sortOrder);
    w.add("is_system", v.isSystem, s.isSystem, qint64(v.isSystem));
    w.add("is_archived", v.isArchived, s.isArchived, qint64(v.isArchived));
    w.add("icon", v.icon, s.icon, valueOf(v.icon));
    w.add("icon_color", v.iconColor, s.iconColor, valueOf(v.iconColor));
    w.add("system_identifier", v.systemIdentifier, s.systemIdentifier, valueOf(v.systemIdentifier));
    w.add("merged_into_board_id", v.mergedIntoBoardID, s.mergedIntoBoardID, valueOf(v.mergedIntoBoardID));
    return w.run(db, "board", board.persistentKey());
}

Status updateChangedColumns(Database& db, const Entry& entry, std::optional<qint64> boardKey) {
    const EntryValues& v = entry.values();
    const EntryValues& s = *entry.savedValues();
    ColumnWrites w;
    w.add("id", v.id, s.id, uuidBytes(v.id));
    w.add("type_raw_value", v.typeRawValue, s.typeRawValue, v.typeRawValue);
    w.add("content", v.content, s.content, v.content);
    w.add("created_at", v.createdAt, s.createdAt, v.createdAt);
    w.add("updated_at", v.updatedAt, s.updatedAt, v.updatedAt);
    w.add("sort_order", v.sortOrder, s.sortOrder, v.sortOrder);
    w.add("is_completed", v.isCompleted, s.isCompleted, qint64(v.isCompleted));
    w.add("completed_at", v.completedAt, s.completedAt, valueOf(v.completedAt));
    w.add("due_day", v.dueDay, s.dueDay, valueOf(v.dueDay));
    w.add("due_date", v.dueDate, s.dueDate, valueOf(v.dueDate));
    w.add("due_start_date", v.dueStartDate, s.dueStartDate, valueOf(v.dueStartDate));
    w.add("reminder_date", v.reminderDate, s.reminderDate, valueOf(v.reminderDate));
    w.add("board_pk", v.board, s.board, valueOf(boardKey));
    return w.run(db, "entry", entry.persistentKey());
}

} // namespace

Status ModelContext::save() {
    if (!m_container->configuration().allowsSave)
        return PersistenceError::readOnly;
    if (auto injected = m_container->injectedSaveFailure(*this))
        return *injected;
    if (m_settlePending)
        return PersistenceError::invalidRecord; // one save per context inside one locked piece of work
    if (!hasChanges())
        return {};

    Database& db = m_container->database();
    auto transaction = Transaction::begin(db, Transaction::Kind::immediate);
    if (!transaction)
        return transaction.error();

    std::unordered_map<const Board*, qint64> newBoardKeys;
    std::unordered_map<const Entry*, qint64> newEntryKeys;
    const auto boardKey = [&](const Board* board) -> Result<std::optional<qint64>> {
        if (!board)
            return std::optional<qint64>();
        if (board->m_context != this)
            return PersistenceError::invalidRecord;
        if (board->m_pk != 0)
            return std::optional<qint64>(board->m_pk);
        if (auto it = newBoardKeys.find(board); it != newBoardKeys.end())
            return std::optional<qint64>(it->second);
        return PersistenceError::invalidRecord;
    };

    {
        auto insertBoard =
            db.cached("INSERT INTO board (id, name, created_at, updated_at, sort_order, is_system, "
                      "is_archived, icon, icon_color, system_identifier, merged_into_board_id) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (!insertBoard)
            return insertBoard.error();
        for (const Board* board : m_insertedBoards) {
            insertBoard->reset();
            bindBoard(*insertBoard, board->m_values);
            VARNIK_TRY(insertBoard->run());
            newBoardKeys.emplace(board, db.lastInsertRowId());
        }
    }
    {
        auto insertEntry = db.cached(
            "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, "
            "is_completed, "
            "completed_at, due_day, due_date, due_start_date, reminder_date, board_pk, rich_text_data) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (!insertEntry)
            return insertEntry.error();
        for (const Entry* entry : m_insertedEntries) {
            auto key = boardKey(entry->m_values.board);
            if (!key)
                return key.error();
            insertEntry->reset();
            bindEntry(*insertEntry, entry->m_values, *key);
            insertEntry->bind(14, entry->m_richText.value);
            VARNIK_TRY(insertEntry->run());
            const qint64 entryKey = db.lastInsertRowId();
            newEntryKeys.emplace(entry, entryKey);
            if (entry->m_attachments.value)
                VARNIK_TRY(writeAttachments(db, entryKey, entry->m_attachments.value));
        }
    }
    for (const Board* board : m_touchedBoards) {
        if (board->m_deleted || !isDirty(board))
            continue;
        VARNIK_TRY(updateChangedColumns(db, *board));
    }
    for (const Entry* entry : m_touchedEntries) {
        if (entry->m_deleted || !isDirty(entry))
            continue;
        if (*entry->m_saved != entry->m_values) {
            auto key = boardKey(entry->m_values.board);
            if (!key)
                return key.error();
            VARNIK_TRY(updateChangedColumns(db, *entry, *key));
        }
        if (entry->m_richText.loaded && entry->m_richText.value != entry->m_richText.saved) {
            auto update = db.cached("UPDATE entry SET rich_text_data = ? WHERE pk = ?");
            if (!update)
                return update.error();
            update->bind(1, entry->m_richText.value);
            update->bind(2, entry->m_pk);
            VARNIK_TRY(update->run());
        }
        if (entry->m_attachments.loaded && entry->m_attachments.value != entry->m_attachments.saved)
            VARNIK_TRY(writeAttachments(db, entry->m_pk, entry->m_attachments.value));
    }
    for (const Entry* entry : m_deletedEntries) {
        // An entry deleted with its board goes with the board's rows below, so that an entry another process
        // has since moved to another board is not deleted through a stale view of it.
        if (auto it = m_cascadeDeletions.find(entry);
            it != m_cascadeDeletions.end() && entry->m_saved && entry->m_saved->board == it->second)
            continue;
        VARNIK_TRY(runKeyed(db, "DELETE FROM entry_attachment WHERE entry_pk = ?", entry->m_pk));
        VARNIK_TRY(runKeyed(db, "DELETE FROM entry WHERE pk = ?", entry->m_pk));
    }
    for (const Board* board : m_deletedBoards) {
        // Entries are deleted through the very board record (its row key), never by its identifier.
        VARNIK_TRY(runKeyed(db,
                            "DELETE FROM entry_attachment WHERE entry_pk IN "
                            "(SELECT pk FROM entry WHERE board_pk = ?)",
                            board->m_pk));
        VARNIK_TRY(runKeyed(db, "DELETE FROM entry WHERE board_pk = ?", board->m_pk));
        VARNIK_TRY(runKeyed(db, "DELETE FROM board WHERE pk = ?", board->m_pk));
    }
    {
        auto history = db.cached("INSERT INTO history (author, timestamp) VALUES (?, ?)");
        if (!history)
            return history.error();
        history->bind(1, m_author);
        history->bind(2, now());
        VARNIK_TRY(history->run());
        // Keep at least the most recent transactions and a week of them; remember how far was purged. Purging
        // every 64th transaction keeps the common save to the writes it needs.
        if (db.lastInsertRowId() % 64 == 0) {
            auto cutoff = db.cached(
                "SELECT min((SELECT max(token) FROM history) - ?, (SELECT max(token) FROM history WHERE "
                "timestamp < ?))");
            if (!cutoff)
                return cutoff.error();
            cutoff->bind(1, ModelContainer::retainedHistoryCount);
            cutoff->bind(2, now() - ModelContainer::retainedHistorySeconds);
            auto row = cutoff->step();
            if (!row)
                return row.error();
            if (*row && !cutoff->isNull(0)) {
                const qint64 through = cutoff->int64(0);
                VARNIK_TRY(runKeyed(db, "DELETE FROM history WHERE token <= ?", through));
                VARNIK_TRY(runKeyed(db, "UPDATE history_state SET purged_through = max(purged_through, ?)",
                                    through));
            }
        }
    }
    VARNIK_TRY((*transaction)->commit());

    // Committed: the in-memory state becomes the saved state. Under a caller's write lock that happens only
    // once the whole locked work commits; if it rolls back, this context keeps its changes unsaved.
    auto settle = [this, newBoardKeys = std::move(newBoardKeys), newEntryKeys = std::move(newEntryKeys)] {
        m_settlePending = false;
        for (Board* board : m_insertedBoards) {
            board->m_pk = newBoardKeys.at(board);
            m_boardsByKey.emplace(board->m_pk, board);
        }
        for (Entry* entry : m_insertedEntries) {
            entry->m_pk = newEntryKeys.at(entry);
            m_entriesByKey.emplace(entry->m_pk, entry);
        }
        const auto settleBoard = [](Board* board) { board->m_saved = board->m_values; };
        const auto settleEntry = [](Entry* entry) {
            entry->m_saved = entry->m_values;
            if (entry->m_richText.loaded)
                entry->m_richText.saved = entry->m_richText.value;
            if (entry->m_attachments.loaded)
                entry->m_attachments.saved = entry->m_attachments.value;
        };
        std::for_each(m_insertedBoards.begin(), m_insertedBoards.end(), settleBoard);
        std::for_each(m_touchedBoards.begin(), m_touchedBoards.end(), settleBoard);
        std::for_each(m_insertedEntries.begin(), m_insertedEntries.end(), settleEntry);
        std::for_each(m_touchedEntries.begin(), m_touchedEntries.end(), settleEntry);
        for (Entry* entry : m_deletedEntries) {
            m_entriesByKey.erase(entry->m_pk);
            entry->m_context = nullptr;
        }
        for (Board* board : m_deletedBoards) {
            m_boardsByKey.erase(board->m_pk);
            board->m_context = nullptr;
        }
        m_insertedBoards.clear();
        m_insertedEntries.clear();
        m_deletedBoards.clear();
        m_deletedEntries.clear();
        m_cascadeDeletions.clear();
        m_touchedBoards.clear();
        m_touchedEntries.clear();

        Q_EMIT didSave();
        m_container->noteSaved(this);
    };
    if (m_container->deferSettlement(this, std::move(settle)))
        m_settlePending = true;
    return {};
}

Status ModelContext::loadLargeValues(const std::vector<Entry*>& entries) {
    std::unordered_map<qint64, Entry*> wantsText;
    std::unordered_map<qint64, Entry*> wantsFiles;
    for (Entry* entry : entries) {
        if (entry->m_context != this || entry->m_pk == 0)
            continue;
        if (!entry->m_richText.loaded)
            wantsText.emplace(entry->m_pk, entry);
        if (!entry->m_attachments.loaded)
            wantsFiles.emplace(entry->m_pk, entry);
    }
    const auto load = [this](const char* sql, std::unordered_map<qint64, Entry*>& wanted,
                             LazyBytes Entry::*member) -> Status {
        if (wanted.empty())
            return {};
        auto scan = m_container->database().prepare(sql);
        if (!scan)
            return scan.error();
        while (true) {
            auto row = scan->step();
            if (!row)
                return row.error();
            if (!*row)
                break;
            const auto it = wanted.find(scan->int64(0));
            if (it == wanted.end())
                continue;
            LazyBytes& bytes = it->second->*member;
            bytes.value = scan->blob(1);
            bytes.saved = bytes.value;
            bytes.loaded = true;
            wanted.erase(it);
        }
        for (auto& [key, entry] : wanted) // no row: the entry has none
            entry->*member = LazyBytes{true, std::nullopt, std::nullopt};
        return {};
    };
    VARNIK_TRY(load("SELECT pk, rich_text_data FROM entry WHERE rich_text_data IS NOT NULL", wantsText,
                    &Entry::m_richText));
    return load("SELECT entry_pk, data FROM entry_attachment", wantsFiles, &Entry::m_attachments);
}

Status ModelContext::refreshAllObjects() {
    if (hasChanges())
        return PersistenceError::invalidRecord;
    Database& db = m_container->database();
    const QByteArray boardSql = QByteArray("SELECT ") + boardColumns + " FROM board WHERE board.pk = ?";
    const QByteArray entrySql = QByteArray("SELECT ") + entryColumns + " FROM entry WHERE entry.pk = ?";
    std::vector<std::pair<qint64, Board*>> boards(m_boardsByKey.begin(), m_boardsByKey.end());
    for (auto [key, board] : boards) {
        auto stmt = db.prepare(boardSql.constData());
        if (!stmt)
            return stmt.error();
        stmt->bind(1, key);
        auto row = stmt->step();
        if (!row)
            return row.error();
        board->clearEntries();
        board->m_entriesLoaded = false;
        if (!*row) { // deleted by another writer: the record leaves this context
            m_boardsByKey.erase(key);
            board->m_context = nullptr;
            continue;
        }
        board->m_values = boardValuesFromRow(*stmt);
        board->m_saved = board->m_values;
        m_changedBoardIds.append(board->id());
    }
    std::vector<std::pair<qint64, Entry*>> entries(m_entriesByKey.begin(), m_entriesByKey.end());
    for (auto [key, entry] : entries) {
        auto stmt = db.prepare(entrySql.constData());
        if (!stmt)
            return stmt.error();
        stmt->bind(1, key);
        auto row = stmt->step();
        if (!row)
            return row.error();
        if (!*row) {
            m_entriesByKey.erase(key);
            entry->m_values.board = nullptr;
            entry->m_context = nullptr;
            continue;
        }
        Board* board = nullptr;
        if (auto boardKey = stmt->optionalInt64(13)) {
            auto found = boardForKey(*boardKey);
            if (!found)
                return found.error();
            board = *found;
        }
        entry->m_values = entryValuesFromRow(*stmt, board);
        entry->m_saved = entry->m_values;
        entry->m_richText = LazyBytes{false, std::nullopt, std::nullopt};
        entry->m_attachments = LazyBytes{false, std::nullopt, std::nullopt};
        m_changedEntryIds.append(entry->id());
    }
    m_touchedBoards.clear();
    m_touchedEntries.clear();
    scheduleChangeNotification();
    return {};
}

void ModelContext::discard(Entry* entry) {
    if (entry->m_values.board)
        entry->m_values.board->detachEntry(entry);
    entry->m_values.board = nullptr;
    entry->m_context = nullptr;
}

void ModelContext::discard(Board* board) {
    board->clearEntries();
    board->m_context = nullptr;
}

void ModelContext::rollback() {
    for (Entry* entry : m_insertedEntries) {
        m_changedEntryIds.append(entry->id());
        discard(entry);
    }
    for (Board* board : m_insertedBoards) {
        m_changedBoardIds.append(board->id());
        discard(board);
    }
    for (Entry* entry : m_deletedEntries)
        entry->m_deleted = false;
    for (Board* board : m_deletedBoards)
        board->m_deleted = false;
    for (Entry* entry : m_touchedEntries) {
        entry->m_values = *entry->m_saved;
        entry->m_richText.value = entry->m_richText.saved;
        entry->m_attachments.value = entry->m_attachments.saved;
        m_changedEntryIds.append(entry->id());
    }
    for (Board* board : m_touchedBoards) {
        board->m_values = *board->m_saved;
        m_changedBoardIds.append(board->id());
    }
    for (Entry* entry : m_deletedEntries)
        m_changedEntryIds.append(entry->id());
    for (Board* board : m_deletedBoards)
        m_changedBoardIds.append(board->id());
    m_insertedBoards.clear();
    m_insertedEntries.clear();
    m_deletedBoards.clear();
    m_deletedEntries.clear();
    m_cascadeDeletions.clear();
    m_touchedBoards.clear();
    m_touchedEntries.clear();
    // Relationships are rebuilt from the saved state on next use.
    for (auto& [key, board] : m_boardsByKey) {
        board->clearEntries();
        board->m_entriesLoaded = false;
    }
    scheduleChangeNotification();
}

std::vector<Board*> ModelContext::registeredBoards() const {
    std::vector<Board*> result;
    for (const auto& [key, board] : m_boardsByKey) {
        if (!board->m_deleted)
            result.push_back(board);
    }
    for (Board* board : m_insertedBoards)
        result.push_back(board);
    return result;
}

std::vector<Entry*> ModelContext::registeredEntries() const {
    std::vector<Entry*> result;
    for (const auto& [key, entry] : m_entriesByKey) {
        if (!entry->m_deleted)
            result.push_back(entry);
    }
    for (Entry* entry : m_insertedEntries)
        result.push_back(entry);
    return result;
}

} // namespace varnik
