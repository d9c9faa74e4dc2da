#include "Features/Common/KeyboardHold.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <memory>

// Qt's own entry for a key from the windowing system, delivered at once: it offers the key to the shortcuts
// and then to the window, as a key the keyboard sends. Exported by Qt Gui for its test library.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers modifiers, const QString& text, bool autorepeat,
                                    ushort count);

namespace varnik {

namespace {

Q_LOGGING_CATEGORY(logKeyboardHold, "varnik.KeyboardHold", QtInfoMsg)

// Work a key leaves for a later turn takes a turn or two, longer on a loaded machine; keys held far longer
// than that by one hold wait for a hold that was never released, and go on rather than leave the window
// without a keyboard. Counted from the start of each hold, not from the first key kept: keys typed fast
// behind many Returns stay queued for as long as their transitions take together.
constexpr int overdueMilliseconds = 5000;

// The held keys of one window, kept beside it (a child of the window, found by its type).
class HeldKeys final : public QObject {
    Q_OBJECT
public:
    static HeldKeys* of(const QWindow& window) {
        return window.findChild<HeldKeys*>(QString(), Qt::FindDirectChildrenOnly);
    }
    static HeldKeys& make(QWindow& window) {
        if (HeldKeys* existing = of(window))
            return *existing;
        return *new HeldKeys(window);
    }

    void hold() {
        ++m_holds;
        if (holding() && !m_queue.empty() && !m_overdueTimer.isActive())
            m_overdueTimer.start();
        update();
    }
    void release() {
        if (m_holds > 0)
            --m_holds;
        if (m_holds == 0) {
            m_overdue = false;
            m_overdueTimer.stop();
        }
        if (!holding() && !m_queue.empty())
            scheduleDelivery();
        update();
    }
    bool isHeld() const { return holding() || !m_queue.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_delivering || !isHeld())
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // A shortcut waits for its key's turn too: accepted here, the key is not taken as a shortcut now
            // and comes to the window as a key press, which is kept.
            if (watched != &m_window)
                return false;
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (watched != &m_window)
                return false;
            keep(std::unique_ptr<QEvent>(event->clone()));
            return true;
        case QEvent::InputMethod:
            // Text an input method commits goes to the window's focused widget, in line with the keys.
            if (QGuiApplication::focusWindow() != &m_window ||
                static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
                return false;
            keep(std::unique_ptr<QEvent>(event->clone()));
            return true;
        default:
            return false;
        }
    }

private:
    explicit HeldKeys(QWindow& window)
        : QObject(&window)
        , m_window(window) {
        m_overdueTimer.setSingleShot(true);
        m_overdueTimer.setInterval(overdueMilliseconds);
        connect(&m_overdueTimer, &QTimer::timeout, this, [this] {
            if (!holding())
                return;
            qCWarning(logKeyboardHold) << "Keys waited" << overdueMilliseconds
                                       << "ms for work that never ended; they are delivered now";
            m_overdue = true;
            deliver();
        });
    }

    bool holding() const { return m_holds > 0 && !m_overdue; }

    void keep(std::unique_ptr<QEvent> event) {
        m_queue.push_back(std::move(event));
        if (holding() && !m_overdueTimer.isActive())
            m_overdueTimer.start();
    }

    // A turn later, so that whatever released the last hold has finished first.
    void scheduleDelivery() {
        if (m_deliveryScheduled)
            return;
        m_deliveryScheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_deliveryScheduled = false;
                deliver();
            },
            Qt::QueuedConnection);
    }

    void deliver() {
        const QPointer<HeldKeys> self(this);
        while (self && !holding() && !m_queue.empty()) {
            const std::unique_ptr<QEvent> event = std::move(m_queue.front());
            m_queue.pop_front();
            const QScopedValueRollback delivering(m_delivering, true);
            // A window hidden meanwhile (a panel closed by a key before) takes no more keys: they go where
            // the keyboard went, as they would have a moment later.
            QWindow* target = m_window.isVisible() ? &m_window : QGuiApplication::focusWindow();
            if (event->type() == QEvent::InputMethod) {
                if (QObject* focused = QGuiApplication::focusObject(); focused && target)
                    QCoreApplication::sendEvent(focused, event.get());
            } else if (target) {
                const auto* key = static_cast<const QKeyEvent*>(event.get());
                qt_handleKeyEvent(target, key->type(), key->key(), key->modifiers(), key->text(),
                                  key->isAutoRepeat(), key->count());
            }
        }
        if (self)
            update();
    }

    // Watches the application's events only while there is something to hold or deliver.
    void update() {
        const bool wanted = isHeld();
        if (!wanted)
            m_overdueTimer.stop();
        if (wanted == m_filtering)
            return;
        m_filtering = wanted;
        // Before the window's own handling: a key reaches the window before the widget with the keyboard,
        // and the shortcuts' check before the window.
        if (wanted)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }

    QWindow& m_window;
    int m_holds = 0;
    bool m_overdue = false;
    std::deque<std::unique_ptr<QEvent>> m_queue;
    bool m_delivering = false;
    bool m_deliveryScheduled = false;
    bool m_filtering = false;
    QTimer m_overdueTimer;
};

} // namespace

struct KeyboardHold::Ticket {
    QPointer<HeldKeys> keys;
    explicit Ticket(HeldKeys& held)
        : keys(&held) {
        held.hold();
    }
    ~Ticket() {
        if (keys)
            keys->release();
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
};

KeyboardHold::KeyboardHold(QWindow* window) {
    if (window && qApp)
        m_ticket = std::make_shared<Ticket>(HeldKeys::make(*window));
}

bool KeyboardHold::isHeld(const QWindow* window) {
    const HeldKeys* keys = window ? HeldKeys::of(*window) : nullptr;
    return keys && keys->isHeld();
}

} // namespace varnik

#include "KeyboardHold.moc"
