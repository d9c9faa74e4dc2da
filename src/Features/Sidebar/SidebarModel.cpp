/*
 * Presents the given boards and three fixed rows after them as one flat list. setBoards builds a
 * complete new list and swaps it in, and the lookups by index, row and selection all read that
 * list.
 */
#include "Features/Sidebar/SidebarModel.h"

#include "Shared/Translate.h"

namespace varnik {

SidebarModel::SidebarModel(QObject* parent)
    : QAbstractListModel(parent) {
    // Gives the model its three fixed rows before any boards arrive.
    setBoards({});
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows in a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row.title;
    case KindRole:
        return int(row.selection.kind);
    case BoardIdRole:
        return row.selection.boardID;
    default:
        return {};
    }
}

void SidebarModel::setBoards(const std::vector<BoardSnapshot>& activeBoards) {
    std::vector<Row> rows;
    rows.reserve(activeBoards.size() + 3);
    for (const BoardSnapshot& board : activeBoards)
        rows.push_back({SidebarSelection::board(board.id), board.name});
    rows.push_back({SidebarSelection::upcoming(), tr("Upcoming")});
    rows.push_back({SidebarSelection::completed(), tr("Completed")});
    rows.push_back({SidebarSelection::archived(), tr("Archived Boards")});
    // A reset makes attached views drop their current item and selection, so an unchanged list
    // must not cause one.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

std::optional<SidebarSelection> SidebarModel::selectionAt(int row) const {
    if (row < 0 || row >= int(m_rows.size()))
        return std::nullopt;
    return m_rows[size_t(row)].selection;
}

int SidebarModel::rowOf(const SidebarSelection& selection) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].selection == selection)
            return int(i);
    }
    // Reached for selections without a row, such as a board that is not active.
    return -1;
}

} // namespace varnik
