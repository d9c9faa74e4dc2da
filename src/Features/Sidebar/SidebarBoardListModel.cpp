#include "Features/Sidebar/SidebarBoardListModel.h"

#include <QSet>

#include <algorithm>

namespace varnik {

SidebarBoardListModel::SidebarBoardListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int SidebarBoardListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarBoardListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SidebarBoardItem& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.name;
    case IdRole:
        return row.id;
    case IconRole:
        return row.iconSystemName;
    case TintRole:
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
    const int destination = offset > 0 ? index + 2 : index - 1;
    if (destination < 0 || destination > int(boards.size()))
        return std::nullopt;
    return std::pair{index, destination};
}

void SidebarBoardListModel::setBoards(std::vector<SidebarBoardItem> rows) {
    QSet<QUuid> wanted;
    for (const SidebarBoardItem& row : rows)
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
        endRemoveRows();
    }

    // Moves and insertions, front to back: position i takes the row it should hold.
    QSet<QUuid> present;
    for (const SidebarBoardItem& row : m_rows)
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
            endMoveRows();
            continue;
        }
        std::size_t end = i + 1;
        while (end < rows.size() && !present.contains(rows[end].id))
            ++end;
        beginInsertRows({}, int(i), int(end - 1));
        m_rows.insert(m_rows.begin() + qsizetype(i), rows.begin() + qsizetype(i),
                      rows.begin() + qsizetype(end));
        endInsertRows();
        i = end - 1;
    }

    // Values of rows that stayed.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (m_rows[i] == rows[i])
            continue;
        m_rows[i] = std::move(rows[i]);
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
}

} // namespace varnik
