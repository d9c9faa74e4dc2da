/*
 * Holds a task back until the window's first paint, with a timer as the other way in. Both ways
 * end in run(), which may be queued several times but finds the task only once.
 */
#include "App/AfterFirstFrame.h"

#include <QEvent>

namespace varnik {

namespace {
constexpr int fallbackMilliseconds = 1000;
} // namespace

AfterFirstFrame::AfterFirstFrame(QWidget* window, std::function<void()> task, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_task(std::move(task)) {
    m_fallback.setSingleShot(true);
    connect(&m_fallback, &QTimer::timeout, this, &AfterFirstFrame::run);
    if (m_window && m_window->isVisible()) {
        m_window->installEventFilter(this);
        m_fallback.start(fallbackMilliseconds);
    } else {
        // Queued, so the task never runs inside the constructor.
        QMetaObject::invokeMethod(this, &AfterFirstFrame::run, Qt::QueuedConnection);
    }
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
    // The frame is complete once the paint is handled: the task runs on a later turn.
    if (watched == m_window && event->type() == QEvent::Paint)
        QMetaObject::invokeMethod(this, &AfterFirstFrame::run, Qt::QueuedConnection);
    return false;
}

void AfterFirstFrame::run() {
    if (!m_task)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_fallback.stop();
    // Emptied before the call, so a run() still queued returns at the check above.
    std::exchange(m_task, nullptr)();
}

} // namespace varnik
