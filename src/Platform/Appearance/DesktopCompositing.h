#pragma once

namespace varnik {

// Whether a compositing manager draws the screen, so that windows (a drag's picture among them) may be
// translucent. On X11 a compositing manager owns the selection _NET_WM_CM_S<screen number>; Wayland
// always composites; any other platform (offscreen) is taken as not compositing. Asked anew each time,
// since a compositor may start or stop while the application runs. Main thread only.
class DesktopCompositing {
public:
    static bool isCompositing();
};

} // namespace varnik
