#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace varnik {

// Runs a task once, on the event-loop turn after a window painted its first frame, so start-up work that
// the first frame does not need waits until the person sees the window. Without a shown window the task
// runs on the next turn; a window that never paints (minimised, or on no screen) lets it run after a
// second at the latest.
class AfterFirstFrame final : public QObject {
    Q_OBJECT
public:
    AfterFirstFrame(QWidget* window, std::function<void()> task, QObject* parent);

    // Whether the task ran.
    bool ran() const { return !m_task; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run();

    QPointer<QWidget> m_window;
    std::function<void()> m_task;
    QTimer m_fallback;
};

} // namespace varnik
