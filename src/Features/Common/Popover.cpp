#include "Features/Common/Popover.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace varnik {

Popover::Popover(QWidget* parent)
    : QFrame(parent, Qt::Popup) {
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void Popover::showAt(QWidget* anchor) {
    adjustSize();
    QPoint position = anchor->mapToGlobal(QPoint(0, anchor->height()));
    // Opened from near the window's right edge, it ends at the anchor's right edge instead of reaching past
    // the window.
    const QWidget* window = anchor->window();
    const int windowRight = window->mapToGlobal(QPoint(window->width(), 0)).x();
    if (position.x() + width() > windowRight) {
        const int windowLeft = window->mapToGlobal(QPoint(0, 0)).x();
        position.setX(std::max(windowLeft, anchor->mapToGlobal(QPoint(anchor->width(), 0)).x() - width()));
    }
    const QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (position.y() + height() > area.bottom())
            position.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
        position.setX(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() - width())));
        position.setY(std::max(position.y(), area.top()));
    }
    move(position);
    show();
}

void Popover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

} // namespace varnik
