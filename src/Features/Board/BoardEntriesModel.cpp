#include "Features/Board/BoardEntriesModel.h"

#include "Features/Board/BoardRecords.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryOrdering.h"
#include "Services/EntryService.h"

#include <algorithm>

namespace varnik {

BoardEntriesModel::BoardEntriesModel(ContextSource contextSource, const QUuid& boardID, QObject* parent)
    : QAbstractListModel(parent)
    , m_contextSource(std::move(contextSource))
    , m_boardID(boardID) {
    refreshNow();
}

void BoardEntriesModel::setBoardID(const QUuid& boardID) {
    if (boardID == m_boardID)
        return;
    m_boardID = boardID;
    QSet<QUuid> completed;
    std::vector<BoardEntrySnapshot> rows = readRows(m_contextSource ? m_contextSource() : nullptr, completed);
    const QList<QUuid> oldIds = ids();
    beginResetModel();
    m_rows = std::move(rows);
    m_heavy.assign(m_rows.size(), std::nullopt);
    m_completedIds = std::move(completed);
    endResetModel();
    if (oldIds != ids())
        Q_EMIT activeEntriesChanged(oldIds, ids(), m_completedIds);
}

int BoardEntriesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BoardEntriesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BoardEntrySnapshot& row = snapshot(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case TypeRole:
        return int(row.type);
    case Qt::DisplayRole:
    case ContentRole:
        return row.content;
    case IsCompletedRole:
        return row.isCompleted;
    case HasScheduleRole:
        return !row.schedule.isEmpty();
    case IsOversizedRole:
        return row.contentOverLimits || heavy(index.row()).formattedTextOverLimit;
    case HasFormattedTextRole:
        return heavy(index.row()).hasFormattedText;
    case AllowsAttachmentsRole:
        return heavy(index.row()).allowsAttachments;
    case AttachmentCountRole: {
        const auto count = heavy(index.row()).attachmentCount;
        return count ? QVariant(*count) : QVariant();
    }
    case AttachmentNamesRole:
        return heavy(index.row()).attachmentNames;
    default:
        return {};
    }
}

QHash<int, QByteArray> BoardEntriesModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{IdRole, "entryID"},
                  {TypeRole, "type"},
                  {ContentRole, "content"},
                  {IsCompletedRole, "isCompleted"},
                  {HasScheduleRole, "hasSchedule"},
                  {IsOversizedRole, "isOversized"},
                  {HasFormattedTextRole, "hasFormattedText"},
                  {AllowsAttachmentsRole, "allowsAttachments"},
                  {AttachmentCountRole, "attachmentCount"},
                  {AttachmentNamesRole, "attachmentNames"}});
    return names;
}

const BoardEntrySnapshot::Heavy& BoardEntriesModel::heavy(int row) const {
    std::optional<BoardEntrySnapshot::Heavy>& cached = m_heavy.at(std::size_t(row));
    if (cached)
        return *cached;
    ModelContext* context = m_contextSource ? m_contextSource() : nullptr;
    Entry* entry = context ? BoardRecords::entry(*context, snapshot(row).id) : nullptr;
    if (!entry) {
        static const BoardEntrySnapshot::Heavy unknown;
        return unknown; // not cached: the entry may be readable after the next refresh
    }
    cached = BoardEntrySnapshot::heavyOf(*entry);
    return *cached;
}

std::optional<int> BoardEntriesModel::rowOf(const QUuid& id) const {
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [&](const auto& row) { return row.id == id; });
    return found == m_rows.end() ? std::nullopt : std::optional<int>(int(found - m_rows.begin()));
}

QList<QUuid> BoardEntriesModel::ids() const {
    QList<QUuid> result;
    result.reserve(qsizetype(m_rows.size()));
    for (const BoardEntrySnapshot& row : m_rows)
        result.append(row.id);
    return result;
}

void BoardEntriesModel::contextReplaced() {
    watch(m_contextSource ? m_contextSource() : nullptr);
    scheduleRefresh();
}

void BoardEntriesModel::refreshNow() {
    ModelContext* context = m_contextSource ? m_contextSource() : nullptr;
    if (context != m_watched)
        watch(context);
    QSet<QUuid> completed;
    std::vector<BoardEntrySnapshot> rows = readRows(context, completed);
    const QList<QUuid> oldIds = ids();
    m_completedIds = std::move(completed);
    apply(std::move(rows));
    if (oldIds != ids())
        Q_EMIT activeEntriesChanged(oldIds, ids(), m_completedIds);
}

void BoardEntriesModel::watch(ModelContext* context) {
    disconnect(m_saveConnection);
    m_watched = context;
    if (context)
        m_saveConnection =
            connect(context, &ModelContext::didSave, this, &BoardEntriesModel::scheduleRefresh);
}

void BoardEntriesModel::scheduleRefresh() {
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshPending = false;
            refreshNow();
        },
        Qt::QueuedConnection);
}

std::vector<BoardEntrySnapshot> BoardEntriesModel::readRows(ModelContext* context,
                                                            QSet<QUuid>& completed) const {
    std::vector<BoardEntrySnapshot> rows;
    Board* board = context ? BoardRecords::board(*context, m_boardID) : nullptr;
    if (!board)
        return rows;
    const std::vector<Entry*>& entries = board->storedEntries();
    for (const Entry* entry : entries) {
        if (isCompletedTodo(*entry))
            completed.insert(entry->id());
    }
    const std::vector<Entry*> active = EntryService::activeEntries(entries, m_boardID);
    rows.reserve(active.size());
    for (const Entry* entry : active)
        rows.push_back(BoardEntrySnapshot::of(*entry));
    return rows;
}

void BoardEntriesModel::apply(std::vector<BoardEntrySnapshot> rows) {
    QSet<QUuid> wanted;
    wanted.reserve(qsizetype(rows.size()));
    for (const BoardEntrySnapshot& row : rows)
        wanted.insert(row.id);

    // Removals, last first, in contiguous runs.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (wanted.contains(m_rows[std::size_t(i)].id))
            continue;
        const int last = i;
        while (i > 0 && !wanted.contains(m_rows[std::size_t(i - 1)].id))
            --i;
        beginRemoveRows({}, i, last);
        m_rows.erase(m_rows.begin() + i, m_rows.begin() + last + 1);
        m_heavy.erase(m_heavy.begin() + i, m_heavy.begin() + last + 1);
        endRemoveRows();
    }

    // Moves and insertions, front to back: position i takes the row it should hold.
    QSet<QUuid> present;
    for (const BoardEntrySnapshot& row : m_rows)
        present.insert(row.id);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i < m_rows.size() && m_rows[i].id == rows[i].id)
            continue;
        if (present.contains(rows[i].id)) {
            const auto from = std::find_if(m_rows.begin() + qsizetype(i), m_rows.end(),
                                           [&](const auto& row) { return row.id == rows[i].id; });
            const int j = int(from - m_rows.begin());
            beginMoveRows({}, j, j, {}, int(i));
            std::rotate(m_rows.begin() + qsizetype(i), from, from + 1);
            std::rotate(m_heavy.begin() + qsizetype(i), m_heavy.begin() + j, m_heavy.begin() + j + 1);
            endMoveRows();
            continue;
        }
        std::size_t end = i + 1;
        while (end < rows.size() && !present.contains(rows[end].id))
            ++end;
        beginInsertRows({}, int(i), int(end - 1));
        m_rows.insert(m_rows.begin() + qsizetype(i), rows.begin() + qsizetype(i),
                      rows.begin() + qsizetype(end));
        m_heavy.insert(m_heavy.begin() + qsizetype(i), end - i, std::nullopt);
        endInsertRows();
        i = end - 1;
    }

    // Values of rows that stayed.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (m_rows[i] == rows[i])
            continue;
        m_rows[i] = std::move(rows[i]);
        m_heavy[i].reset();
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
}

} // namespace varnik
