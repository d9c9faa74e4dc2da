#pragma once

#include "Features/Common/BoardEntrySnapshot.h"
#include "Shared/OncePerTurn.h"

#include "Features/Common/SnapshotListModel.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace varnik {

class ModelContext;

// The active entries of one board (completed todos left out) in their stored order, as value snapshots.
//
// Wiring: `contextSource` answers the interface's current model context (the application's StoreHub);
// connect the hub's context-replaced signal to contextReplaced(). The model follows the context's
// did-save itself. Either one schedules a refresh for the next event-loop turn, so several saves in one
// turn refresh once and a refresh never runs inside the action that caused it. A refresh compares by
// identifier and reports row removals, moves, insertions and data changes, then activeEntriesChanged.
class BoardEntriesModel : public SnapshotListModel {
    Q_OBJECT
public:
    using ContextSource = std::function<ModelContext*()>;

    enum Role {
        IdRole = Qt::UserRole + 1,
        TypeRole,    // EntryType as int
        ContentRole, // the plain text (its preview when over the limits); also Qt::DisplayRole
        IsCompletedRole,
        HasScheduleRole,
        IsOversizedRole,       // heavy
        HasFormattedTextRole,  // heavy
        AllowsAttachmentsRole, // heavy
        AttachmentCountRole,   // heavy; invalid when the stored list cannot be read
        AttachmentNamesRole,   // heavy
    };

    BoardEntriesModel(ContextSource contextSource, const QUuid& boardID, QObject* parent = nullptr);

    const QUuid& boardID() const { return m_boardID; }
    // Shows another board: the rows are replaced at once (a model reset).
    void setBoardID(const QUuid& boardID);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const BoardEntrySnapshot& snapshot(int row) const { return m_rows.at(std::size_t(row)); }
    // The row's formatted-text and attachment values, read on first use and kept until the entry changes.
    const BoardEntrySnapshot::Heavy& heavy(int row) const;
    std::optional<int> rowOf(const QUuid& id) const;
    // Shared until the rows change: a copy costs nothing.
    QList<QUuid> ids() const;
    // The board's completed todos as of the last refresh.
    const QSet<QUuid>& completedIds() const { return m_completedIds; }

public Q_SLOTS:
    // The interface context was replaced: follow the new one and refresh on the next turn.
    void contextReplaced();
    // Brings the rows up to date now (first display, tests).
    void refreshNow();

Q_SIGNALS:
    // The identifiers of the active entries changed; the board's state is reconciled from this.
    void activeEntriesChanged(const QList<QUuid>& oldIds, const QList<QUuid>& newIds,
                              const QSet<QUuid>& completedIds);

private:
    void watch(ModelContext* context);
    void scheduleRefresh();
    std::vector<BoardEntrySnapshot> readRows(ModelContext* context, QSet<QUuid>& completed) const;
    void apply(std::vector<BoardEntrySnapshot> rows);

    ContextSource m_contextSource;
    QUuid m_boardID;
    QPointer<ModelContext> m_watched;
    QMetaObject::Connection m_saveConnection;
    OncePerTurn m_refreshLater{this, [this] { refreshNow(); }};
    // The rows' identifiers in order and each one's row, made again on first use after the rows changed.
    void reindex() const;

    std::vector<BoardEntrySnapshot> m_rows;
    mutable bool m_indexed = false;
    mutable QList<QUuid> m_ids;
    mutable QHash<QUuid, int> m_rowOf;
    mutable std::vector<std::optional<BoardEntrySnapshot::Heavy>> m_heavy; // parallel to m_rows
    QSet<QUuid> m_completedIds;
};

} // namespace varnik
