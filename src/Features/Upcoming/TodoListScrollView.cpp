#include "Features/Upcoming/TodoListScrollView.h"

#include "Features/Board/LeavingRowView.h"
#include "Features/Common/FocuslessScrollBar.h"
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

#include <algorithm>

namespace varnik {

namespace {

// What a row counts as before any has been measured, and a section title before one has.
constexpr int firstRowEstimate = 44;
constexpr int firstTitleEstimate = 30;

// Deletes the widgets `stays` turns down, hidden at once: a widget let go never shows at its old place while
// its deletion waits.
template <typename Key, typename Widget, typename Stays>
void dropWidgets(QHash<Key, QPointer<Widget>>& widgets, const Stays& stays) {
    for (auto it = widgets.begin(); it != widgets.end();) {
        if (*it && stays(it.key(), **it)) {
            ++it;
            continue;
        }
        if (*it) {
            (*it)->hide();
            (*it)->deleteLater();
        }
        it = widgets.erase(it);
    }
}

} // namespace

TodoListScrollView::TodoListScrollView(int rowSpacing, QWidget* parent)
    : QScrollArea(parent)
    , m_spacing(rowSpacing)
    , m_geometry(rowSpacing, firstRowEstimate) {
    // The list places its widgets itself, at the heights the geometry gives them.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The rows wrap their text to the list's width: the list never scrolls sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SteadyScrollBar::keep(*this);
    FocuslessScrollBar::keepAway(*this);
    m_content = new QWidget(this);
    setWidget(m_content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { arrange(); });
    // The person scrolled (the wheel, the scroll bar, a page key): the list no longer holds a row in view.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_followed.reset(); });
    // Clicks are watched before they are delivered, wherever in the window they land (the search field, the
    // filter bar, the header), and always go on to their target.
    qApp->installEventFilter(this);
}

bool TodoListScrollView::eventFilter(QObject* watched, QEvent* event) {
    // A row asked to be measured again: its text, its editor or its attachments changed.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        m_remeasureLater.request();
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() || !isVisible())
        return false;
    const auto* press = static_cast<const QMouseEvent*>(event);
    const auto* target = static_cast<QWidget*>(watched);
    if (press->button() != Qt::LeftButton || target->window() != window() || PressOnMenuBar::hits(target) ||
        FocuslessScrollBar::isScrollBar(target))
        return false;
    const QPoint at = press->globalPosition().toPoint();
    const bool inRow = std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const QPointer<QWidget>& row) {
        return row && row->isVisible() && row->rect().contains(row->mapFromGlobal(at));
    });
    if (!inRow)
        Q_EMIT clickedOutsideRows();
    return false;
}

void TodoListScrollView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    arrange();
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

void TodoListScrollView::reindex() {
    m_index.clear();
    m_index.reserve(m_slots.size());
    for (qsizetype i = 0; i < m_slots.size(); ++i)
        if (m_slots.at(i).kind == Kind::row)
            m_index.insert(m_slots.at(i).id, i);
}

void TodoListScrollView::setItems(QList<Item> items) {
    const QHash<QUuid, qsizetype> indexBefore = m_index;
    const QList<Slot> slotsBefore = std::exchange(m_slots, {});
    QSet<QString> titlesBefore;
    for (const Slot& slot : slotsBefore)
        if (slot.kind == Kind::title)
            titlesBefore.insert(slot.title);

    m_newRows.clear();
    m_newTitles.clear();
    m_slots.reserve(items.size());
    QSet<QString> titles;
    for (Item& item : items) {
        const bool isRow = !item.id.isNull();
        if (m_hasShown && isRow && !indexBefore.contains(item.id))
            m_newRows.insert(item.id);
        if (!isRow) {
            titles.insert(item.title);
            if (m_hasShown && !titlesBefore.contains(item.title))
                m_newTitles.insert(item.title);
        }
        m_slots.append(
            {.kind = isRow ? Kind::row : Kind::title, .id = item.id, .title = std::move(item.title)});
    }
    reindex();

    // Rows that went while in view leave on the list's motion, in display order, each below the nearest
    // row before it that stays; rows still leaving from before keep their places.
    const QRect inView(QPoint(0, verticalScrollBar()->value()), viewport()->size());
    for (const Slot& before : slotsBefore) {
        if (before.kind == Kind::title)
            continue;
        LeavingRowView* view = before.leaving;
        if (before.kind == Kind::row) {
            const QWidget* gone = m_rows.value(before.id);
            if (m_index.contains(before.id) || !gone || !gone->isVisible() || !isVisible() || !moves() ||
                !gone->geometry().intersects(inView))
                continue;
        } else if (!view || view->isFinished()) {
            continue;
        }
        // The row it follows: for a row, the nearest row before it that stays.
        std::optional<QUuid> anchor =
            before.kind == Kind::leaving && !before.id.isNull() ? std::optional(before.id) : std::nullopt;
        if (before.kind == Kind::row) {
            for (qsizetype i = indexBefore.value(before.id) - 1; i >= 0 && !anchor; --i)
                if (slotsBefore.at(i).kind == Kind::row && m_index.contains(slotsBefore.at(i).id))
                    anchor = slotsBefore.at(i).id;
            view = leave(*m_rows.value(before.id));
        }
        qsizetype at = anchor && m_index.contains(*anchor)
                           ? m_index.value(*anchor) + 1
                           : (!m_slots.isEmpty() && m_slots.constFirst().kind == Kind::title ? 1 : 0);
        while (at < m_slots.size() && m_slots.at(at).kind == Kind::leaving)
            ++at;
        m_slots.insert(at, {.kind = Kind::leaving, .id = anchor.value_or(QUuid()), .leaving = view});
        reindex();
    }

    // The widgets of what went.
    dropWidgets(m_rows, [&](const QUuid& id, QWidget&) { return m_index.contains(id); });
    dropWidgets(m_titles, [&](const QString& title, QLabel&) { return titles.contains(title); });
    // The rows that stay show their todos as they are now.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (*it && m_builder)
            m_builder(it.key(), *it);

    QList<int> heights;
    heights.reserve(m_slots.size());
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        const Slot& slot = m_slots.at(i);
        if (slot.kind == Kind::row)
            heights.append(m_rowHeights.value(slot.id, -1));
        else if (slot.kind == Kind::leaving)
            heights.append(slot.leaving ? slot.leaving->occupiedHeight() : 0);
        else if (const QLabel* title = m_titles.value(slot.title))
            heights.append(measure(*const_cast<QLabel*>(title), i));
        else
            heights.append(firstTitleEstimate);
    }
    m_geometry.reset(heights);
    m_hasShown = m_hasShown || !m_slots.isEmpty();
    arrange();
    m_newRows.clear();
    m_newTitles.clear();
}

void TodoListScrollView::setPinned(const std::optional<QUuid>& id) {
    m_pinned = id;
}

bool TodoListScrollView::keeps(const QUuid& id) const {
    if (id == m_followed || id == m_pinned)
        return true;
    const QWidget* focused = QApplication::focusWidget();
    const QWidget* shown = row(id);
    return focused && shown && shown->isAncestorOf(focused);
}

int TodoListScrollView::rowWidth() const {
    return viewport()->width();
}

QWidget* TodoListScrollView::widgetAt(qsizetype index) const {
    const Slot& slot = m_slots.at(index);
    switch (slot.kind) {
    case Kind::row:
        return m_rows.value(slot.id);
    case Kind::title:
        return m_titles.value(slot.title);
    case Kind::leaving:
        return slot.leaving;
    }
    return nullptr;
}

QWidget* TodoListScrollView::build(qsizetype index) {
    const Slot& slot = m_slots.at(index);
    if (slot.kind == Kind::leaving)
        return slot.leaving;
    if (slot.kind == Kind::title) {
        auto* title = new QLabel(slot.title, m_content);
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setPointSizeF(font.pointSizeF() * 1.1);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        title->setContentsMargins(0, index == 0 ? 0 : 14, 0, 2);
        if (m_newTitles.contains(slot.title))
            fadeIn(*title);
        m_titles.insert(slot.title, title);
        return title;
    }
    if (!m_builder)
        return nullptr;
    QWidget* row = m_builder(slot.id, nullptr);
    if (!row)
        return nullptr;
    if (row->parentWidget() != m_content)
        row->setParent(m_content);
    if (m_newRows.contains(slot.id))
        fadeIn(*row);
    m_rows.insert(slot.id, row);
    return row;
}

int TodoListScrollView::measure(QWidget& widget, qsizetype index) const {
    const Slot& slot = m_slots.at(index);
    if (slot.kind == Kind::leaving)
        return slot.leaving ? slot.leaving->occupiedHeight() : 0;
    if (slot.kind == Kind::title)
        widget.setContentsMargins(0, index == 0 ? 0 : 14, 0, 2);
    const int width = rowWidth();
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    return std::clamp(height, widget.minimumHeight(),
                      std::max(widget.minimumHeight(), widget.maximumHeight()));
}

void TodoListScrollView::updateEstimate() {
    if (m_measuredCount > 0)
        m_geometry.setEstimatedHeight(int(m_measuredSum / m_measuredCount));
}

void TodoListScrollView::remeasure() {
    // Placing the rows asks for a layout too: only a height that changed moves the list.
    for (qsizetype i = m_firstBuilt; i <= m_lastBuilt && i < m_slots.size(); ++i) {
        QWidget* widget = widgetAt(i);
        if (widget && m_slots.at(i).kind != Kind::leaving && measure(*widget, i) != m_geometry.height(i)) {
            arrange();
            return;
        }
    }
}

void TodoListScrollView::setScroll(qint64 value) {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(int(std::clamp<qint64>(value, bar->minimum(), bar->maximum())));
}

void TodoListScrollView::arrange() {
    if (m_arranging)
        return;
    m_arranging = true;
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    // The row that keeps its place on screen while the rows around it are measured: the one followed, else
    // the top one, held through what changes below.
    const std::optional<qsizetype> followed = m_followed && m_followedPlace && m_index.contains(*m_followed)
                                                  ? std::optional(m_index.value(*m_followed))
                                                  : std::nullopt;
    // Scrolled to the end (the scroll bar taken there), the list keeps its end in view as rows are measured.
    const bool atEnd = !followed && bar->maximum() > 0 && bar->value() >= bar->maximum();
    m_geometry.hold(followed ? followed : std::optional(m_geometry.rowAt(bar->value())));
    // A row asked for stays in the middle while the view changes its height and the rows around it are
    // measured.
    const auto centredOffset = [&](qsizetype row) { return (page - qint64(m_geometry.height(row))) / 2; };
    qint64 offset = followed ? (m_followedCentred ? centredOffset(*followed) : m_followedPlace->offset)
                             : m_geometry.yOf(m_geometry.heldRow().value_or(0)) - bar->value();

    const int width = rowWidth();
    if (width != m_measuredWidth) {
        // Every height was measured for another width: those not measured again below count as estimates.
        m_measuredWidth = width;
        m_rowHeights.clear();
        m_measuredSum = m_measuredCount = 0;
    }
    // Rows that finished leaving give their slots back.
    bool purged = false;
    for (qsizetype i = m_slots.size() - 1; i >= 0; --i) {
        const Slot& slot = m_slots.at(i);
        if (slot.kind == Kind::leaving && (!slot.leaving || slot.leaving->isFinished())) {
            m_slots.remove(i);
            m_geometry.remove(i);
            purged = true;
        }
    }
    if (purged)
        reindex();
    updateEstimate();

    const auto scrollFor = [&] {
        if (atEnd)
            return std::max<qint64>(0, m_geometry.totalHeight() - page);
        const qint64 top = m_geometry.heldRow() ? m_geometry.yOf(*m_geometry.heldRow()) : 0;
        return std::clamp<qint64>(top - offset, 0, std::max<qint64>(0, m_geometry.totalHeight() - page));
    };
    // Every row around the view is measured at this width before the list is placed, however far its
    // estimate (or a height measured for another width) was from its own: what any pass built stays until a
    // later arrange, so the rows measured on the way are placed too.
    const auto measureRow = [&](qsizetype i) -> std::optional<int> {
        QWidget* widget = widgetAt(i);
        if (!widget)
            widget = build(i);
        if (!widget)
            return std::nullopt;
        const int height = measure(*widget, i);
        if (m_slots.at(i).kind == Kind::row) {
            if (!m_rowHeights.contains(m_slots.at(i).id)) {
                m_measuredSum += height;
                ++m_measuredCount;
            }
            m_rowHeights.insert(m_slots.at(i).id, height);
        }
        return height;
    };
    qsizetype first = m_slots.size();
    qsizetype last = -1;
    for (int pass = 0; pass < 4 && !m_slots.isEmpty(); ++pass) {
        const auto [from, to] =
            m_geometry.measureAround(scrollFor, builtMargin, page + builtMargin, measureRow);
        first = std::min(first, from);
        last = std::max(last, to);
        if (!followed)
            break;
        // A followed row that grew past the height it was shown at and fits is shown whole again; one that
        // shrank (an editor opening or closing) stays where it was, so nothing jumps once it grows.
        const qint64 offsetBefore = offset;
        const int height = m_geometry.height(*followed);
        if (m_followedCentred) {
            offset = centredOffset(*followed);
            m_followedPlace = FollowedPlace{.offset = offset, .height = height};
        } else if (height > m_followedPlace->height && height <= page) {
            const qint64 scroll = scrollFor();
            const int room =
                std::clamp(std::min(m_followedMargin, (page - height) / 2), 0, std::max(0, m_followedMargin));
            const qint64 top = m_geometry.yOf(*followed);
            const qint64 value = ScrollIntoView::value(int(scroll), page, int(top - room), height + 2 * room);
            offset = top - std::clamp<qint64>(value, 0, std::max<qint64>(0, m_geometry.totalHeight() - page));
            m_followedPlace = FollowedPlace{.offset = offset, .height = height};
        }
        // Moved, the view stands over other rows: those are measured too.
        if (offset == offsetBefore)
            break;
    }
    const qint64 total = m_geometry.totalHeight();
    m_content->resize(width, int(total));
    bar->setRange(0, int(std::max<qint64>(0, total - page)));
    setScroll(scrollFor());
    m_geometry.hold(std::nullopt);

    m_firstBuilt = first;
    m_lastBuilt = last;
    // Places what is built near the view; deletes the rest, but for the rows held.
    for (qsizetype i = first; i <= last; ++i) {
        if (QWidget* widget = widgetAt(i)) {
            widget->setGeometry(0, int(m_geometry.yOf(i)), width, m_geometry.height(i));
            if (!widget->isVisibleTo(m_content))
                widget->show();
        }
    }
    dropWidgets(m_rows, [&](const QUuid& id, QWidget& row) {
        const qsizetype i = m_index.value(id, -1);
        if (i >= first && i <= last)
            return true;
        if (!keeps(id))
            return false;
        row.setGeometry(0, int(m_geometry.yOf(i)), width, m_geometry.height(i));
        return true;
    });
    QSet<QString> near;
    for (qsizetype i = first; i <= last; ++i)
        if (m_slots.at(i).kind == Kind::title)
            near.insert(m_slots.at(i).title);
    dropWidgets(m_titles, [&](const QString& title, QLabel&) { return near.contains(title); });
    m_arranging = false;
}

LeavingRowView* TodoListScrollView::leave(QWidget& gone) {
    auto* view = new LeavingRowView(gone, m_content);
    view->setGeometry(gone.geometry());
    view->onStep = [this, view = QPointer<LeavingRowView>(view)] {
        if (!view)
            return;
        for (qsizetype i = 0; i < m_slots.size(); ++i)
            if (m_slots.at(i).leaving == view)
                m_geometry.setHeight(i, view->isFinished() ? 0 : view->occupiedHeight());
        arrange();
    };
    view->show();
    view->start();
    return view;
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

void TodoListScrollView::reveal(const QUuid& id, int margin, bool centred) {
    if (!m_index.contains(id)) {
        m_followed.reset(); // the row went
        return;
    }
    // Asked again for the row already held (a pass over a changed list): it stays where it is shown.
    if (m_followed == id && m_followedMargin == margin && m_followedCentred == centred && m_followedPlace) {
        arrange();
        return;
    }
    m_followed = id;
    m_followedMargin = margin;
    m_followedCentred = centred;
    scrollToShow(m_index.value(id), margin, centred);
}

void TodoListScrollView::scrollToShow(qsizetype index, int margin, bool centred) {
    // The row is built and measured first, so it is placed at its own height.
    QWidget* shown = widgetAt(index);
    if (!shown)
        shown = build(index);
    if (shown)
        m_geometry.setHeight(index, measure(*shown, index));
    const int page = viewport()->height();
    const int height = m_geometry.height(index);
    const qint64 top = m_geometry.yOf(index);
    QScrollBar* bar = verticalScrollBar();
    const qint64 total = m_geometry.totalHeight();
    m_content->resize(rowWidth(), int(total));
    bar->setRange(0, int(std::max<qint64>(0, total - page)));
    qint64 value = 0;
    if (centred) {
        value = m_geometry.centredScroll(index, page);
    } else {
        // The margin gives way to the row: a row that fits is shown whole, with what room is left around it.
        const int room = std::clamp(std::min(margin, (page - height) / 2), 0, std::max(0, margin));
        value = ScrollIntoView::value(bar->value(), page, int(top - room), height + 2 * room);
    }
    value = std::clamp<qint64>(value, 0, bar->maximum());
    m_followedPlace = FollowedPlace{.offset = top - value, .height = height};
    setScroll(value);
    arrange();
}

} // namespace varnik
