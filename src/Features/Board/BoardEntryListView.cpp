#include "Features/Board/BoardEntryListView.h"

#include "Features/Board/LeavingRowView.h"
#include "Features/Common/ListGeometry.h"
#include "Features/Common/ScrollIntoView.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace varnik {

namespace {

constexpr int estimatedRowHeight = 30;
// Rows are built this far beyond the visible part, so scrolling shows them ready.
constexpr int buildMargin = 400;
// Rows kept aside for reuse: about what two pages with their margins need.
constexpr qsizetype spareLimit = 60;

} // namespace

BoardEntryListView::BoardEntryListView(QScrollArea& scrollArea, QWidget* parent)
    : QWidget(parent)
    , m_scrollArea(scrollArea)
    , m_geometry(0, estimatedRowHeight) {
    m_geometry.reset({0});
    setObjectName(QStringLiteral("boardEntries"));
    // Clicks never give the list focus (a click on blank space takes it away); keys and Tab do.
    setFocusPolicy(Qt::TabFocus);
    // It paints nothing of its own: a change of its height (rows measured, added or removed) repaints
    // only what it uncovers, not every row in view.
    setAttribute(Qt::WA_StaticContents);
    setAccessibleName(tr("Board entries"));
    connect(m_scrollArea.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Scrolled: the rows near the view are wanted now, painted or not.
        m_firstFramePending = false;
        scheduleLayout();
    });
    // The person scrolled (the wheel, the scroll bar, a page key): what was being kept in view is theirs to
    // place now.
    connect(m_scrollArea.verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        m_revealing.reset();
        m_following.reset();
    });
}

const QUuid& BoardEntryListView::composerKey() {
    static const QUuid key(QStringLiteral("{00000000-0000-0000-0000-00000000C0DE}"));
    return key;
}

void BoardEntryListView::setSlots(const QList<Slot>& slots) {
    if (slots == m_slots) {
        layoutNow();
        return;
    }
    QSet<QUuid> keys;
    for (const Slot& slot : slots)
        keys.insert(slot.key);
    // In list order, so rows that leave together keep their order while they go.
    for (const Slot& slot : std::as_const(m_slots)) {
        QWidget* gone = keys.contains(slot.key) ? nullptr : m_widgets.value(slot.key).data();
        if (gone && gone->isVisible() && leavesWithTransition(slot.key))
            leave(slot.key, *gone, keys);
    }
    for (auto it = m_widgets.begin(); it != m_widgets.end();) {
        if (!keys.contains(it.key())) {
            if (QWidget* gone = it.value()) {
                gone->hide();
                gone->deleteLater();
            }
            m_heights.remove(it.key());
            it = m_widgets.erase(it);
        } else {
            ++it;
        }
    }
    m_slots = slots;
    m_index.clear();
    m_index.reserve(m_slots.size());
    for (qsizetype i = 0; i < m_slots.size(); ++i)
        m_index.insert(m_slots.at(i).key, i);
    updateLeavingHeights();
    QList<int> heights;
    heights.reserve(m_slots.size() + 1);
    heights.append(m_leavingBelow.value(QUuid()));
    for (const Slot& slot : std::as_const(m_slots))
        heights.append(slotHeight(slot.key) + m_leavingBelow.value(slot.key));
    m_geometry.reset(heights);
    layoutNow();
}

qsizetype BoardEntryListView::rowOf(const QUuid& key) const {
    if (key.isNull())
        return 0;
    const qsizetype index = m_index.value(key, -1);
    return index < 0 ? -1 : index + 1;
}

int BoardEntryListView::slotHeight(const QUuid& key) const {
    return m_heights.value(key, estimatedRowHeight);
}

void BoardEntryListView::updateRow(const QUuid& key) {
    if (const qsizetype row = rowOf(key); row >= 0)
        m_geometry.setHeight(row, (key.isNull() ? 0 : slotHeight(key)) + m_leavingBelow.value(key));
}

void BoardEntryListView::updateLeavingHeights() {
    m_leaving.removeIf([](const Leaving& leaving) { return !leaving.view || leaving.view->isFinished(); });
    QHash<QUuid, int> below;
    for (const Leaving& leaving : std::as_const(m_leaving))
        below[leaving.anchor.value_or(QUuid())] += leaving.view->occupiedHeight();
    const QHash<QUuid, int> before = std::exchange(m_leavingBelow, below);
    if (m_geometry.count() != m_slots.size() + 1)
        return; // the geometry is made anew from them
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        updateRow(it.key());
    for (auto it = below.cbegin(); it != below.cend(); ++it)
        updateRow(it.key());
}

void BoardEntryListView::reset() {
    // Another board's rows start afresh.
    for (const QPointer<QWidget>& spare : std::as_const(m_spare)) {
        if (spare)
            spare->deleteLater();
    }
    m_spare.clear();
    for (const Leaving& leaving : std::as_const(m_leaving)) {
        if (leaving.view) {
            leaving.view->hide();
            leaving.view->deleteLater();
        }
    }
    m_leaving.clear();
    m_revealing.reset();
    m_following.reset();
    setSlots({});
}

void BoardEntryListView::leave(const QUuid& key, QWidget& widget, const QSet<QUuid>& staying) {
    // Below the nearest slot before it that stays.
    std::optional<QUuid> anchor;
    for (qsizetype i = m_index.value(key, 0) - 1; i >= 0 && !anchor; --i) {
        if (staying.contains(m_slots.at(i).key))
            anchor = m_slots.at(i).key;
    }
    auto* view = new LeavingRowView(widget, this);
    view->onStep = [this] { scheduleLayout(); };
    // Rows already leaving below this one now follow its anchor too, after it.
    QList<Leaving> following;
    m_leaving.removeIf([&](const Leaving& leaving) {
        if (leaving.anchor != key)
            return false;
        following.append({leaving.view, anchor});
        return true;
    });
    m_leaving.append({view, anchor});
    m_leaving.append(following);
    view->start();
}

// Lays out, from `y`, the leaving rows that follow `anchor`; called by layoutNow once finished ones are gone.
int BoardEntryListView::placeLeaving(const std::optional<QUuid>& anchor, int y, int width) {
    for (const Leaving& leaving : std::as_const(m_leaving)) {
        if (leaving.anchor != anchor)
            continue;
        const int height = leaving.view->occupiedHeight();
        leaving.view->setGeometry(0, y, width, height);
        y += height;
    }
    return y;
}

void BoardEntryListView::releaseWidget(const QUuid& key) {
    // What was kept in view was that widget settling: the one built in its place (the insertion line where a
    // composer closed) is not followed wherever its slot goes.
    if (m_following == key)
        m_following.reset();
    if (m_revealing == key)
        m_revealing.reset();
    if (QPointer<QWidget> widget = m_widgets.take(key)) {
        widget->hide();
        widget->deleteLater();
    }
    scheduleLayout();
}

void BoardEntryListView::ensureVisible(const QUuid& key, bool centred) {
    m_centred = centred;
    m_revealing = key;
    m_following = key;
    m_followedAt = {-1, -1};
    reveal();
}

bool BoardEntryListView::isInView(const QUuid& key) const {
    const auto place = placeOf(key);
    if (!place)
        return false;
    const int top = m_scrollArea.verticalScrollBar()->value();
    return place->first < top + m_scrollArea.viewport()->height() && place->first + place->second > top;
}

std::optional<std::pair<int, int>> BoardEntryListView::placeOf(const QUuid& key) const {
    const qsizetype row = rowOf(key);
    if (key.isNull() || row < 0)
        return std::nullopt;
    return std::pair(int(m_geometry.yOf(row)), slotHeight(key));
}

void BoardEntryListView::reveal() {
    // The slot's place and height are known only once the rows around it are built and measured, and the
    // scroll range follows the list's height only once the scroll area hears of it; each scroll builds the
    // rows it brings near, which moves the slot again. So: scroll, lay out, measure, until it stays put.
    // A list not shown yet builds nothing, and shows the slot on its first layout once shown.
    if (m_inReveal)
        return;
    m_inReveal = true;
    QScrollBar* bar = m_scrollArea.verticalScrollBar();
    for (int round = 0; round < 8 && m_revealing; ++round) {
        layoutNow();
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(&m_scrollArea, &request);
        const auto place = placeOf(*m_revealing);
        if (!place) {
            m_revealing.reset();
            break;
        }
        const auto [top, height] = *place;
        const int page = m_scrollArea.viewport()->height();
        const int wanted =
            std::clamp(m_centred ? int(ListGeometry::centredScroll(top, height, page, minimumHeight()))
                                 : ScrollIntoView::value(bar->value(), page, top, height),
                       0, bar->maximum());
        if (wanted == bar->value()) {
            if (m_builtLastLayout) {
                if (m_revealing == m_following)
                    m_followedAt = *place;
                m_revealing.reset();
            }
            break;
        }
        bar->setValue(wanted);
    }
    m_inReveal = false;
}

int BoardEntryListView::measure(QWidget* widget) const {
    const int w = std::max(1, width());
    return widget->hasHeightForWidth() ? widget->heightForWidth(w) : widget->sizeHint().height();
}

void BoardEntryListView::layoutNow() {
    if (m_layingOut)
        return;
    m_layingOut = true;
    m_layoutLater.cancel();
    QScrollBar* bar = m_scrollArea.verticalScrollBar();
    const int page = m_scrollArea.viewport()->height();
    const int w = width();
    updateLeavingHeights();
    // A hidden list builds nothing: its width and the scroll bar's presence are not settled before it is
    // shown, and every row measured at another width would lay its text out again.
    bool builds = isVisible();
    // Just shown, the scroll bar may be about to appear (its range is set, showing it is queued): the rows
    // wait for the narrower width it leaves them, once.
    if (std::exchange(m_justShown, false) && builds) {
        if (m_scrollArea.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !bar->isVisible() &&
            bar->maximum() > 0) {
            builds = false;
            scheduleLayout();
        }
    }
    // Rows measured above the view for the first time would push what shows: the top row holds its place
    // on screen, or the end stays in view when the scroll bar was taken there.
    const bool atEnd = builds && !m_following && bar->maximum() > 0 && bar->value() >= bar->maximum();
    m_geometry.hold(builds ? std::optional(m_geometry.rowAt(bar->value())) : std::nullopt);
    const int startValue = bar->value();
    const qint64 heldOffset = m_geometry.yOf(m_geometry.heldRow().value_or(0)) - startValue;
    const auto scrollFor = [&]() -> qint64 {
        const qint64 room = std::max<qint64>(0, m_geometry.totalHeight() - page);
        if (atEnd)
            return room;
        if (!m_geometry.heldRow())
            return qint64(startValue);
        return std::clamp<qint64>(m_geometry.yOf(*m_geometry.heldRow()) - heldOffset, 0, room);
    };
    const auto rangeAt = [&](qint64 scroll) {
        return std::pair(m_geometry.rowAt(scroll - buildMargin),
                         m_geometry.rowAt(scroll + page + buildMargin));
    };
    // Rows far from view go aside first, so the rows coming into view can take them; those kept (an open
    // editor, the focus) stay wherever they are.
    const auto keeps = [&](const QUuid& key, const QWidget& widget) {
        return keepWidget(key) || widget.hasFocus() || widget.isAncestorOf(focusWidget());
    };
    const auto setAsideBeyond = [&](qsizetype from, qsizetype to) {
        for (auto it = m_widgets.begin(); it != m_widgets.end();) {
            const qsizetype row = rowOf(it.key());
            if (it.value() && row >= from && row <= to) {
                ++it;
            } else if (it.value() && row > 0 && keeps(it.key(), *it.value())) {
                m_heights.insert(it.key(), measure(it.value()));
                updateRow(it.key());
                ++it;
            } else {
                if (it.value())
                    setAside(*it.value());
                it = m_widgets.erase(it);
            }
        }
    };
    const auto [firstFrom, firstTo] = rangeAt(scrollFor());
    setAsideBeyond(firstFrom, firstTo);
    // Only the rows near the view are measured and placed, each at its own height before the list is placed,
    // however far its estimate (or a height measured at another width) was from it; what any pass reached
    // stays until the next layout.
    QSet<QWidget*> arriving;
    const auto measureRow = [&](qsizetype row) -> std::optional<int> {
        if (row == 0)
            return m_leavingBelow.value(QUuid());
        const QUuid& key = m_slots.at(row - 1).key;
        QPointer<QWidget> widget = m_widgets.value(key);
        // Until the first frame is painted only the rows in view are built; those near it follow.
        const qint64 scroll = scrollFor();
        const bool wanted = !m_firstFramePending ||
                            (row >= m_geometry.rowAt(scroll) && row <= m_geometry.rowAt(scroll + page));
        if (!widget && wanted && builds) {
            widget = widgetFor(key);
            if (widget) {
                m_widgets.insert(key, widget);
                arriving.insert(widget);
            }
        }
        if (!widget)
            return std::nullopt;
        m_heights.insert(key, measure(widget));
        return slotHeight(key) + m_leavingBelow.value(key);
    };
    const auto [first, last] =
        m_geometry.measureAround(scrollFor, buildMargin, page + buildMargin, measureRow);
    m_laidOut = std::max<qsizetype>(0, last - std::max<qsizetype>(first, 1) + 1);
    setAsideBeyond(first, last);
    // Placed before the list takes its new height: the scroll area follows that at once, and what follows
    // its range (an editor keeping its caret in view) finds the rows where they are.
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        QWidget* widget = it.value();
        widget->setGeometry(0, int(m_geometry.yOf(rowOf(it.key()))), w, slotHeight(it.key()));
        // Shown once measured and placed, so that its contents lay out once, at the width they keep.
        if (arriving.contains(widget))
            widget->show();
    }
    for (auto it = m_leavingBelow.cbegin(); it != m_leavingBelow.cend(); ++it) {
        const qsizetype row = rowOf(it.key());
        if (row < 0)
            continue;
        const bool top = it.key().isNull();
        placeLeaving(top ? std::nullopt : std::optional(it.key()),
                     int(m_geometry.yOf(row)) + (top ? 0 : slotHeight(it.key())), w);
    }
    const qint64 total = m_geometry.totalHeight();
    if (minimumHeight() != total)
        setMinimumHeight(int(total));
    if (const qint64 scroll = scrollFor(); builds && scroll != startValue) {
        // The scroll area takes the new height first, so the position lies in its range.
        if (scroll > bar->maximum()) {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(&m_scrollArea, &request);
        }
        bar->setValue(int(scroll));
    }
    m_geometry.hold(std::nullopt);
    m_builtLastLayout = builds;
    m_layingOut = false;
    // A slot kept in view that moved or changed its height since it was shown is shown again.
    if (m_following && !m_revealing && !m_inReveal) {
        const auto place = placeOf(*m_following);
        if (!place)
            m_following.reset();
        else if (*place != m_followedAt)
            m_revealing = m_following;
    }
    if (m_revealing)
        reveal();
}

QWidget* BoardEntryListView::widgetFor(const QUuid& key) {
    m_spare.removeIf([](const QPointer<QWidget>& spare) { return !spare; });
    for (qsizetype i = m_spare.size() - 1; i >= 0; --i) {
        QWidget* spare = m_spare.at(i);
        if (reuseWidget(*spare, key)) {
            m_spare.removeAt(i);
            return spare;
        }
    }
    return buildWidget(key);
}

void BoardEntryListView::setAside(QWidget& widget) {
    widget.hide();
    if (m_spare.size() < spareLimit)
        m_spare.append(&widget);
    else
        widget.deleteLater();
}

void BoardEntryListView::scheduleLayout() {
    m_layoutLater.request();
}

bool BoardEntryListView::event(QEvent* event) {
    // A row's size hint changed (its text grew, an editor opened).
    if (event->type() == QEvent::LayoutRequest)
        scheduleLayout();
    return QWidget::event(event);
}

void BoardEntryListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (width() != m_width) {
        m_width = width();
        layoutNow();
    } else {
        scheduleLayout();
    }
}

void BoardEntryListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The rows are built once the scroll area has settled its scroll bar, which showing may change.
    m_justShown = true;
    m_firstFramePending = true;
    scheduleLayout();
}

void BoardEntryListView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The first frame is on its way: the rows near the view are built next, before any scrolling shows them.
    if (std::exchange(m_firstFramePending, false))
        scheduleLayout();
}

void BoardEntryListView::keyPressEvent(QKeyEvent* event) {
    if (onKey(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BoardEntryListView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    onFocusChange(true);
}

void BoardEntryListView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // A context menu or another window taking over keeps the list's focus for when it comes back.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    onFocusChange(false);
}

void BoardEntryListView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    onBlankClick();
}

} // namespace varnik
