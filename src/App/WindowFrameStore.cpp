#include "App/WindowFrameStore.h"

#include "Features/Common/OnScreenWindow.h"
#include "Features/Common/WindowPlacement.h"
#include "Shared/FileSafety.h"
#include "Shared/Logging.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace varnik {

namespace {

// Frames files are tiny; anything larger is not ours.
constexpr qint64 maximumFileSize = 64 * 1024;

class MemoryFrames : public WindowFrameStore {
public:
    std::optional<QRect> frame(const QString& name) const override {
        const auto found = m_frames.constFind(name);
        return found == m_frames.cend() ? std::nullopt : std::optional<QRect>(*found);
    }
    void saveFrame(const QString& name, const QRect& frame) override {
        m_frames.insert(name, frame);
        written();
    }
    void removeFrame(const QString& name) override {
        m_maximized.remove(name);
        if (m_frames.remove(name))
            written();
    }
    bool isMaximized(const QString& name) const override { return m_maximized.contains(name); }
    void setMaximized(const QString& name, bool maximized) override {
        if (maximized == isMaximized(name))
            return;
        if (maximized)
            m_maximized.insert(name);
        else
            m_maximized.remove(name);
        written();
    }

protected:
    virtual void written() {}
    QHash<QString, QRect> m_frames;
    QSet<QString> m_maximized;
};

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
            m_frames.insert(it.key(), rect);
            if (values.size() == 5 && values[4].toInt() == 1)
                m_maximized.insert(it.key());
        }
    }

private:
    void written() override {
        QJsonObject root;
        for (auto it = m_frames.constBegin(); it != m_frames.constEnd(); ++it) {
            QJsonArray values{it->x(), it->y(), it->width(), it->height()};
            if (m_maximized.contains(it.key()))
                values.append(1);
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

// Saves one window's frame a moment after it last moved or changed size (a drag is one save, not a
// hundred), and at once when the window closes or goes.
class FrameSaver final : public QObject {
public:
    FrameSaver(std::shared_ptr<WindowFrameStore> store, QWidget& window, QString name)
        : QObject(&window)
        , m_store(std::move(store))
        , m_window(window)
        , m_name(std::move(name)) {
        m_pending.setSingleShot(true);
        m_pending.setInterval(500);
        connect(&m_pending, &QTimer::timeout, this, &FrameSaver::save);
        window.installEventFilter(this);
    }
    ~FrameSaver() override {
        if (m_pending.isActive())
            save();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // Only a shown window's frame is the user's; the frame of a maximised one is its normal one.
            if (m_window.isVisible() && m_window.normalGeometry().isValid()) {
                m_frame = m_window.normalGeometry();
                m_maximized = m_window.isMaximized();
                m_pending.start();
            }
            break;
        case QEvent::Close:
        case QEvent::Hide:
            if (m_pending.isActive())
                save();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void save() {
        m_pending.stop();
        if (!m_frame.isValid())
            return;
        m_store->saveFrame(m_name, m_frame);
        m_store->setMaximized(m_name, m_maximized);
    }

    std::shared_ptr<WindowFrameStore> m_store;
    QWidget& m_window;
    const QString m_name;
    QRect m_frame;
    bool m_maximized = false;
    QTimer m_pending;
};

} // namespace

void WindowFrameStore::keepFrame(std::shared_ptr<WindowFrameStore> store, QWidget& window,
                                 const QString& name, QSize defaultSize) {
    if (const auto saved = store->frame(name))
        OnScreenWindow::placeAt(window, *saved);
    else
        OnScreenWindow::placeOnPointerScreen(window, defaultSize);
    // Shown maximised; its frame stays the one it goes back to.
    if (store->isMaximized(name))
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    OnScreenWindow::keepOnScreenWhenShown(window);
    new FrameSaver(std::move(store), window, name); // owned by the window
}

void WindowFrameStore::restoreFrame(QWidget& window, const QString& name, QSize defaultSize,
                                    QSize minimumSize) {
    if (const auto saved = frame(name))
        window.setGeometry(*saved);
    else
        // Placed by us, not by the window manager, which may put it partly below the screen's edge.
        OnScreenWindow::placeOnPointerScreen(window, defaultSize);
    keepOnScreen(window, minimumSize);
}

void WindowFrameStore::resetFrame(QWidget& window, const QString& name, QSize defaultSize,
                                  QSize minimumSize) {
    removeFrame(name);
    QRect centred(QPoint(), defaultSize);
    if (QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        centred.moveCenter(screen->availableGeometry().center());
    window.setGeometry(centred);
    keepOnScreen(window, minimumSize);
    saveFrame(name, window.geometry());
}

void WindowFrameStore::keepOnScreen(QWidget& window, QSize minimumSize) {
    QList<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    std::optional<QRect> mainScreen;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        mainScreen = primary->availableGeometry();
    const QRect current = window.geometry();
    const QRect corrected = visibleFrame(current, screens, mainScreen, minimumSize);
    if (corrected != current)
        window.setGeometry(corrected);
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
