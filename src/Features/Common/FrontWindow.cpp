#include "Features/Common/FrontWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <optional>

namespace varnik::FrontWindow {

namespace {

constexpr Qt::WindowStates keptStates = Qt::WindowMaximized | Qt::WindowFullScreen;
// How often a window that came back without its state is asked for it again, per bringing.
constexpr int restoreTries = 3;
const char* const restorerName = "frontWindowRestorer";
// Once a window has kept the state it came back in this long, a change is the person's own.
constexpr qint64 keptMs = 2000;

QEvent::Type requestType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The window system remembers maximised and full screen while a window is minimised; the widget's own
// state can have lost them (a frame set while maximised drops the flag there alone), so both count.
Qt::WindowStates leftStates(const QWidget& window) {
    Qt::WindowStates states = window.windowState() & keptStates;
    if (const QWindow* handle = window.windowHandle())
        states |= handle->windowStates() & keptStates;
    return states;
}

bool isMinimised(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return window.isMinimized() || (handle && handle->windowStates().testFlag(Qt::WindowMinimized));
}

// Brings a minimised window back in the state it was left in, and holds it there while the window system
// answers. Restoring asks the window system to take the state off and put it on again, and its answers can
// cross the window manager's own changes, so the window may first come back in its state and then in the
// normal one. An answer without the state is asked again, a few times at most, until the window has kept
// its state for a moment: a change after that is the person's own and is left alone.
class StateRestorer final : public QObject {
public:
    explicit StateRestorer(QWidget& window)
        : QObject(&window)
        , m_window(window) {
        setObjectName(QLatin1String(restorerName));
        window.installEventFilter(this);
    }

    static StateRestorer& of(QWidget& window) {
        if (auto* found = dynamic_cast<StateRestorer*>(
                window.findChild<QObject*>(QLatin1String(restorerName), Qt::FindDirectChildrenOnly)))
            return *found;
        return *new StateRestorer(window); // owned by the window
    }

    void restore(Qt::WindowStates left) {
        m_wanted = left;
        m_tries = restoreTries;
        m_kept.invalidate();
        ask();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window || !m_wanted)
            return false;
        // The application closed or hid the window (the window system's own hides come with minimising):
        // what happens to it once it opens again is new.
        if (event->type() == QEvent::Hide && !event->spontaneous()) {
            m_wanted.reset();
            return false;
        }
        if (event->type() != QEvent::WindowStateChange)
            return false;
        if (!event->spontaneous()) {
            // The application changed the state itself (not this restorer): that is the state now.
            if (!m_asking)
                m_wanted.reset();
            return false;
        }
        const Qt::WindowStates now = m_window.windowState();
        if (now.testFlag(Qt::WindowMinimized))
            return false; // not answered yet
        if ((now & keptStates) == *m_wanted) {
            m_kept.start();
            return false;
        }
        if (m_tries <= 0 || (m_kept.isValid() && m_kept.elapsed() >= keptMs)) {
            m_wanted.reset();
            return false;
        }
        --m_tries;
        // Asked of the window itself, as the window system's own change: the frame the window has while
        // it answers is not its normal one. Asked once this answer has been handled.
        QMetaObject::invokeMethod(
            this, [this] { askAgain(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void ask() {
        if (!m_wanted)
            return;
        const Qt::WindowStates now = m_window.windowState();
        const Qt::WindowStates wanted = (now & ~(keptStates | Qt::WindowMinimized)) | *m_wanted;
        m_asking = true;
        if (now != wanted)
            m_window.setWindowState(wanted);
        else if (QWindow* handle = m_window.windowHandle(); handle && handle->windowStates() != wanted)
            handle->setWindowStates(wanted); // the widget has not heard yet that it was minimised
        m_asking = false;
    }

    void askAgain() {
        QWindow* handle = m_window.windowHandle();
        if (!m_wanted || !handle)
            return;
        const Qt::WindowStates now = handle->windowStates() & ~Qt::WindowActive;
        const Qt::WindowStates wanted = (now & ~(keptStates | Qt::WindowMinimized)) | *m_wanted;
        if (now != wanted)
            handle->setWindowStates(wanted);
    }

    QWidget& m_window;
    std::optional<Qt::WindowStates> m_wanted;
    int m_tries = 0;
    bool m_asking = false;
    // Since the window last answered with the state it was left in.
    QElapsedTimer m_kept;
};

} // namespace

void bring(QWidget& window) {
    QEvent request(requestType());
    QCoreApplication::sendEvent(&window, &request);
    // A minimised window comes back as it was left: maximised or full screen stays so, and so does the
    // frame kept for it.
    if (isMinimised(window))
        StateRestorer::of(window).restore(leftStates(window));
    window.show();
    window.raise();
    window.activateWindow();
}

bool isRequest(const QEvent& event) {
    return event.type() == requestType();
}

} // namespace varnik::FrontWindow
