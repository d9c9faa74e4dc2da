#include "Features/Common/OnScreenWindow.h"

#include "Shared/WindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace varnik::OnScreenWindow {

namespace {

// How long after showing a frame the window manager gives counts as the frame it was opened with.
constexpr qint64 settlingMs = 3000;
const char* const keeperName = "onScreenKeeper";

QMargins marginsOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

bool isFramed(const QWidget& window) {
    return window.isVisible() && window.frameGeometry() != window.geometry();
}

// The window system's report counts too: the widget hears late of a state it did not ask for.
bool isMaximisedOrFullScreen(const QWidget& window) {
    constexpr Qt::WindowStates states = Qt::WindowMaximized | Qt::WindowFullScreen;
    const QWindow* handle = window.windowHandle();
    return (window.windowState() & states) || (handle && (handle->windowStates() & states));
}

QList<QRect> availableScreens() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    return screens;
}

QRect pointerScreen(const QList<QRect>& screens) {
    std::optional<qsizetype> primary;
    if (const QScreen* main = QGuiApplication::primaryScreen())
        primary = QGuiApplication::screens().indexOf(main);
    const auto index = WindowPlacement::screenAt(screens, QCursor::pos(), primary);
    return index ? screens[*index] : QRect();
}

// Watches one window's showings and corrects its place once its real frame is known.
class Keeper final : public QObject {
public:
    explicit Keeper(QWidget& window)
        : QObject(&window)
        , m_window(window) {
        setObjectName(QLatin1String(keeperName));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // The application's own showing; one the window system makes (no longer minimised) keeps the
            // frame the window had, and a frame set then would undo its state.
            if (event->spontaneous())
                break;
            m_shown.start();
            m_checked = false;
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            // Once per showing, as soon as the frame is known: later moves are the user's own.
            if (!m_checked && m_shown.isValid() && m_shown.elapsed() < settlingMs && isFramed(m_window)) {
                m_checked = true;
                if (!isMaximisedOrFullScreen(m_window))
                    placeAt(m_window, m_window.geometry());
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget& m_window;
    QElapsedTimer m_shown;
    bool m_checked = false;
};

} // namespace

QMargins decorations(const QWidget& window) {
    if (isFramed(window))
        return marginsOf(window);
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && other->windowType() == Qt::Window && isFramed(*other))
            return marginsOf(*other);
    }
    // Not known before the first window is framed; that one is corrected once it is.
    return {};
}

void placeOnPointerScreen(QWidget& window, QSize size) {
    const QList<QRect> screens = availableScreens();
    if (screens.isEmpty()) {
        window.resize(size);
        return;
    }
    window.setGeometry(WindowPlacement::centred(size, decorations(window), pointerScreen(screens)));
}

void placeAt(QWidget& window, const QRect& client) {
    const QList<QRect> screens = availableScreens();
    if (screens.isEmpty()) {
        window.setGeometry(client);
        return;
    }
    const QRect placed =
        WindowPlacement::onScreen(client, decorations(window), screens, pointerScreen(screens));
    if (placed != window.geometry())
        window.setGeometry(placed);
}

void keepOnScreenWhenShown(QWidget& window) {
    if (!window.findChild<QObject*>(QLatin1String(keeperName), Qt::FindDirectChildrenOnly))
        new Keeper(window);
}

} // namespace varnik::OnScreenWindow
