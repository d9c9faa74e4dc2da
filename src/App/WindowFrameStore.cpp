#include "App/WindowFrameStore.h"

#include "Features/Common/OnScreenWindow.h"
#include "Shared/FileSafety.h"
#include "Shared/Logging.h"
#include "Shared/WindowPlacement.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <utility>

namespace varnik {

namespace {

// Frames files are tiny; anything larger is not ours.
constexpr qint64 maximumFileSize = 64 * 1024;

QList<QRect> availableScreens() {
    QList<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    return screens;
}

std::optional<QRect> primaryScreen() {
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry();
    return std::nullopt;
}

class MemoryFrames : public WindowFrameStore {
public:
    std::optional<QRect> frame(const QString& name) const override {
        const auto found = m_frames.constFind(name);
        return found == m_frames.cend() ? std::nullopt : std::optional<QRect>(found->frame);
    }
    Qt::WindowStates state(const QString& name) const override {
        const auto found = m_frames.constFind(name);
        return found == m_frames.cend() ? Qt::WindowStates() : found->state;
    }
    void saveFrame(const QString& name, const QRect& frame, Qt::WindowStates state) override {
        const Kept kept{frame, state & keptStates};
        const auto found = m_frames.constFind(name);
        if (found != m_frames.cend() && *found == kept)
            return;
        m_frames.insert(name, kept);
        written();
    }
    void removeFrame(const QString& name) override {
        if (m_frames.remove(name))
            written();
    }

protected:
    struct Kept {
        QRect frame;
        Qt::WindowStates state;
        bool operator==(const Kept&) const = default;
    };
    virtual void written() {}
    QHash<QString, Kept> m_frames;
};

// The state as the frames file writes it after the frame.
constexpr int maximisedValue = 1;
constexpr int fullScreenValue = 2;

class FileFrames final : public MemoryFrames {
public:
    explicit FileFrames(QString path)
        : m_path(std::move(path)) {
        const auto bytes = FileSafety::readOwnFile(m_path, {.maximumSize = maximumFileSize}, logApplication(),
                                                   "Window frames");
        if (!bytes)
            return;
        const QJsonObject root = QJsonDocument::fromJson(*bytes).object();
        for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
            const QJsonArray values = it.value().toArray();
            if (values.size() != 4 && values.size() != 5)
                continue;
            const QRect rect(values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3].toInt());
            if (!rect.isValid())
                continue;
            const int state = values.size() == 5 ? values[4].toInt() : 0;
            m_frames.insert(it.key(),
                            {rect, (state & maximisedValue ? Qt::WindowMaximized : Qt::WindowNoState) |
                                       (state & fullScreenValue ? Qt::WindowFullScreen : Qt::WindowNoState)});
        }
    }

private:
    void written() override {
        QJsonObject root;
        for (auto it = m_frames.constBegin(); it != m_frames.constEnd(); ++it) {
            const QRect& frame = it->frame;
            QJsonArray values{frame.x(), frame.y(), frame.width(), frame.height()};
            const int state = (it->state.testFlag(Qt::WindowMaximized) ? maximisedValue : 0) |
                              (it->state.testFlag(Qt::WindowFullScreen) ? fullScreenValue : 0);
            if (state != 0)
                values.append(state);
            root.insert(it.key(), values);
        }
        const Status folder = FileSafety::ensurePrivateDirectory(QFileInfo(m_path).absolutePath());
        const Status status =
            folder
                ? FileSafety::writeFileAtomically(m_path, QJsonDocument(root).toJson(QJsonDocument::Compact))
                : folder;
        if (!status)
            qCWarning(logApplication).noquote() << QStringLiteral("Unable to save a window frame: %1 (%2)")
                                                       .arg(status.error().domain())
                                                       .arg(status.error().code());
    }

    QString m_path;
};

const char* const keeperName = "frameKeeper";
// A frame is taken once the window has kept it this long (a drag is one save, not a hundred).
constexpr int settlingMs = 250;
// How long the window system may take to answer a state the application asked for.
constexpr qint64 requestAnswerMs = 1000;

// Keeps one window's normal frame apart from its state. A frame counts as the normal one only once the
// window has settled in the normal state: the window manager sends the new size of a window it maximises
// before it says that the window is maximised, and while a window is minimised its frame is nobody's. Saved
// a moment after the window last changed (a drag is one save, not a hundred), and at once when it closes.
class FrameKeeper final : public QObject {
public:
    FrameKeeper(std::shared_ptr<WindowFrameStore> store, QWidget& window, QString name)
        : QObject(&window)
        , m_store(std::move(store))
        , m_window(window)
        , m_name(std::move(name))
        , m_normal(window.geometry())
        , m_state(window.windowState() & WindowFrameStore::keptStates) {
        setObjectName(QLatin1String(keeperName));
        m_settling.setSingleShot(true);
        connect(&m_settling, &QTimer::timeout, this, &FrameKeeper::settle);
        window.installEventFilter(this);
    }
    ~FrameKeeper() override {
        if (m_settling.isActive())
            settleNow();
    }

    static FrameKeeper* of(QWidget& window) {
        return dynamic_cast<FrameKeeper*>(
            window.findChild<QObject*>(QLatin1String(keeperName), Qt::FindDirectChildrenOnly));
    }

    // The window put at `normal` in the normal state, by the application rather than the person.
    void placeNormal(const QRect& normal) {
        m_settling.stop();
        m_backToNormal = false;
        if (m_window.windowState() & WindowFrameStore::keptStates)
            m_window.setWindowState(m_window.windowState() & ~WindowFrameStore::keptStates);
        m_window.setGeometry(normal);
        m_normal = m_window.geometry();
        m_state = {};
        save();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::WindowStateChange: {
            const auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
            const Qt::WindowStates now = m_window.windowState();
            // Full screen asked of a maximised window, before the window manager's answer says only full
            // screen.
            if ((old & Qt::WindowMaximized) && (now & Qt::WindowFullScreen))
                m_maximisedBeneath = true;
            if (!event->spontaneous()) {
                // The application's own change comes before the new frame: the frame now is the normal one.
                if (!(old & (WindowFrameStore::keptStates | Qt::WindowMinimized)) &&
                    (now & WindowFrameStore::keptStates))
                    m_normal = m_window.geometry();
                m_requested.start();
            }
            // Checked once the window has settled. The window system may answer a state the application
            // asked for by passing through the normal state (it takes the old state off before it puts the
            // new one on), so nothing settles until it has answered.
            if ((old & WindowFrameStore::keptStates) &&
                !(now & (WindowFrameStore::keptStates | Qt::WindowMinimized)))
                m_backToNormal = true;
            if (m_window.isVisible())
                m_settling.start(settlingMs);
            break;
        }
        case QEvent::Move:
        case QEvent::Resize:
            if (m_window.isVisible())
                m_settling.start(settlingMs);
            break;
        case QEvent::Show:
            // The frame the application shows it with, once the window has placed itself; no move or resize
            // reports it. A window the window manager shows again (no longer minimised) may pass through
            // the normal state on its way back to its own.
            if (event->spontaneous())
                break;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!(m_window.windowState() & (WindowFrameStore::keptStates | Qt::WindowMinimized)))
                        m_normal = m_window.geometry();
                    m_settling.start(settlingMs);
                },
                Qt::QueuedConnection);
            break;
        case QEvent::Close:
            settleNow();
            break;
        case QEvent::Hide:
            if (m_settling.isActive())
                settleNow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // While the window system may still be answering the application's last state change, the state the
    // window is in is not the one it will settle in.
    bool answersRequest() const { return m_requested.isValid() && m_requested.elapsed() < requestAnswerMs; }

    void settle() {
        m_settling.stop();
        if (answersRequest()) {
            m_settling.start(int(requestAnswerMs - m_requested.elapsed()) + 1);
            return;
        }
        settleNow();
    }

    void settleNow() {
        m_settling.stop();
        const Qt::WindowStates states = m_window.windowState();
        // A minimised window has no frame of its own, but keeps the state it goes back to, which the window
        // system remembers for it even where the widget lost it.
        if (states.testFlag(Qt::WindowMinimized)) {
            if (const QWindow* handle = m_window.windowHandle())
                m_state = keptBeside(handle->windowStates() | states);
            save();
            return;
        }
        m_state = keptBeside(states);
        m_maximisedBeneath = m_state.testFlag(Qt::WindowFullScreen) && m_maximisedBeneath;
        if (!m_state) {
            if (std::exchange(m_backToNormal, false) && m_window.geometry() != m_normal) {
                // The window manager does not always know the frame to go back to (a window it was asked
                // to show maximised or full screen, or one brought back in that state): it is put back
                // here, and taken as the normal frame once the window has settled there.
                OnScreenWindow::placeAt(m_window, m_normal);
            } else {
                m_normal = m_window.geometry();
            }
        }
        save();
    }

    // The states kept beside the frame for `states`. The window manager says only full screen of a
    // window made full screen from maximised, which it keeps maximised beneath: so is it kept here.
    Qt::WindowStates keptBeside(Qt::WindowStates states) const {
        Qt::WindowStates kept = states & WindowFrameStore::keptStates;
        if (kept == Qt::WindowFullScreen && (m_maximisedBeneath || m_state.testFlag(Qt::WindowMaximized)))
            kept |= Qt::WindowMaximized;
        return kept;
    }

    void save() {
        if (m_store)
            m_store->saveFrame(m_name, m_normal, m_state);
    }

    std::shared_ptr<WindowFrameStore> m_store;
    QWidget& m_window;
    const QString m_name;
    QRect m_normal;
    Qt::WindowStates m_state;
    // Made full screen while maximised since it last settled.
    bool m_maximisedBeneath = false;
    // Left maximised or full screen for the normal state; the frame it settles at is checked.
    bool m_backToNormal = false;
    // Since the application last changed the window's state.
    QElapsedTimer m_requested;
    QTimer m_settling;
};

} // namespace

void WindowFrameStore::keepFrame(std::shared_ptr<WindowFrameStore> store, QWidget& window,
                                 const QString& name, QSize defaultSize) {
    if (const auto saved = store->frame(name))
        OnScreenWindow::placeAt(window, *saved);
    else
        OnScreenWindow::placeOnPointerScreen(window, defaultSize);
    // Shown in the state it was left in; its frame stays the one it goes back to.
    if (const Qt::WindowStates state = store->state(name))
        window.setWindowState((window.windowState() & ~keptStates) | state);
    OnScreenWindow::keepOnScreenWhenShown(window);
    if (!FrameKeeper::of(window))
        new FrameKeeper(std::move(store), window, name); // owned by the window
}

void WindowFrameStore::keepNormalFrame(QWidget& window) {
    if (!FrameKeeper::of(window))
        new FrameKeeper(nullptr, window, QString()); // owned by the window
}

void WindowFrameStore::resetFrame(QWidget& window, const QString& name, QSize defaultSize,
                                  QSize minimumSize) {
    removeFrame(name);
    QRect centred(QPoint(), defaultSize);
    if (QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        centred.moveCenter(screen->availableGeometry().center());
    const QRect normal = visibleFrame(centred, availableScreens(), primaryScreen(), minimumSize);
    if (FrameKeeper* keeper = FrameKeeper::of(window))
        keeper->placeNormal(normal);
    else
        window.setGeometry(normal);
    saveFrame(name, window.geometry());
}

QRect WindowFrameStore::visibleFrame(const QRect& frame, const QList<QRect>& screens,
                                     const std::optional<QRect>& mainScreen, QSize minimumSize) {
    if (screens.isEmpty())
        return frame;
    for (const QRect& screen : screens) {
        if (screen.contains(frame))
            return frame;
    }
    const auto overlapping = WindowPlacement::screenOverlapping(screens, frame);
    const QRect target = overlapping ? screens[*overlapping] : mainScreen.value_or(screens.first());
    return WindowPlacement::fitted(QRect(frame.topLeft(), frame.size().expandedTo(minimumSize)), target);
}

std::unique_ptr<WindowFrameStore> WindowFrameStore::inMemory() {
    return std::make_unique<MemoryFrames>();
}

std::unique_ptr<WindowFrameStore> WindowFrameStore::jsonFile(const QString& path) {
    return std::make_unique<FileFrames>(path);
}

QString WindowFrameStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/varnik/window-frames.json");
}

} // namespace varnik
