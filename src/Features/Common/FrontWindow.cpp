#include "Features/Common/FrontWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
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
// How long the window system may take to answer; a state it reports after that is its own.
constexpr int answerMs = 2000;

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

// Brings a minimised window back in the state it was left in. The window system's answers to the restore
// can cross its own changes, so an answer in another state, before the window has come back in its own, is
// asked again, a few times at most. The answers are read from the window itself, which hears every one of
// them (the widget hears only those that differ from what it was told). Once the window system reports the
// state reached, or after a bounded time, nothing more is asked: every later change is the person's own.
class StateRestorer final : public QObject {
public:
    explicit StateRestorer(QWidget& window)
        : QObject(&window)
        , m_window(window) {
        setObjectName(QLatin1String(restorerName));
        m_answering.setSingleShot(true);
        connect(&m_answering, &QTimer::timeout, this, &StateRestorer::finish);
        window.installEventFilter(this);
    }

    static StateRestorer& of(QWidget& window) {
        if (auto* found = dynamic_cast<StateRestorer*>(
                window.findChild<QObject*>(QLatin1String(restorerName), Qt::FindDirectChildrenOnly)))
            return *found;
        return *new StateRestorer(window); // owned by the window
    }

    void restore(Qt::WindowStates left) {
        QWindow* handle = m_window.windowHandle();
        if (!handle)
            return;
        if (m_handle != handle) {
            if (m_handle)
                m_handle->removeEventFilter(this);
            m_handle = handle;
            handle->installEventFilter(this);
        }
        m_wanted = left;
        m_tries = restoreTries;
        m_answering.start(answerMs);
        ask();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_wanted)
            return false;
        if (watched == &m_window) {
            // The application closed or hid the window (the window system's own hides come with
            // minimising), or changed its state itself: that is the state now.
            if ((event->type() == QEvent::Hide && !event->spontaneous()) ||
                (event->type() == QEvent::WindowStateChange && !event->spontaneous() && !m_asking))
                finish();
            return false;
        }
        if (watched != m_handle || event->type() != QEvent::WindowStateChange || !event->spontaneous())
            return false;
        const Qt::WindowStates now = m_handle->windowStates();
        if (now.testFlag(Qt::WindowMinimized))
            return false; // not answered yet
        if ((now & keptStates) == *m_wanted || m_tries <= 0) {
            finish();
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
        const Qt::WindowStates now = m_window.windowState();
        const Qt::WindowStates wanted = (now & ~(keptStates | Qt::WindowMinimized)) | *m_wanted;
        m_asking = true;
        if (now != wanted)
            m_window.setWindowState(wanted);
        else if (m_handle->windowStates() != wanted)
            m_handle->setWindowStates(wanted); // the widget has not heard yet that it was minimised
        m_asking = false;
    }

    void askAgain() {
        if (!m_wanted || !m_handle)
            return;
        const Qt::WindowStates now = m_handle->windowStates() & ~Qt::WindowActive;
        const Qt::WindowStates wanted = (now & ~(keptStates | Qt::WindowMinimized)) | *m_wanted;
        if (now != wanted)
            m_handle->setWindowStates(wanted);
    }

    void finish() {
        m_wanted.reset();
        m_answering.stop();
    }

    QWidget& m_window;
    QPointer<QWindow> m_handle;
    std::optional<Qt::WindowStates> m_wanted;
    int m_tries = 0;
    bool m_asking = false;
    // Runs while the window system answers the restore.
    QTimer m_answering;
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
