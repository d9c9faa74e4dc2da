#pragma once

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
    // time: `defaultSize`, centred on the pointer's screen), and saves its frame again whenever it moves or
    // changes size, and when it closes.
    static void keepFrame(std::shared_ptr<WindowFrameStore> store, QWidget& window, const QString& name,
                          QSize defaultSize);

    virtual ~WindowFrameStore() = default;

    virtual std::optional<QRect> frame(const QString& name) const = 0;
    virtual void saveFrame(const QString& name, const QRect& frame) = 0;
    virtual void removeFrame(const QString& name) = 0;

    // Kept in memory only (tests).
    static std::unique_ptr<WindowFrameStore> inMemory();
    // Kept in "window-frames.json" under $XDG_CONFIG_HOME/varnik/ (0600, written atomically). A file that
    // cannot be read counts as holding no frames; it is replaced by the next save.
    static std::unique_ptr<WindowFrameStore> jsonFile(const QString& path = defaultPath());
    static QString defaultPath();
};

} // namespace varnik
