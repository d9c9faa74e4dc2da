#pragma once

#include "Features/Board/BoardSnapshot.h"
#include "Features/Sidebar/SidebarSelection.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace varnik {

// The sidebar's rows: the active boards in board order (the Inbox first), then Upcoming, Completed and the
// archived boards. Board names are shown as the user typed them.
class SidebarModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, BoardIdRole };

    struct Row {
        SidebarSelection selection;
        QString title;
        bool operator==(const Row&) const = default;
    };

    explicit SidebarModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Rebuilds the rows from the active boards (resets only when they differ).
    void setBoards(const std::vector<BoardSnapshot>& activeBoards);
    std::optional<SidebarSelection> selectionAt(int row) const;
    int rowOf(const SidebarSelection& selection) const;

private:
    std::vector<Row> m_rows;
};

} // namespace varnik
