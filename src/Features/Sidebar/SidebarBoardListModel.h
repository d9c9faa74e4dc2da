#pragma once

#include "Features/Sidebar/SidebarBoardItem.h"

#include "Features/Common/SnapshotListModel.h"

#include <optional>
#include <utility>
#include <vector>

namespace varnik {

// The active boards of the sidebar's list, in board order. New boards are compared by identifier with the
// rows shown and applied as row removals, moves, insertions and data changes, so a reorder moves rows
// instead of resetting the list.
class SidebarBoardListModel final : public SnapshotListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        IconRole,      // the symbol name to draw
        TintRole,      // QColor, invalid for the accent colour
        RemovableRole, // bool
    };

    explicit SidebarBoardListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setBoards(std::vector<SidebarBoardItem> boards);
    const std::vector<SidebarBoardItem>& boards() const { return m_rows; }
    std::optional<int> rowOf(const QUuid& id) const;

    // "Move Up" and "Move Down" of a row's menu: the source offset and the destination offset (counted
    // before the removal) for a step of `offset` (only its sign counts); none at either end or for a board
    // not in the list.
    static std::optional<std::pair<int, int>> moveFor(const std::vector<SidebarBoardItem>& boards,
                                                      const QUuid& id, int offset);

private:
    std::vector<SidebarBoardItem> m_rows;
};

} // namespace varnik
