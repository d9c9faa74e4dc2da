#include "Features/Upcoming/TodoListScrollView.h"

#include "Features/Board/LeavingRowView.h"
#include "Features/Common/PressOnMenuBar.h"
#include "Features/Common/ScrollIntoView.h"
#include "Features/Common/SteadyScrollBar.h"
#include "Shared/ListMotion.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace varnik {

TodoListScrollView::TodoListScrollView(int rowSpacing, QWidget* parent)
    : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The rows wrap their text to the list's width: the list never scrolls sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SteadyScrollBar::keep(*this);
    m_content = new QWidget(this);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(rowSpacing);
    setWidget(m_content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar* bar = verticalScrollBar();
        if (value < bar->maximum() - bar->pageStep() || m_rows.size() < m_rowLimit)
            return;
        m_rowLimit += m_page;
        Q_EMIT moreRowsWanted();
    });
    // The person scrolled (the wheel, the scroll bar, a page key): the list no longer holds a row in view.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_followed.reset(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_followed)
            m_followLater.request();
    });
    // Clicks are watched before they are delivered, wherever in the window they land (the search field, the
    // filter bar, the header), and always go on to their target.
    qApp->installEventFilter(this);
}

bool TodoListScrollView::eventFilter(QObject* watched, QEvent* event) {
    // The rows moved under the row held in view: a row above it left or changed its height.
    if (m_followed && watched == m_content &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        m_followLater.request();
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() || !isVisible())
        return false;
    const auto* press = static_cast<const QMouseEvent*>(event);
    const auto* target = static_cast<QWidget*>(watched);
    if (press->button() != Qt::LeftButton || target->window() != window() || PressOnMenuBar::hits(target))
        return false;
    const QPoint at = press->globalPosition().toPoint();
    const bool inRow = std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const QPointer<QWidget>& row) {
        return row && row->isVisible() && row->rect().contains(row->mapFromGlobal(at));
    });
    if (!inRow)
        Q_EMIT clickedOutsideRows();
    return false;
}

void TodoListScrollView::setEntranceMotion(int durationMs, const QEasingCurve& curve, bool fadesWhenReduced) {
    m_entranceMs = durationMs;
    m_entranceCurve = curve;
    m_fadesWhenReduced = fadesWhenReduced;
}

bool TodoListScrollView::moves() const {
    return !ListMotion::isReduced() || m_fadesWhenReduced;
}

void TodoListScrollView::fadeIn(QWidget& widget) const {
    if (m_entranceMs <= 0 || !moves())
        return;
    auto* effect = new QGraphicsOpacityEffect(&widget);
    effect->setOpacity(0.0);
    widget.setGraphicsEffect(effect); // owned by the widget
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(m_entranceMs);
    animation->setEasingCurve(ListMotion::isReduced() ? QEasingCurve(QEasingCurve::Linear) : m_entranceCurve);
    animation->setEndValue(1.0);
    // Drawing through the effect costs on every paint: drop it once the row is fully shown, outside the
    // animation's own signal, since removing the effect deletes the animation.
    connect(animation, &QPropertyAnimation::finished, &widget, [target = QPointer<QWidget>(&widget)] {
        QMetaObject::invokeMethod(
            target,
            [target] {
                if (target)
                    target->setGraphicsEffect(nullptr);
            },
            Qt::QueuedConnection);
    });
    animation->start();
}

bool TodoListScrollView::hasRoom() const {
    if (m_rowsAdded >= m_rowLimit)
        return false;
    if (m_rowsAdded <= m_buildThrough)
        return true;
    // At least one new row per slice, so every slice moves on.
    if (!m_buildsInSlices || !m_hasShown || m_newRowsAdded == 0 ||
        m_passClock.elapsed() < (m_catchingUp ? catchUpSliceMs : sliceMs))
        return true;
    m_cutShort = true;
    return false;
}

void TodoListScrollView::setBuildsInSlices(bool slices) {
    m_buildsInSlices = slices;
    // Pages about a screen long: the rows further down are built as the list scrolls to them.
    m_page = slices ? slicedPage : rowPage;
    m_rowLimit = m_limitBefore = m_page;
}

void TodoListScrollView::begin() {
    // Each row shown lays out the whole list again, so a pass that adds hundreds of rows (a held key
    // reaching far down) would lay it out hundreds of times: the list is laid out once, when the pass ends.
    m_layout->setEnabled(false);
    m_passClock.start();
    m_newRowsAdded = 0;
    m_cutShort = false;
    m_titlesBefore.clear();
    for (const QPointer<QLabel>& header : std::as_const(m_headers))
        if (header)
            m_titlesBefore.insert(header->text());
    m_shownBefore = QSet<QUuid>(m_rows.keyBegin(), m_rows.keyEnd());
    m_rowsBefore = m_rows.size();
    m_catchingUp = m_followed && !m_rows.contains(*m_followed);
    // The layout keeps its items: a pass moves through them and changes only what differs, so rows and
    // titles that stay in their places keep their measured sizes.
    m_cursor = 0;
    m_headersBefore = std::exchange(m_headers, {});
    m_previous = std::exchange(m_rows, {});
    m_orderBefore = std::exchange(m_order, {});
    m_rowsAdded = 0;
}

void TodoListScrollView::place(QWidget& widget) {
    QLayoutItem* current = m_cursor < m_layout->count() ? m_layout->itemAt(m_cursor) : nullptr;
    if (!current || current->widget() != &widget) {
        if (m_layout->indexOf(&widget) >= 0)
            m_layout->removeWidget(&widget);
        m_layout->insertWidget(int(m_cursor), &widget);
    }
    ++m_cursor;
}

void TodoListScrollView::addHeader(const QString& title) {
    const bool first = m_headers.isEmpty();
    QLabel* header = nullptr;
    // The title shown at this place before stays.
    if (QLayoutItem* current = m_cursor < m_layout->count() ? m_layout->itemAt(m_cursor) : nullptr) {
        auto* label = qobject_cast<QLabel*>(current->widget());
        if (label && label->text() == title && m_headersBefore.contains(label) &&
            (label->contentsMargins().top() == 0) == first) {
            m_headersBefore.removeOne(label);
            header = label;
        }
    }
    if (!header) {
        header = new QLabel(title, m_content);
        header->setTextFormat(Qt::PlainText);
        QFont font = header->font();
        font.setPointSizeF(font.pointSizeF() * 1.1);
        font.setWeight(QFont::DemiBold);
        header->setFont(font);
        header->setContentsMargins(0, first ? 0 : 14, 0, 2);
        if (m_hasShown && !m_titlesBefore.contains(title))
            fadeIn(*header);
    }
    m_headers.append(header);
    place(*header);
}

QWidget* TodoListScrollView::takeRow(const QUuid& id) {
    return m_previous.take(id);
}

void TodoListScrollView::addRow(const QUuid& id, QWidget* row) {
    if (row->parentWidget() != m_content)
        row->setParent(m_content);
    place(*row);
    // A row lays itself out when shown, at the size it has then. A list not shown yet shows its new rows
    // with itself, at the width they get; in a shown list a new row first takes the list's width, as its
    // placeholder size would wrap its text into a column a few letters wide and measure it so.
    if (m_content->isVisible() || row->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        const int width = m_content->contentsRect().marginsRemoved(m_layout->contentsMargins()).width();
        if (!row->isVisible() && width > 0 && row->width() != width)
            row->resize(width, row->height());
        row->show();
    }
    m_rows.insert(id, row);
    m_order.append(id);
    // Below a full page, or below the rows of the slice before, a new row is a longer page being built, not
    // a todo that just arrived.
    const bool extendsPage = (m_rowsBefore >= m_limitBefore || m_continues) && m_rowsAdded >= m_rowsBefore;
    const bool isNew = !m_shownBefore.contains(id);
    if (m_hasShown && isNew && !extendsPage)
        fadeIn(*row);
    ++m_rowsAdded;
    m_newRowsAdded += isNew ? 1 : 0;
}

void TodoListScrollView::end() {
    m_layout->setEnabled(true);
    m_layout->activate();
    // What the pass did not place: the old stretch, rows and titles that went, rows leaving (placed again
    // below).
    while (m_layout->count() > m_cursor)
        delete m_layout->takeAt(int(m_cursor)); // the layout item only
    for (const QPointer<QLabel>& header : std::as_const(m_headersBefore))
        if (header)
            header->deleteLater();
    m_headersBefore.clear();
    m_layout->addStretch(1);
    const bool sliced = m_cutShort;
    m_buildThrough = -1;
    m_hasShown = m_hasShown || m_rowsAdded > 0;
    m_limitBefore = m_rowLimit;
    // In display order, so rows that leave together keep their order while they go. Only the rows in view
    // are seen to go: a picture of each of the others would cost and show nothing.
    const QRect inView(QPoint(0, verticalScrollBar()->value()), viewport()->size());
    for (const QUuid& id : std::as_const(m_orderBefore)) {
        QWidget* gone = m_previous.value(id);
        if (gone && gone->isVisible() && isVisible() && moves() && gone->geometry().intersects(inView))
            leave(id, *gone);
    }
    for (const QPointer<QWidget>& gone : std::as_const(m_previous))
        if (gone)
            gone->deleteLater();
    m_previous.clear();
    placeLeaving();
    // The page goes on filling once the turn's input and painting are done.
    m_continues = sliced;
    if (sliced && !m_sliceQueued) {
        m_sliceQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_sliceQueued = false;
            if (m_continues)
                Q_EMIT moreRowsWanted();
        });
    }
}

void TodoListScrollView::leave(const QUuid& id, QWidget& gone) {
    // Below the nearest row before it that stays, or that is leaving itself.
    std::optional<QUuid> anchor;
    for (qsizetype i = m_orderBefore.indexOf(id) - 1; i >= 0 && !anchor; --i) {
        if (m_rows.contains(m_orderBefore.at(i)))
            anchor = m_orderBefore.at(i);
    }
    auto* view = new LeavingRowView(gone, m_content);
    view->setFixedHeight(gone.height());
    view->onStep = [view = QPointer<LeavingRowView>(view)] {
        if (view && !view->isFinished())
            view->setFixedHeight(view->occupiedHeight());
    };
    m_leaving.append({view, anchor});
    view->start();
}

void TodoListScrollView::placeLeaving() {
    m_leaving.removeIf([](const Leaving& leaving) { return !leaving.view || leaving.view->isFinished(); });
    for (const Leaving& leaving : std::as_const(m_leaving)) {
        m_layout->removeWidget(leaving.view);
        const QWidget* anchor = leaving.anchor ? m_rows.value(*leaving.anchor).data() : nullptr;
        // Without a row to follow: at the top, below the first section's title.
        int index = anchor ? m_layout->indexOf(anchor) + 1 : (m_headers.isEmpty() ? 0 : 1);
        // After the rows already leaving from the same place.
        while (index < m_layout->count() && m_layout->itemAt(index)->widget() &&
               qobject_cast<LeavingRowView*>(m_layout->itemAt(index)->widget()))
            ++index;
        m_layout->insertWidget(index, leaving.view);
    }
}

void TodoListScrollView::giveKeysToPane(const QUuid& id, QWidget& pane) const {
    const QWidget* focused = QApplication::focusWidget();
    const QWidget* shown = row(id);
    if (focused && shown && shown->isAncestorOf(focused))
        return;
    pane.setFocus(Qt::MouseFocusReason);
}

void TodoListScrollView::paintSelection(QWidget& row) {
    QPainter painter(&row);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = row.palette().color(QPalette::Highlight);
    fill.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(row.rect()), 6, 6);
}

void TodoListScrollView::extendToInclude(qsizetype index) {
    if (index < 0)
        return;
    if (index >= m_rowLimit)
        m_rowLimit = (index / m_page + 1) * m_page;
    m_buildThrough = std::max(m_buildThrough, index);
}

void TodoListScrollView::reveal(const QUuid& id, int margin) {
    // Asked again for the row already held (a pass over a changed list): it stays where it is shown.
    if (m_followed == id && m_followedMargin == margin && m_followedPlace) {
        keepFollowedInPlace();
        return;
    }
    m_followed = id;
    m_followedMargin = margin;
    m_followedPlace.reset();
    scrollToShow(id, margin);
}

void TodoListScrollView::keepFollowedInPlace() {
    if (!m_followed)
        return;
    const QWidget* shown = row(*m_followed);
    if (!m_followedPlace || !shown) {
        scrollToShow(*m_followed, m_followedMargin);
        return;
    }
    m_content->layout()->activate();
    const int top = shown->mapTo(m_content, QPoint()).y();
    const bool grewAndFits =
        shown->height() > m_followedPlace->height && shown->height() <= viewport()->height();
    if (grewAndFits) {
        scrollToShow(*m_followed, m_followedMargin);
        return;
    }
    // The place is kept as it was shown, also where the list is too short for it for now (the row shrank
    // for a moment): once the list is long again, the row is back where it was.
    verticalScrollBar()->setValue(top - m_followedPlace->offset);
}

void TodoListScrollView::scrollToShow(const QUuid& id, int margin) {
    // Rows changed in this turn are measured now: their geometry would otherwise be the one they had
    // before the change (an editor's for a row that just stopped editing) until the layout's next turn.
    m_content->layout()->activate();
    const QWidget* shown = row(id);
    if (!shown) {
        // Not built yet while the page is still filling a slice at a time: shown once it is built.
        if (!m_continues)
            m_followed.reset(); // the row went
        return;
    }
    // The margin gives way to the row: a row that fits is shown whole, with what room is left around it.
    const int page = viewport()->height();
    const int room = std::clamp(std::min(margin, (page - shown->height()) / 2), 0, std::max(0, margin));
    const int top = shown->mapTo(m_content, QPoint()).y() - room;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(ScrollIntoView::value(bar->value(), page, top, shown->height() + 2 * room));
    m_followedPlace = FollowedPlace{.offset = top + room - bar->value(), .height = shown->height()};
}

} // namespace varnik
