/*
 * Keeps the active entries of one board as a list of snapshots for views. Each save of the watched
 * context schedules a refresh, which reads the rows again and applies the differences, while a
 * change of board resets the whole list. Costly values are read per row on first request and
 * cached in m_heavy, which must match m_rows in length and order. The id index is rebuilt when
 * next needed after the rows change. Listeners hear of a changed id list once the rows are in
 * place.
 */
#include "Features/Board/BoardEntriesModel.h"

#include "Features/Common/BoardRecords.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryOrdering.h"
#include "Services/EntryService.h"

#include <algorithm>

namespace varnik {

BoardEntriesModel::BoardEntriesModel(ContextSource contextSource, const QUuid& boardID, QObject* parent)
    : SnapshotListModel(parent)
    , m_contextSource(std::move(contextSource))
    , m_boardID(boardID) {
    // Fills the rows and starts watching the context, so the model is usable as soon as it is
    // built.
    refreshNow();
}

void BoardEntriesModel::setBoardID(const QUuid& boardID) {
    if (boardID == m_boardID)
        return;
    m_boardID = boardID;
    QSet<QUuid> completed;
    // The new rows are read before the reset begins, so only the swap itself happens between
    // beginResetModel and endResetModel.
    std::vector<BoardEntrySnapshot> rows = readRows(m_contextSource ? m_contextSource() : nullptr, completed);
    // Must come before m_rows is replaced, because ids() builds its list from the current rows.
    const QList<QUuid> oldIds = ids();
    beginResetModel();
    m_rows = std::move(rows);
    m_indexed = false;
    m_heavy.assign(m_rows.size(), std::nullopt);
    m_completedIds = std::move(completed);
    endResetModel();
    // Sent after the reset has ended, so a listener that queries the model finds the new rows. Two
    // boards without active entries give equal lists and no signal.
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
    // A row whose content is already over the limits answers without loading its heavy values.
    case IsOversizedRole:
        return row.contentOverLimits || heavy(index.row()).formattedTextOverLimit;
    case HasFormattedTextRole:
        return heavy(index.row()).hasFormattedText;
    case AllowsAttachmentsRole:
        return heavy(index.row()).allowsAttachments;
    case AttachmentCountRole: {
        // An unknown count becomes an invalid QVariant, which a view can tell apart from a count
        // of zero.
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

// Returns a row's costly values, reading them from the stored entry the first time. The reference
// points into m_heavy, so it must not be kept across a change of rows.
const BoardEntrySnapshot::Heavy& BoardEntriesModel::heavy(int row) const {
    std::optional<BoardEntrySnapshot::Heavy>& cached = m_heavy.at(std::size_t(row));
    if (cached)
        return *cached;
    ModelContext* context = m_contextSource ? m_contextSource() : nullptr;
    Entry* entry = context ? BoardRecords::entry(*context, snapshot(row).id) : nullptr;
    if (!entry) {
        // Static, so the returned reference stays valid after the function ends.
        static const BoardEntrySnapshot::Heavy unknown;
        return unknown; // not cached: the entry may be readable after the next refresh
    }
    cached = BoardEntrySnapshot::heavyOf(*entry);
    return *cached;
}

std::optional<int> BoardEntriesModel::rowOf(const QUuid& id) const {
    reindex();
    const auto found = m_rowOf.constFind(id);
    return found == m_rowOf.cend() ? std::nullopt : std::optional<int>(*found);
}

// Rebuilds the id list and the row lookup together. It works from const readers and costs nothing
// until m_indexed is cleared.
void BoardEntriesModel::reindex() const {
    if (m_indexed)
        return;
    m_ids.clear();
    m_rowOf.clear();
    m_ids.reserve(qsizetype(m_rows.size()));
    m_rowOf.reserve(qsizetype(m_rows.size()));
    for (const BoardEntrySnapshot& row : m_rows) {
        // The size before the append is the row number: for rows A, B and C the lookup gets 0, 1
        // and 2.
        m_rowOf.insert(row.id, int(m_ids.size()));
        m_ids.append(row.id);
    }
    m_indexed = true;
}

QList<QUuid> BoardEntriesModel::ids() const {
    reindex();
    return m_ids;
}

void BoardEntriesModel::contextReplaced() {
    // The new context is watched at once, so a save made before the scheduled refresh runs is
    // noticed too.
    watch(m_contextSource ? m_contextSource() : nullptr);
    scheduleRefresh();
}

void BoardEntriesModel::refreshNow() {
    ModelContext* context = m_contextSource ? m_contextSource() : nullptr;
    // Catches a context that changed without a call to contextReplaced.
    if (context != m_watched)
        watch(context);
    QSet<QUuid> completed;
    std::vector<BoardEntrySnapshot> rows = readRows(context, completed);
    const QList<QUuid> oldIds = ids();
    // Set before the rows are applied, so the set is already current while the row changes are
    // announced.
    m_completedIds = std::move(completed);
    apply(std::move(rows));
    if (oldIds != ids())
        Q_EMIT activeEntriesChanged(oldIds, ids(), m_completedIds);
}

void BoardEntriesModel::watch(ModelContext* context) {
    // Drops the earlier connection first, so saves in a former context no longer cause refreshes.
    disconnect(m_saveConnection);
    m_watched = context;
    if (context)
        m_saveConnection =
            connect(context, &ModelContext::didSave, this, &BoardEntriesModel::scheduleRefresh);
}

void BoardEntriesModel::scheduleRefresh() {
    m_refreshLater.request();
}

// Fills completed from all stored entries of the board, while the returned rows cover only the
// active ones. Without a context or board both come out empty.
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

// Replaces the rows step by step, repeating each step on m_heavy so that cached values stay with
// their entries. Steps that shift rows also mark the index as stale; a changed row keeps its
// place, so the index stays valid.
void BoardEntriesModel::apply(std::vector<BoardEntrySnapshot> rows) {
    // The heavy values follow their rows; a changed row reads its own again.
    applyRows(m_rows, std::move(rows),
              {.removed =
                   [this](int first, int last) {
                       m_indexed = false;
                       // last is inclusive, hence the + 1: removing 1 to 2 erases both of those
                       // rows.
                       m_heavy.erase(m_heavy.begin() + first, m_heavy.begin() + last + 1);
                   },
               .moved =
                   [this](int from, int to) {
                       m_indexed = false;
                       // Works for moves towards the front, where to is not above from. With A, B,
                       // C and D, moving 3 to 1 gives A, D, B and C.
                       std::rotate(m_heavy.begin() + to, m_heavy.begin() + from, m_heavy.begin() + from + 1);
                   },
               .inserted =
                   [this](int at, int count) {
                       m_indexed = false;
                       // New rows start without cached values, which heavy reads when they are
                       // first asked for.
                       m_heavy.insert(m_heavy.begin() + at, count, std::nullopt);
                   },
               .changed = [this](int row) { m_heavy[std::size_t(row)].reset(); }});
}

} // namespace varnik
