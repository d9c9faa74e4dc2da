/*
 * Measures the time until a wanted frame is painted, by watching the events of the whole
 * application. The filter lets each event through and, after a matching paint, queues the step
 * that records the time and ends the loop. The first recorded time stands.
 */
#include "support/PaintedFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace varnik::bench {

PaintedFrame::PaintedFrame(QWidget& widget, const QElapsedTimer& clock, std::function<bool()> done)
    : m_widget(widget)
    , m_clock(clock)
    , m_done(std::move(done)) {
    qApp->installEventFilter(this);
}

PaintedFrame::~PaintedFrame() {
    qApp->removeEventFilter(this);
}

std::optional<double> PaintedFrame::wait(int timeoutMs) {
    // The time may be recorded before anyone waits, and exiting a loop that is not running has no
    // effect, so it is checked first. Exit code 1 marks the timeout.
    if (!m_paintedAt) {
        QTimer::singleShot(timeoutMs, &m_loop, [this] { m_loop.exit(1); });
        if (m_loop.exec() != 0)
            return std::nullopt;
    }
    return m_paintedAt;
}

void PaintedFrame::finishNow() {
    if (m_paintedAt)
        return;
    m_paintedAt = double(m_clock.nsecsElapsed()) / 1e6;
    m_loop.exit(0);
}

bool PaintedFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || m_paintedAt)
        return false;
    auto* painted = qobject_cast<QWidget*>(watched);
    if (!painted || (painted != &m_widget && !m_widget.isAncestorOf(painted)) || !m_done())
        return false;
    // The paint itself belongs to the frame: timed once it returned.
    QMetaObject::invokeMethod(
        &m_loop,
        [this] {
            if (!m_paintedAt)
                m_paintedAt = double(m_clock.nsecsElapsed()) / 1e6;
            m_loop.exit(0);
        },
        Qt::QueuedConnection);
    return false;
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace varnik::bench
