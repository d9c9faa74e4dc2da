/*
 * Picks the hot key backend: X11 is tried first, the portal follows if Qt's platform name starts
 * with "wayland", and null means that neither is available.
 */
#include "Platform/HotKeys/GlobalHotKeyBackend.h"

#include "Platform/HotKeys/PortalHotKeyBackend.h"
#include "Platform/HotKeys/X11HotKeyBackend.h"

#include <QGuiApplication>

namespace varnik {

std::unique_ptr<GlobalHotKeyBackend> GlobalHotKeyBackend::forDesktop() {
    if (auto x11 = X11HotKeyBackend::forApplication())
        return x11;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        if (auto portal = PortalHotKeyBackend::forSessionBus())
            return portal;
    }
    return nullptr;
}

} // namespace varnik
