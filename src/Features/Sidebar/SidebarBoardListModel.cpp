/*
 * Serves the sidebar's board items to a view as a flat list and works out single-step moves within
 * a board order. Reads go straight to m_rows, while setBoards passes the new rows to the base
 * class's applyRows, which brings m_rows up to date.
 */
#include "Features/Sidebar/SidebarBoardListModel.h"

#include "Shared/DisplayText.h"

#include <QSet>

#include <algorithm>

namespace varnik {

SidebarBoardListModel::SidebarBoardListModel(QObject* parent)
    : SnapshotListModel(parent) {}

int SidebarBoardListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarBoardListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SidebarBoardItem& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return DisplayText::bounded(row.name);
    case IdRole:
        return row.id;
    case IconRole:
        return row.iconSystemName;
    case TintRole:
        // An invalid QVariant stands for no tint and leaves the choice of colour to whoever draws
        // the row.
        return row.tint() ? QVariant(*row.tint()) : QVariant();
    case RemovableRole:
        return row.isRemovable();
    default:
        return {};
    }
}

std::optional<int> SidebarBoardListModel::rowOf(const QUuid& id) const {
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [&](const SidebarBoardItem& row) { return row.id == id; });
    return found == m_rows.end() ? std::nullopt : std::optional<int>(int(found - m_rows.begin()));
}

std::optional<std::pair<int, int>> SidebarBoardListModel::moveFor(const std::vector<SidebarBoardItem>& boards,
                                                                  const QUuid& id, int offset) {
    const auto found =
        std::find_if(boards.begin(), boards.end(), [&](const SidebarBoardItem& row) { return row.id == id; });
    if (found == boards.end())
        return std::nullopt;
    const int index = int(found - boards.begin());
    // The destination is a gap counted with the row still in place, so moving down means passing
    // the next row: of three boards, index 0 goes to 2 and index 1 to 3, the end. Index 2 would
    // give 4 and is refused, as is index 0 moving up with -1. An offset of 0 counts as up.
    const int destination = offset > 0 ? index + 2 : index - 1;
    if (destination < 0 || destination > int(boards.size()))
        return std::nullopt;
    return std::pair{index, destination};
}

void SidebarBoardListModel::setBoards(std::vector<SidebarBoardItem> rows) {
    applyRows(m_rows, std::move(rows));
}

} // namespace varnik
