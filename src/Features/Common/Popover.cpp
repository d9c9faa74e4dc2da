#include "Features/Common/Popover.h"

#include "Features/Common/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

namespace varnik {

Popover::Popover(QWidget* parent)
    : QFrame(parent, Qt::Popup) {
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void Popover::showAt(QWidget* anchor) {
    m_anchor = anchor;
    adjustSize();
    place();
    show();
}

void Popover::place() {
    if (!m_anchor)
        return;
    const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QWidget* window = m_anchor->window();
    const QRect windowArea(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QScreen* screen = m_anchor->screen() ? m_anchor->screen() : QGuiApplication::primaryScreen();
    // Without a screen, the window stands for it.
    const QRect available = screen ? screen->availableGeometry() : windowArea;
    const QPoint position = WindowPlacement::popover(anchor, size(), windowArea, available);
    if (position != pos())
        move(position);
}

void Popover::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // A section that opens grows the popover: its buttons stay on the screen.
    if (isVisible())
        place();
}

void Popover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

} // namespace varnik
