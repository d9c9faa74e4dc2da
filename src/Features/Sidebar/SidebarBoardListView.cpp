/*
 * Turns clicks, keys, menu choices and drops on a list of boards into callbacks, and keeps for
 * itself only what is needed to draw and track them: the selected, focused and drop-target boards,
 * the drop marks and the slide of a reorder. This state is held by board id, not by row, so it
 * stays with its board when the order changes. The delegate reads it through lambdas at paint
 * time, so a change shows after a viewport update. During a drag trackDrag stores the marks for
 * the row under the pointer; dropEvent clears them and judges the row afresh.
 */
#include "Features/Sidebar/SidebarBoardListView.h"

#include "Features/Common/BoardSymbols.h"
#include "Features/Common/DragEdgeScrollBar.h"
#include "Features/Common/DragPicture.h"
#include "Features/Common/EntryDragPayload.h"
#include "Features/Common/FocuslessScrollBar.h"
#include "Features/Sidebar/BoardDragPayload.h"
#include "Features/Sidebar/SidebarBoardRowDelegate.h"
#include "Models/BoardIcon.h"
#include "Models/BoardIconColor.h"
#include "Shared/ListMotion.h"

#include <QActionGroup>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace varnik {

SidebarBoardListView::SidebarBoardListView(QWidget* parent)
    : QListView(parent) {
    setObjectName(QStringLiteral("sidebarBoards"));
    setModel(&m_model);
    m_delegate = new SidebarBoardRowDelegate(this);
    // The lambdas read the members at the moment of painting; the delegate holds no copy that
    // could go stale.
    m_delegate->isSelected = [this](const QUuid& id) { return m_selectedBoard == id; };
    m_delegate->isFocused = [this](const QUuid& id) { return m_focusedBoard == id; };
    m_delegate->indicators = [this](const QUuid& id) {
        return m_dropBoard == id ? m_drop : SidebarDropIndicators{};
    };
    m_delegate->rowOffset = [this](const QUuid& id) { return m_motion.offset(id); };
    setItemDelegate(m_delegate);
    m_motionClock = new QVariantAnimation(this);
    // The clock's value is the elapsed time in seconds, though its duration is in milliseconds:
    // with the default linear easing, 0.1 means that 100 ms have passed. The .0 in the divisor
    // keeps the fraction.
    m_motionClock->setStartValue(0.0);
    m_motionClock->setEndValue(SidebarReorderMotion::durationMilliseconds / 1000.0);
    m_motionClock->setDuration(SidebarReorderMotion::durationMilliseconds);
    connect(m_motionClock, &QVariantAnimation::valueChanged, this, [this](const QVariant& seconds) {
        m_motion.setElapsed(seconds.toDouble());
        viewport()->update();
    });
    // Qt emits this at the natural end alone, not when stop() cuts the run short, so
    // setAnimatesReorder ends the motion itself.
    connect(m_motionClock, &QVariantAnimation::finished, this, [this] {
        m_motion.stop();
        viewport()->update();
    });
    // Qt's own selection is off because the selected look comes from m_selectedBoard. The current
    // index still moves and tells the keys which row they act on.
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAcceptDrops(true);
    // The delegate draws the insertion line and the entry highlight, so Qt's indicator would be a
    // second one.
    setDropIndicatorShown(false);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A press on a row gives the list the keyboard (mousePressEvent); one on the scroll bar does not.
    FocuslessScrollBar::keepAway(*this);
    // A board or an entry dragged to an edge reaches the boards out of view.
    DragEdgeScrollBar::attach(*this, [](const QMimeData& mime) {
        const SidebarDragOffer offer = SidebarDragOffer::of(mime);
        return offer.board || offer.entry;
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt may measure one row and reuse the result. sizeHint() and the reorder slide also take row
    // 0's height for every row, so rows of differing heights would break more than this flag.
    setUniformItemSizes(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The size hint grows with the row count, and a layout asks for it again only after
    // updateGeometry().
    const auto remeasure = [this] { updateGeometry(); };
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, remeasure);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, remeasure);
    connect(&m_model, &QAbstractItemModel::modelReset, this, remeasure);
    // Transparent on the sidebar without a style sheet: a sheet's background would reach the scroll bar too.
    setAutoFillBackground(false);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        onSelect(index.data(SidebarBoardListModel::IdRole).toUuid());
    });
    // A scroll area reports this position in viewport coordinates, so it fits indexAt() as it is
    // and has to be mapped to the screen through the viewport, not through the list.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = indexAt(pos);
        if (!index.isValid())
            return;
        // Makes the row current, so that the move keys act on the same board once the menu is
        // closed.
        setCurrentIndex(index);
        QMenu* menu = makeMenu(index.row(), this);
        // popup() returns at once, so the menu must outlive this lambda; it deletes itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(viewport()->mapToGlobal(pos));
    });
}

QSize SidebarBoardListView::sizeHint() const {
    // Rows are all of one height.
    const int rows = m_model.rowCount();
    // Five rows of 37 without a frame give 185. An empty list is handled apart because
    // sizeHintForRow(0) answers -1 when there is no row 0, which is no height to add.
    return {QListView::sizeHint().width(), 2 * frameWidth() + (rows > 0 ? rows * sizeHintForRow(0) : 0)};
}

void SidebarBoardListView::setBoards(std::vector<SidebarBoardItem> boards) {
    // The ids are copied out before the model takes the new boards, since its old list is gone
    // afterwards and the slide needs both orders.
    std::vector<QUuid> before;
    for (const SidebarBoardItem& board : m_model.boards())
        before.push_back(board.id);
    m_model.setBoards(std::move(boards));
    std::vector<QUuid> after;
    for (const SidebarBoardItem& board : m_model.boards())
        after.push_back(board.id);
    // A board that left the list takes its focus with it; the current index moving on gives none.
    if (m_focusedBoard && std::find(after.begin(), after.end(), *m_focusedBoard) == after.end())
        setFocusedBoard(std::nullopt);
    if (!m_animatesReorder || ListMotion::isReduced() || before == after || before.empty() || !isVisible())
        return;
    // The ids alone are compared above, so an added or removed board counts as a change too, while
    // a first fill has no old places to slide from. The clock is stopped before it starts because
    // start() does nothing on a running animation: a second reorder during a slide would go on
    // with the first one's elapsed time.
    if (m_motion.start(before, after, double(sizeHintForRow(0)))) {
        m_motionClock->stop();
        m_motionClock->start();
    }
}

// Turning this off in mid-slide ends the clock and the motion together and repaints; otherwise the
// rows could stay drawn at the offsets of the last tick.
void SidebarBoardListView::setAnimatesReorder(bool animates) {
    m_animatesReorder = animates;
    if (!animates) {
        m_motionClock->stop();
        m_motion.stop();
        viewport()->update();
    }
}

void SidebarBoardListView::setSelectedBoard(const std::optional<QUuid>& id) {
    if (m_selectedBoard == id)
        return;
    m_selectedBoard = id;
    viewport()->update();
}

// Passing from one board to another installs the filter again. Qt keeps one entry per filter
// object and merely moves it to the front, so the single removal at the end is enough.
void SidebarBoardListView::setFocusedBoard(const std::optional<QUuid>& id) {
    if (m_focusedBoard == id)
        return;
    m_focusedBoard = id;
    // Only while a row holds the focus are the window's clicks watched, for one outside the row.
    if (id)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    viewport()->update();
}

// Sees the events of the whole application while a row has the focus. It does not consume the
// press, so one click both ends the row's focus and does its work on the control it hits.
bool SidebarBoardListView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && m_focusedBoard) {
        const auto* press = static_cast<const QMouseEvent*>(event);
        // Qt also delivers the press to the QWindow behind the widgets; the cast gives null for
        // it, and the press counts when it reaches the widget itself.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        const bool plain =
            press->button() == Qt::LeftButton && !press->modifiers().testFlag(Qt::ControlModifier);
        // A press on the list itself is the list's own (mousePressEvent).
        if (plain && widget && widget->window() == window() && widget != viewport() && widget != this)
            setFocusedBoard(std::nullopt);
    }
    return QListView::eventFilter(watched, event);
}

// The base runs first because it can make a row current when there is none. Focus by mouse is left
// to mousePressEvent, which knows the pressed row; the current index may still be an older one
// here.
void SidebarBoardListView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    // Reached with the keyboard: the current row takes the focus.
    if ((event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) &&
        currentIndex().isValid())
        setFocusedBoard(currentIndex().data(SidebarBoardListModel::IdRole).toUuid());
}

void SidebarBoardListView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    // Another control took the focus; a menu or another window only borrows it.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        setFocusedBoard(std::nullopt);
}

int SidebarBoardListView::moveKeyOffset(const QKeyEvent& event) {
    // Other flags are masked out because arrow keys can carry the keypad modifier on some
    // platforms, which would spoil the exact comparison. With Alt held as well, Ctrl+Shift+Up
    // gives 0.
    const Qt::KeyboardModifiers counted =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (counted != (Qt::ControlModifier | Qt::ShiftModifier))
        return 0;
    return event.key() == Qt::Key_Up ? -1 : event.key() == Qt::Key_Down ? 1 : 0;
}

// Builds the menu for the board in this row now. The actions capture the board's id, not the row,
// as the order may change while the menu is open. A row out of range gives an empty menu, not
// null, and the caller sees to the menu's lifetime.
QMenu* SidebarBoardListView::makeMenu(int row, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const std::vector<SidebarBoardItem>& boards = m_model.boards();
    if (row < 0 || row >= int(boards.size()))
        return menu;
    const SidebarBoardItem board = boards[std::size_t(row)];
    const QUuid id = board.id;

    // Each item beside its symbol, drawn in the menu's text colour (Delete in red).
    const QColor symbolColor = menu->palette().color(QPalette::WindowText);
    const auto symbol = [&symbolColor](const char* name) {
        return BoardSymbols::icon(QString::fromLatin1(name), symbolColor);
    };
    QMenu* icons = menu->addMenu(symbol("face.smiling"), tr("Change Icon"));
    // Sorted by title in the user's locale, on a copy that leaves the order of allBoardIcons()
    // alone. The callback gets the raw value, not the title.
    std::vector<BoardIcon> sorted(allBoardIcons().begin(), allBoardIcons().end());
    std::sort(sorted.begin(), sorted.end(),
              [](BoardIcon a, BoardIcon b) { return title(a).localeAwareCompare(title(b)) < 0; });
    for (const BoardIcon icon : sorted) {
        const QString raw = rawValue(icon);
        QAction* choice = icons->addAction(BoardSymbols::icon(raw, symbolColor), sidebarMenuText(title(icon)),
                                           this, [this, id, raw] { onSetIcon(id, raw); });
        choice->setIconVisibleInMenu(true);
    }
    icons->addSeparator();
    // No value means that the board has no icon of its own, so there is nothing to reset then.
    QAction* reset = icons->addAction(tr("Reset Icon"), this, [this, id] { onSetIcon(id, std::nullopt); });
    reset->setEnabled(board.icon.has_value());

    QMenu* colors = menu->addMenu(symbol("paintpalette"), tr("Icon Color"));
    // Exclusive, so the colours act as one choice together with Default. A stored colour that
    // matches no entry leaves every item unchecked, Default included.
    auto* group = new QActionGroup(colors);
    group->setExclusive(true);
    QAction* standard =
        colors->addAction(tr("Default"), this, [this, id] { onSetIconColor(id, std::nullopt); });
    standard->setCheckable(true);
    standard->setChecked(!board.iconColor.has_value());
    group->addAction(standard);
    for (const BoardIconColor color : allBoardIconColors()) {
        const QString raw = rawValue(color);
        QPixmap swatch(12, 12);
        swatch.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap goes into an icon, since a pixmap
            // must not be copied while it is being painted on.
            QPainter painter(&swatch);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(sidebarIconColor(raw).value_or(Qt::gray));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(swatch.rect());
        }
        QAction* choice = colors->addAction(QIcon(swatch), sidebarMenuText(title(color)), this,
                                            [this, id, raw] { onSetIconColor(id, raw); });
        choice->setCheckable(true);
        choice->setChecked(board.iconColor == raw);
        group->addAction(choice);
    }

    // The move is worked out again when the item is chosen, from the order at that time; the
    // enabled state below reflects the order when the menu was built.
    QAction* up = menu->addAction(symbol("arrow.up"), tr("Move Up"), this, [this, id] {
        if (const auto move = SidebarBoardListModel::moveFor(m_model.boards(), id, -1))
            onMove(move->first, move->second);
    });
    // The same keys as in moveKeyOffset, which serves them while the list has the focus; change
    // both together.
    up->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    up->setEnabled(SidebarBoardListModel::moveFor(boards, id, -1).has_value());
    QAction* down = menu->addAction(symbol("arrow.down"), tr("Move Down"), this, [this, id] {
        if (const auto move = SidebarBoardListModel::moveFor(m_model.boards(), id, 1))
            onMove(move->first, move->second);
    });
    down->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
    down->setEnabled(SidebarBoardListModel::moveFor(boards, id, 1).has_value());
    menu->addSeparator();
    menu->addAction(symbol("pencil"), tr("Rename"), this, [this, id] { onRename(id); });
    // A board that is not removable gets neither Archive nor Delete.
    if (board.isRemovable()) {
        menu->addSeparator();
        menu->addAction(symbol("archivebox"), tr("Archive"), this, [this, id] { onArchive(id); });
        QAction* remove = menu->addAction(BoardSymbols::icon(QStringLiteral("trash"), QColor(255, 59, 48)),
                                          tr("Delete"), this, [this, id] { onDelete(id); });
        remove->setObjectName(QStringLiteral("deleteBoard"));
    }
    return menu;
}

void SidebarBoardListView::keyPressEvent(QKeyEvent* event) {
    // Checked before the base class sees the key, which would take it as a plain cursor move. The
    // event is accepted even when the board is already at the end or no row is current, so the key
    // never falls through to another meaning.
    if (const int by = moveKeyOffset(*event); by != 0) {
        if (currentIndex().isValid()) {
            const QUuid id = currentIndex().data(SidebarBoardListModel::IdRole).toUuid();
            if (const auto move = SidebarBoardListModel::moveFor(m_model.boards(), id, by))
                onMove(move->first, move->second);
        }
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no current row the key goes on to the base class.
        if (currentIndex().isValid()) {
            onSelect(currentIndex().data(SidebarBoardListModel::IdRole).toUuid());
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        // Given up before clearFocus(), so the focusOutEvent that follows finds nothing left to
        // change.
        setFocusedBoard(std::nullopt);
        clearFocus();
        event->accept();
        return;
    default:
        break;
    }
    // Comparing the index before and after catches whatever key made the base move, typed search
    // letters as well as arrows. Down on the last row leaves the index as it was, and the focused
    // board too.
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    // The arrow keys move the focus from row to row.
    if (currentIndex() != before && currentIndex().isValid())
        setFocusedBoard(currentIndex().data(SidebarBoardListModel::IdRole).toUuid());
}

void SidebarBoardListView::mousePressEvent(QMouseEvent* event) {
    // Only a left press can become a drag; a press of another button discards an earlier position.
    m_pressPosition = event->button() == Qt::LeftButton ? std::optional(event->pos()) : std::nullopt;
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        // A row pressed takes the focus; a plain click on the list's empty space is one outside every row.
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid())
            setFocusedBoard(index.data(SidebarBoardListModel::IdRole).toUuid());
        else if (event->button() == Qt::LeftButton && !event->modifiers().testFlag(Qt::ControlModifier))
            setFocusedBoard(std::nullopt);
    }
    // The base still has to run: it makes the pressed row current and remembers it for the clicked
    // signal.
    QListView::mousePressEvent(event);
}

void SidebarBoardListView::mouseMoveEvent(QMouseEvent* event) {
    // The distance is the sum of both axes: with a start distance of 10, a move of 6 across and 4
    // down begins a drag, 6 and 3 does not yet.
    if (!m_pressPosition || !(event->buttons() & Qt::LeftButton) ||
        (event->pos() - *m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
        QListView::mouseMoveEvent(event);
        return;
    }
    // The row is the one first pressed, even if the pointer has reached its neighbour by now.
    // Resetting the position lets one press start at most one drag.
    const QModelIndex index = indexAt(*m_pressPosition);
    m_pressPosition.reset();
    if (!index.isValid())
        return;
    // Has to come before the preview is painted, or the delegate would draw the focus ring into
    // it.
    setFocusedBoard(std::nullopt);
    clearFocus();
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the data, hence release().
    drag->setMimeData(
        BoardDragPayload{index.data(SidebarBoardListModel::IdRole).toUuid()}.mimeData().release());
    // The preview: the row's name on one line, at most 220 wide.
    const QRect row = visualRect(index);
    // Sized in device pixels but painted in logical ones: a row of 300 by 37 on a screen of ratio
    // 2 gives a pixmap of 440 by 74, and the painter below still works in 220 by 37.
    QPixmap preview(QSize(std::min(row.width(), 220), row.height()) * devicePixelRatioF());
    preview.setDevicePixelRatio(devicePixelRatioF());
    preview.fill(Qt::transparent);
    {
        QPainter painter(&preview);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(0, 0, std::min(row.width(), 220), row.height());
        option.state &= ~QStyle::State_MouseOver;
        painter.fillRect(option.rect, palette().color(QPalette::Base));
        itemDelegate()->paint(&painter, option, index);
    }
    drag->setPixmap(DragPicture::shown(preview, palette().color(QPalette::Base)));
    drag->setHotSpot(QPoint(12, row.height() / 2));
    // Returns when the drag has ended, with events handled meanwhile. The model may have changed
    // by then, so neither the index nor the row's rectangle may be used after this call.
    drag->exec(Qt::MoveAction);
}

// Callers pass the row of an index they have found valid. The source board of an entry drag is
// asked of EntryDragPayload, not read from the mime data.
SidebarBoardDropDecision SidebarBoardListView::decisionFor(int row) const {
    const QModelIndex index = m_model.index(row);
    return SidebarBoardDropDecision{.boardID = index.data(SidebarBoardListModel::IdRole).toUuid(),
                                    .rowHeight = double(visualRect(index).height()),
                                    .sourceBoardID = EntryDragPayload::sourceBoardID()};
}

bool SidebarBoardListView::trackDrag(const QPoint& pos, const QMimeData& mime, Qt::MouseButtons buttons) {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        clearDropIndicators();
        return false;
    }
    const SidebarBoardDropDecision decision = decisionFor(index.row());
    const SidebarDragOffer offer = SidebarDragOffer::of(mime);
    if (!decision.validates(offer)) {
        clearDropIndicators();
        return false;
    }
    // Earlier indicators count only if they belong to this same board; on a new row the decision
    // starts from empty ones, so nothing carries over from the neighbour.
    const SidebarDropIndicators current = m_dropBoard == decision.boardID ? m_drop : SidebarDropIndicators{};
    // The pointer's height is given from the row's top: y 100 over a row that starts at 74 becomes
    // 26.
    m_drop = decision.indicators(offer, pos.y() - visualRect(index).top(), buttons.testFlag(Qt::LeftButton),
                                 current);
    m_dropBoard = decision.boardID;
    viewport()->update();
    return true;
}

void SidebarBoardListView::clearDropIndicators() {
    if (!m_dropBoard)
        return;
    m_dropBoard.reset();
    m_drop = {};
    viewport()->update();
}

void SidebarBoardListView::dragEnterEvent(QDragEnterEvent* event) {
    const SidebarDragOffer offer = SidebarDragOffer::of(*event->mimeData());
    if (!offer.board && !offer.entry) {
        event->ignore();
        return;
    }
    // Entered anywhere: rows below are judged as the pointer moves.
    event->acceptProposedAction();
    // The answer is not needed here; the call shows the indicators at once, and dragMoveEvent
    // accepts or refuses each position.
    trackDrag(event->position().toPoint(), *event->mimeData(), event->buttons());
}

void SidebarBoardListView::dragMoveEvent(QDragMoveEvent* event) {
    if (trackDrag(event->position().toPoint(), *event->mimeData(), event->buttons())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SidebarBoardListView::dragLeaveEvent(QDragLeaveEvent* event) {
    clearDropIndicators();
    QListView::dragLeaveEvent(event);
}

void SidebarBoardListView::dropEvent(QDropEvent* event) {
    // Cleared before anything else, so that no mark stays behind on the paths that ignore the
    // drop.
    clearDropIndicators();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const QMimeData& mime = *event->mimeData();
    const SidebarDragOffer offer = SidebarDragOffer::of(mime);
    if (!index.isValid() || !decisionFor(index.row()).validates(offer)) {
        event->ignore();
        return;
    }
    const SidebarBoardDropDecision decision = decisionFor(index.row());
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Board data is looked at first, so a drag that offers both kinds counts as a board.
    if (offer.board) {
        // A payload that cannot be read is a drop that does nothing.
        if (const auto payload = BoardDragPayload::decode(mime))
            onReorder(payload->boardID, decision.boardID,
                      decision.placementAt(pos.y() - visualRect(index).top()));
        return;
    }
    // The drop was accepted before the callback could judge it; a refusal is reported to the
    // drag's source by the ignore action instead.
    if (!onEntryDrop(mime.data(EntryDragPayload::mimeType()), decision.boardID))
        event->setDropAction(Qt::IgnoreAction);
}

} // namespace varnik
