#pragma once

#include <QWidget>

namespace varnik::WidgetVisibility {

// Shows or hides `widget` like setVisible, without the work an explicit show does while its parent is
// hidden (polishing it and activating its layout at once, long before it is laid out for real): a child
// that is not hidden is shown with its parent anyway.
inline void set(QWidget& widget, bool visible) {
    if (visible == !widget.isHidden())
        return;
    widget.setVisible(visible);
}

} // namespace varnik::WidgetVisibility
