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
    , m_scrollArea(scrollArea) {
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
    layoutNow();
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
    for (qsizetype i = m_slots.indexOf(Slot{key}) - 1; i >= 0 && !anchor; --i) {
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

std::optional<std::pair<int, int>> BoardEntryListView::placeOf(const QUuid& key) const {
    const qsizetype index = m_slots.indexOf(Slot{key});
    if (index < 0 || index >= m_tops.size())
        return std::nullopt;
    return std::pair(m_tops.at(index), m_heights.value(key, estimatedRowHeight));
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
    const int shownTop = m_scrollArea.verticalScrollBar()->value();
    const int shownBottom = shownTop + m_scrollArea.viewport()->height();
    const int visibleTop = shownTop - buildMargin;
    const int visibleBottom = shownBottom + buildMargin;
    const int w = width();
    m_leaving.removeIf([](const Leaving& leaving) { return !leaving.view || leaving.view->isFinished(); });
    int y = placeLeaving(std::nullopt, 0, w);
    // A hidden list builds nothing: its width and the scroll bar's presence are not settled before it is
    // shown, and every row measured at another width would lay its text out again.
    bool builds = isVisible();
    // Just shown, the scroll bar may be about to appear (its range is set, showing it is queued): the rows
    // wait for the narrower width it leaves them, once.
    if (std::exchange(m_justShown, false) && builds) {
        const QScrollBar* bar = m_scrollArea.verticalScrollBar();
        if (m_scrollArea.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !bar->isVisible() &&
            bar->maximum() > 0) {
            builds = false;
            scheduleLayout();
        }
    }
    m_tops.resize(m_slots.size());
    qsizetype index = 0;
    for (const Slot& slot : m_slots) {
        QPointer<QWidget> widget = m_widgets.value(slot.key);
        int height = m_heights.value(slot.key, estimatedRowHeight);
        const bool near = y + height >= visibleTop && y <= visibleBottom;
        // Until the first frame is painted only the rows in view are built; those near it follow.
        const bool wanted = !m_firstFramePending || (y + height >= shownTop && y <= shownBottom);
        bool arriving = false;
        if (near && wanted && !widget && builds) {
            widget = widgetFor(slot.key);
            if (widget) {
                m_widgets.insert(slot.key, widget);
                arriving = true;
            }
        } else if (!near && widget && !keepWidget(slot.key) && !widget->hasFocus() &&
                   !widget->isAncestorOf(focusWidget())) {
            m_widgets.remove(slot.key);
            setAside(*widget);
            widget = nullptr;
        }
        if (widget) {
            height = measure(widget);
            m_heights.insert(slot.key, height);
            widget->setGeometry(0, y, w, height);
            // Shown once measured and placed, so that its contents lay out once, at the width they keep.
            if (arriving)
                widget->show();
        }
        if (index < m_tops.size())
            m_tops[index++] = y;
        y = placeLeaving(slot.key, y + height, w);
    }
    if (minimumHeight() != y)
        setMinimumHeight(y);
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
