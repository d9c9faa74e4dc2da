#pragma once

#include "Features/Sidebar/SidebarBoardDropDecision.h"
#include "Features/Sidebar/SidebarBoardListModel.h"
#include "Features/Sidebar/SidebarReorderMotion.h"

#include <QListView>
#include <QPoint>
#include <QUuid>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace varnik {

class SidebarBoardRowDelegate;

// The sidebar's list of active boards. A click, Return or Space selects a row's board; Escape gives up the
// keyboard focus; Ctrl+Shift+Up/Down move the current row's board (keys window managers leave alone). Each
// row has the board's context menu, starts a board drag and takes dropped boards (before or after itself, by
// the half of the row) and dropped entries (onto its board). It changes nothing itself: every action goes to
// a callback.
class SidebarBoardListView final : public QListView {
    Q_OBJECT
public:
    explicit SidebarBoardListView(QWidget* parent = nullptr);

    SidebarBoardListModel& boardModel() { return m_model; }
    // Shows these boards; when their order changed, the rows slide to their new places (unless motion is
    // reduced). A change of a name, icon or colour alone moves nothing.
    void setBoards(std::vector<SidebarBoardItem> boards);
    // Whether order changes may be animated; never while the desktop asks for less motion.
    void setAnimatesReorder(bool animates);
    bool isAnimatingReorder() const { return m_motion.isMoving(); }
    void setSelectedBoard(const std::optional<QUuid>& id);
    // The board whose row holds the keyboard focus: given by a click or a secondary click on the row, or by
    // the keyboard; given up on Escape, when the row is dragged, on a plain click anywhere else in the
    // window, when the focus moves to another control and when the board leaves the list. Its row shows the
    // focus ring unless it is the selected one.
    std::optional<QUuid> focusedBoard() const { return m_focusedBoard; }

    std::function<void(const QUuid&)> onSelect = [](const QUuid&) {};
    std::function<void(const QUuid&)> onRename = [](const QUuid&) {};
    std::function<void(const QUuid&)> onDelete = [](const QUuid&) {};
    std::function<void(const QUuid&)> onArchive = [](const QUuid&) {};
    std::function<void(const QUuid&, const std::optional<QString>&)> onSetIcon = [](const auto&,
                                                                                    const auto&) {};
    std::function<void(const QUuid&, const std::optional<QString>&)> onSetIconColor = [](const auto&,
                                                                                         const auto&) {};
    // Source and destination offsets, the destination counted before the removal.
    std::function<void(int, int)> onMove = [](int, int) {};
    // The dragged board, the row's board and the side of the row.
    std::function<void(const QUuid&, const QUuid&, EntryPlacement)> onReorder = [](const auto&, const auto&,
                                                                                   EntryPlacement) {};
    // An entry drag's data and the row's board; answers the drop's result.
    std::function<bool(const QByteArray&, const QUuid&)> onEntryDrop = [](const auto&, const auto&) {
        return false;
    };

    // As tall as all rows; the column may give it less, and it scrolls.
    QSize sizeHint() const override;

    // The row's context menu (also used by tests).
    QMenu* makeMenu(int row, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // -1 or 1 for the keys that move the current board, else 0.
    static int moveKeyOffset(const QKeyEvent& event);
    SidebarBoardDropDecision decisionFor(int row) const;
    // Updates the indicators for a drag at `pos`; answers whether the row under it accepts the drag.
    bool trackDrag(const QPoint& pos, const QMimeData& mime, Qt::MouseButtons buttons);
    void clearDropIndicators();
    void setFocusedBoard(const std::optional<QUuid>& id);

    SidebarBoardListModel m_model;
    SidebarReorderMotion m_motion;
    QVariantAnimation* m_motionClock = nullptr;
    bool m_animatesReorder = true;
    SidebarBoardRowDelegate* m_delegate = nullptr;
    std::optional<QUuid> m_selectedBoard;
    std::optional<QUuid> m_focusedBoard;
    std::optional<QUuid> m_dropBoard;
    SidebarDropIndicators m_drop;
    std::optional<QPoint> m_pressPosition;
};

} // namespace varnik
