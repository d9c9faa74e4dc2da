#pragma once

#include <QEasingCurve>

namespace varnik {

// How the widget's rows move when its list changes.
struct TodoWidgetMotion {
    static constexpr int durationMs = 500;
    // The list's motion: fast at first, settling gently.
    static QEasingCurve list();
    // A plain ease-out, for fading alone.
    static QEasingCurve easeOut();
};

} // namespace varnik
