#pragma once

#include "Features/Sidebar/SidebarBoardItem.h"

#include <QAbstractScrollArea>
#include <QIcon>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace varnik {

class ArchivedBoardRow;

// The archived boards, one row each, at any count: rows are of one height, so a board's place is its index
// times that height, and only the rows in view (and one either side) exist as widgets; they are reused as the
// list scrolls or resizes. Tab and Shift+Tab go through every board's two buttons in order, scrolling as
// they go, and enter the list at its first board (Tab) or its last (Shift+Tab).
class ArchivedBoardsListView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ArchivedBoardsListView(QWidget* parent = nullptr);

    void setBoards(const std::vector<SidebarBoardItem>& boards);
    const std::vector<SidebarBoardItem>& boards() const { return m_boards; }
    void setOptionsSymbol(const QIcon& symbol);
    int rowHeight() const { return m_rowHeight; }
    // The row showing the board at `index`, when it exists.
    ArchivedBoardRow* rowAt(std::size_t index) const;

Q_SIGNALS:
    void openRequested(const QUuid& boardID);
    void restoreRequested(const QUuid& boardID);
    void deletionRequested(const QUuid& boardID);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutRows();
    ArchivedBoardRow* takeRow();
    void release(ArchivedBoardRow* row);
    std::optional<std::size_t> indexOf(const QWidget* widget) const;
    // Brings the board at `index` fully into view and gives one of its buttons the focus.
    void focusBoard(std::size_t index, bool options, Qt::FocusReason reason);

    std::vector<SidebarBoardItem> m_boards;
    std::map<std::size_t, ArchivedBoardRow*> m_shown;
    std::vector<ArchivedBoardRow*> m_free;
    QIcon m_optionsSymbol;
    void measureRowHeight();

    int m_rowHeight = 0;
    bool m_movingFocus = false;
};

} // namespace varnik
