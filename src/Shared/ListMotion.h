#pragma once

#include <QEasingCurve>

namespace varnik {

// How rows move when their list changes, in every list that animates.
struct ListMotion {
    static constexpr int durationMs = 500;
    // The list's motion: fast at first, settling gently.
    static QEasingCurve list();
    // A plain ease-out, for fading alone.
    static QEasingCurve easeOut();

    // Whether the desktop asks for less motion. The desktop has one such setting per session, so the
    // application keeps one value, current from the desktop's (full motion until it is known); lists read
    // it when a change starts.
    static bool isReduced();
    static void setReduced(bool reduced);
};

} // namespace varnik
