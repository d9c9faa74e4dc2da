#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace varnik {

// Where window frames are kept under an autosave name between runs. Main thread only.
class WindowFrameStore {
public:
    // Gives `window` the frame saved under `name`, kept wholly on the screens as they are now (the first
    // time: `defaultSize`, centred on the pointer's screen), maximised when it was, and saves its frame and
    // whether it is maximised again whenever they change, and when it closes.
    static void keepFrame(std::shared_ptr<WindowFrameStore> store, QWidget& window, const QString& name,
                          QSize defaultSize);

    // Gives `window` the frame kept under `name` (when none is: `defaultSize`, centred on the pointer's
    // screen, its frame included), then keeps it on a screen.
    void restoreFrame(QWidget& window, const QString& name, QSize defaultSize, QSize minimumSize);
    // Forgets the frame kept under `name`, centres the window on its screen at `defaultSize` and keeps that.
    void resetFrame(QWidget& window, const QString& name, QSize defaultSize, QSize minimumSize);
    // Moves and sizes the window, no smaller than `minimumSize`, so that it lies on a screen's visible area.
    static void keepOnScreen(QWidget& window, QSize minimumSize);
    // The frame moved and sized so that it lies on one of the screens' visible frames: kept when one holds
    // it, else on the screen it overlaps most, else on `mainScreen`.
    static QRect visibleFrame(const QRect& frame, const QList<QRect>& screens,
                              const std::optional<QRect>& mainScreen, QSize minimumSize);

    virtual ~WindowFrameStore() = default;

    virtual std::optional<QRect> frame(const QString& name) const = 0;
    virtual void saveFrame(const QString& name, const QRect& frame) = 0;
    virtual void removeFrame(const QString& name) = 0;
    // Whether the window kept under `name` was maximised; its frame is then the one it had before.
    virtual bool isMaximized(const QString& name) const = 0;
    virtual void setMaximized(const QString& name, bool maximized) = 0;

    // Kept in memory only (tests).
    static std::unique_ptr<WindowFrameStore> inMemory();
    // Kept in "window-frames.json" under $XDG_CONFIG_HOME/varnik/ (0600, written atomically), each frame as
    // [x, y, width, height], followed by 1 for a maximised window. A file that cannot be read counts as
    // holding no frames; it is replaced by the next save.
    static std::unique_ptr<WindowFrameStore> jsonFile(const QString& path = defaultPath());
    static QString defaultPath();
};

} // namespace varnik
