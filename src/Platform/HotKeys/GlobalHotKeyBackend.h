#pragma once

#include "Shared/Result.h"

#include <QObject>
#include <QString>
#include <Qt>

#include <memory>

namespace varnik {

// The desktop's facility for a system-wide key combination. A grab is named by the handle grab() returns;
// `activated` carries that handle on every press. Main thread only; destroy it before the application.
class GlobalHotKeyBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalHotKeyBackend() override = default;

    // Takes `keys` for this application. Fails, taking nothing, when the desktop refuses them (X11: the X
    // error code, 10 "BadAccess" when another application holds the combination).
    virtual Result<quint32> grab(QKeyCombination keys) = 0;
    // Gives back a grab; an unknown handle is ignored.
    virtual void release(quint32 handle) = 0;
    // For log lines: "X11", "GlobalShortcuts portal".
    virtual QString name() const = 0;

    // The facility of the running desktop: an X11 key grab on the root window when Qt runs on X11 (also
    // under XWayland), the GlobalShortcuts portal on Wayland when the desktop offers it, else none: then
    // only the desktop's own shortcut settings can start `varnik --quick-entry`.
    static std::unique_ptr<GlobalHotKeyBackend> forDesktop();

Q_SIGNALS:
    void activated(quint32 handle);
    // The desktop took back or turned down a grab after grab() returned (the portal answers later).
    void revoked(quint32 handle, const varnik::Error& error);
};

} // namespace varnik
