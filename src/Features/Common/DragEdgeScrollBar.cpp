#include "Features/Common/DragEdgeScrollBar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragMoveEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace varnik {

namespace {

constexpr int widestBand = 40;
// Pixels per tick at the very edge: about a page a second on a window of ordinary height.
constexpr int fastestStep = 24;

} // namespace

DragEdgeScrollBar::DragEdgeScrollBar(QAbstractScrollArea& area, std::function<bool(const QMimeData&)> accepts)
    : QObject(&area)
    , m_area(area)
    , m_accepts(std::move(accepts)) {
    area.installEventFilter(this);
    watchWindow();
}

DragEdgeScrollBar& DragEdgeScrollBar::attach(QAbstractScrollArea& area,
                                             std::function<bool(const QMimeData&)> accepts) {
    return *new DragEdgeScrollBar(area, std::move(accepts)); // owned by the area
}

int DragEdgeScrollBar::band(int viewHeight) {
    return std::max(1, std::min(widestBand, viewHeight / 4));
}

int DragEdgeScrollBar::stepAt(int distance, int viewHeight) {
    const int width = band(viewHeight);
    if (distance < 0 || distance >= width)
        return 0;
    return 1 + (fastestStep - 1) * (width - distance) / width;
}

void DragEdgeScrollBar::watchWindow() {
    QWindow* window = m_area.window()->windowHandle();
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

bool DragEdgeScrollBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_area) {
        if (event->type() == QEvent::Show)
            watchWindow();
        else if (event->type() == QEvent::Hide)
            stop();
        return false;
    }
    // The wheel during a drag reaches the drag's own picture, or the drag swallows it: the list takes it
    // while the pointer is over it. (Watched on the application only while a drag is over the window.)
    if (event->type() == QEvent::Wheel && m_mime && watched->isWindowType())
        return scrollByWheel(*event);
    if (watched != m_window || m_offering)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        const auto* drag = static_cast<const QDragMoveEvent*>(event);
        m_mime = drag->mimeData();
        m_position = drag->position();
        m_actions = drag->possibleActions();
        m_buttons = drag->buttons();
        m_modifiers = drag->modifiers();
        if (!m_watchingWheel) {
            // Installed after the drag's own filter, so it sees the wheel first.
            qApp->installEventFilter(this);
            m_watchingWheel = true;
        }
        follow();
        break;
    }
    case QEvent::DragLeave:
    case QEvent::Drop:
        stop();
        break;
    default:
        break;
    }
    return false;
}

void DragEdgeScrollBar::follow() {
    const QWidget* viewport = m_area.viewport();
    const QPoint at = viewport->mapFrom(m_area.window(), m_position.toPoint());
    const int height = viewport->height();
    m_step = 0;
    if (m_mime && m_accepts(*m_mime) && m_area.isVisible() && viewport->rect().contains(at)) {
        if (const int up = stepAt(at.y(), height); up > 0)
            m_step = -up;
        else
            m_step = stepAt(height - 1 - at.y(), height);
    }
    if (m_step == 0)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start(tickMilliseconds, this);
}

void DragEdgeScrollBar::stop() {
    m_timer.stop();
    m_step = 0;
    m_mime = nullptr;
    if (std::exchange(m_watchingWheel, false))
        qApp->removeEventFilter(this);
}

void DragEdgeScrollBar::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId())
        return QObject::timerEvent(event);
    QScrollBar* bar = m_area.verticalScrollBar();
    // As the person's own scrolling: the list keeps no row in view against it.
    bar->setSliderPosition(bar->value() + m_step);
    bar->triggerAction(QAbstractSlider::SliderMove);
    // The rows moved under a still pointer, or settled at their measured heights: the one under it now
    // shows the landing line and takes the drop.
    offerAgain();
}

void DragEdgeScrollBar::offerAgain() {
    if (!m_window || !m_mime)
        return;
    QDragMoveEvent move(m_position.toPoint(), m_actions, m_mime, m_buttons, m_modifiers);
    m_offering = true;
    QCoreApplication::sendEvent(m_window, &move);
    m_offering = false;
}

bool DragEdgeScrollBar::scrollByWheel(const QEvent& event) {
    const auto& wheel = static_cast<const QWheelEvent&>(event);
    const QWidget* viewport = m_area.viewport();
    if (!m_accepts(*m_mime) || !m_area.isVisible() ||
        !viewport->rect().contains(viewport->mapFromGlobal(wheel.globalPosition().toPoint())))
        return false;
    // Scrolled here: the drag would swallow any wheel event sent on to the list.
    QScrollBar* bar = m_area.verticalScrollBar();
    const double lines = -wheel.angleDelta().y() / 120.0 * QApplication::wheelScrollLines();
    bar->setSliderPosition(bar->value() + int(std::lround(lines * bar->singleStep())));
    bar->triggerAction(QAbstractSlider::SliderMove);
    offerAgain();
    return true;
}

} // namespace varnik
