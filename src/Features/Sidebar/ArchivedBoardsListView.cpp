/*
 * Shows a list of boards with only as many row widgets as the view needs. m_shown maps board
 * indexes to live rows and m_free holds hidden ones for reuse; layoutRows moves rows between them
 * after each change of boards, size, font or scroll position. As most boards may have no widget,
 * keyboard focus cannot rely on Qt's tab chain alone: focusNextPrevChild steps by board index, and
 * eventFilter corrects where focus lands on entering the list. Both go through focusBoard, which
 * scrolls the board into view and creates its row before focusing it.
 */
#include "Features/Sidebar/ArchivedBoardsListView.h"

#include "Features/Common/ElidedTextButton.h"
#include "Features/Common/FocuslessScrollBar.h"
#include "Features/Sidebar/ArchivedBoardRow.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace varnik {

ArchivedBoardsListView::ArchivedBoardsListView(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FocuslessScrollBar::keepAway(*this);
    // The rows sit on the pane's own background, as in a scroll area.
    viewport()->setBackgroundRole(QPalette::NoRole);
    measureRowHeight();
}

void ArchivedBoardsListView::measureRowHeight() {
    // Measured on a real row with sample content, then returned to the pool, where the first
    // layout can use it.
    ArchivedBoardRow* probe = takeRow();
    probe->bind(
        SidebarBoardItem{.name = QStringLiteral("X"), .iconSystemName = QStringLiteral("archivebox")});
    // At least 1, because layoutRows divides by this height.
    m_rowHeight = std::max(1, probe->sizeHint().height());
    release(probe);
}

void ArchivedBoardsListView::setBoards(const std::vector<SidebarBoardItem>& boards) {
    m_boards = boards;
    // Rows past the new end must go before layoutRows runs, since it keeps a row holding the focus
    // whatever its index and reads m_boards only for new rows. The others are bound again, as the
    // board at their index may have changed.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (it->first < m_boards.size()) {
            it->second->bind(m_boards[it->first]);
            ++it;
        } else {
            release(it->second);
            it = m_shown.erase(it);
        }
    }
    layoutRows();
}

void ArchivedBoardsListView::setOptionsSymbol(const QIcon& symbol) {
    // Kept as well as applied, so rows created later in takeRow get the same symbol.
    m_optionsSymbol = symbol;
    for (const auto& [index, row] : m_shown)
        row->setOptionsSymbol(symbol);
    for (ArchivedBoardRow* row : m_free)
        row->setOptionsSymbol(symbol);
}

ArchivedBoardRow* ArchivedBoardsListView::rowAt(std::size_t index) const {
    const auto found = m_shown.find(index);
    return found == m_shown.end() ? nullptr : found->second;
}

// Reuses a hidden row if there is one. Filters and connections are made once, at creation, and
// stay valid through reuse because the row sends the id of the board it is bound to. The caller
// must bind the row, which may still show an earlier board.
ArchivedBoardRow* ArchivedBoardsListView::takeRow() {
    if (!m_free.empty()) {
        ArchivedBoardRow* row = m_free.back();
        m_free.pop_back();
        return row;
    }
    auto* row = new ArchivedBoardRow(viewport());
    row->setOptionsSymbol(m_optionsSymbol);
    row->openButton()->installEventFilter(this);
    row->optionsButton()->installEventFilter(this);
    connect(row, &ArchivedBoardRow::openRequested, this, &ArchivedBoardsListView::openRequested);
    connect(row, &ArchivedBoardRow::restoreRequested, this, &ArchivedBoardsListView::restoreRequested);
    connect(row, &ArchivedBoardRow::deletionRequested, this, &ArchivedBoardsListView::deletionRequested);
    return row;
}

void ArchivedBoardsListView::release(ArchivedBoardRow* row) {
    row->hide();
    m_free.push_back(row);
}

void ArchivedBoardsListView::layoutRows() {
    const qint64 count = qint64(m_boards.size());
    const int page = viewport()->height();
    // The product is taken in 64 bits and cut to what a scroll bar can hold. With 20 boards of 40
    // pixels and a page of 300 the range is 800 - 300 = 500; a list shorter than the page gives 0.
    const qint64 range = std::clamp<qint64>(count * m_rowHeight - page, 0, std::numeric_limits<int>::max());
    verticalScrollBar()->setRange(0, int(range));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(m_rowHeight);

    // Read after setRange, which may lower the value and, through scrollContentsBy, run this
    // method once more within itself.
    const qint64 top = verticalScrollBar()->value();
    // One row either side of the view, so a row scrolled in by a step is already there.
    const qint64 first = std::max<qint64>(0, top / m_rowHeight - 1);
    // With top 100, page 300 and rows of 40, first is 2 - 1 = 1 and last is 10 + 1 = 11, if there
    // are that many boards. An empty list gives last = -1, so the loop below creates nothing.
    const qint64 last = std::min<qint64>(count - 1, (top + page) / m_rowHeight + 1);
    const QWidget* focus = QApplication::focusWidget();
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        const auto index = qint64(it->first);
        // The row holding the focus stays, out of view, so the focus never passes to another board.
        const bool holdsFocus = focus && it->second->isAncestorOf(focus);
        if ((index < first || index > last) && !holdsFocus) {
            release(it->second);
            it = m_shown.erase(it);
        } else {
            ++it;
        }
    }
    for (qint64 index = first; index <= last; ++index) {
        // Indexing adds an empty entry for a board without a row, which is filled at once; a row
        // already there keeps its binding.
        auto& row = m_shown[std::size_t(index)];
        if (!row) {
            row = takeRow();
            row->bind(m_boards[std::size_t(index)]);
        }
    }
    // Tab follows the boards' order, whichever rows were reused for them.
    QWidget* previous = this;
    // Relies on m_shown running in index order. A row's place is relative to the view: board 5
    // with rows of 40 and top 100 sits at 200 - 100 = 100.
    for (const auto& [index, row] : m_shown) {
        row->setGeometry(0, int(qint64(index) * m_rowHeight - top), viewport()->width(), m_rowHeight);
        row->show();
        setTabOrder(previous, row->openButton());
        setTabOrder(row->openButton(), row->optionsButton());
        previous = row->optionsButton();
    }
}

void ArchivedBoardsListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutRows();
}

void ArchivedBoardsListView::scrollContentsBy(int, int) {
    // The deltas are not needed, as layoutRows places rows from the scroll bar's value.
    layoutRows();
}

void ArchivedBoardsListView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measureRowHeight();
        layoutRows();
    }
}

std::optional<std::size_t> ArchivedBoardsListView::indexOf(const QWidget* widget) const {
    for (const auto& [index, row] : m_shown)
        if (widget && row->isAncestorOf(widget))
            return index;
    return std::nullopt;
}

// Scrolls no further than needed to show the whole row: with rows of 40 and a page of 300, board 9
// ends at 400, so a bar at 0 moves to 100.
void ArchivedBoardsListView::focusBoard(std::size_t index, bool options, Qt::FocusReason reason) {
    const qint64 top = qint64(index) * m_rowHeight;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(int(top));
    else if (top + m_rowHeight > bar->value() + viewport()->height())
        bar->setValue(int(top + m_rowHeight - viewport()->height()));
    // Called even when the bar did not move, so that the row exists before rowAt looks for it.
    layoutRows();
    if (ArchivedBoardRow* row = rowAt(index)) {
        // Tells eventFilter that this focus change comes from the list itself and needs no
        // correction.
        m_movingFocus = true;
        QWidget* button = options ? static_cast<QWidget*>(row->optionsButton()) : row->openButton();
        button->setFocus(reason);
        m_movingFocus = false;
    }
}

// Walks each board's open button and then its options button, forwards or backwards, by index and
// not by widget, so boards without a row are reached too. From the options of board 3, Tab goes to
// the open button of board 4.
bool ArchivedBoardsListView::focusNextPrevChild(bool next) {
    QWidget* focus = QApplication::focusWidget();
    const std::optional<std::size_t> index = indexOf(focus);
    if (!index)
        return QAbstractScrollArea::focusNextPrevChild(next);
    const bool onOptions = focus == rowAt(*index)->optionsButton();
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (next && !onOptions)
        focusBoard(*index, true, reason);
    else if (next && *index + 1 < m_boards.size())
        focusBoard(*index + 1, false, reason);
    else if (!next && onOptions)
        focusBoard(*index, false, reason);
    else if (!next && *index > 0)
        focusBoard(*index - 1, true, reason);
    else
        return QAbstractScrollArea::focusNextPrevChild(next); // out of the list, past its first or last board
    return true;
}

bool ArchivedBoardsListView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && !m_movingFocus && !m_boards.empty()) {
        // Tabbing in from outside the list lands on its first board, Shift+Tab on its last.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const std::optional<std::size_t> index = indexOf(qobject_cast<QWidget*>(watched));
        // Qt's tab chain leads to whichever rows exist, which in a scrolled list need not include
        // the first or last board. The move is queued so that the focus change being delivered
        // finishes first.
        if (reason == Qt::TabFocusReason && index != 0)
            QMetaObject::invokeMethod(
                this, [this] { focusBoard(0, false, Qt::TabFocusReason); }, Qt::QueuedConnection);
        else if (reason == Qt::BacktabFocusReason && index != m_boards.size() - 1)
            QMetaObject::invokeMethod(
                this, [this] { focusBoard(m_boards.size() - 1, true, Qt::BacktabFocusReason); },
                Qt::QueuedConnection);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace varnik
