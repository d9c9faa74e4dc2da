#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <qnamespace.h>

#include <memory>
#include <optional>

class QWidget;

namespace varnik {

// Where window frames are kept under an autosave name between runs. A window's frame is always its normal
// one, the frame it goes back to; whether it is maximised or full screen is kept apart from it. Main thread
// only.
class WindowFrameStore {
public:
    // The states kept beside the frame. Both at once is a full screen window that goes back to maximised.
    static constexpr Qt::WindowStates keptStates = Qt::WindowMaximized | Qt::WindowFullScreen;

    // Gives `window` the frame saved under `name`, kept wholly on the screens as they are now (the first
    // time: `defaultSize`, centred on the pointer's screen), in the state it was left in, and keeps its
    // normal frame and its state apart from then on: saved whenever they change and when it closes, and
    // the normal frame put back when the window leaves the maximised or full screen state.
    static void keepFrame(std::shared_ptr<WindowFrameStore> store, QWidget& window, const QString& name,
                          QSize defaultSize);
    // The same for a window whose frame lasts only as long as the window does: its normal frame is put
    // back when it leaves the maximised or full screen state, and nothing is saved.
    static void keepNormalFrame(QWidget& window);

    // Forgets the frame kept under `name` and puts the window, in the normal state, at `defaultSize` in the
    // middle of its screen, and keeps that.
    void resetFrame(QWidget& window, const QString& name, QSize defaultSize, QSize minimumSize);
    // The frame moved and sized so that it lies on one of the screens' visible frames: kept when one holds
    // it, else on the screen it overlaps most, else on `mainScreen`.
    static QRect visibleFrame(const QRect& frame, const QList<QRect>& screens,
                              const std::optional<QRect>& mainScreen, QSize minimumSize);

    virtual ~WindowFrameStore() = default;

    // The normal frame kept under `name`.
    virtual std::optional<QRect> frame(const QString& name) const = 0;
    // Of `keptStates`, those the window kept under `name` was in.
    virtual Qt::WindowStates state(const QString& name) const = 0;
    virtual void saveFrame(const QString& name, const QRect& frame, Qt::WindowStates state = {}) = 0;
    virtual void removeFrame(const QString& name) = 0;

    // Kept in memory only (tests).
    static std::unique_ptr<WindowFrameStore> inMemory();
    // Kept in "window-frames.json" under $XDG_CONFIG_HOME/varnik/ (0600, written atomically), each frame as
    // [x, y, width, height], followed by the state when there is one: 1 maximised, 2 full screen, 3 both. A
    // file that cannot be read counts as holding no frames; it is replaced by the next save.
    static std::unique_ptr<WindowFrameStore> jsonFile(const QString& path = defaultPath());
    static QString defaultPath();
};

} // namespace varnik
