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
};

} // namespace varnik
