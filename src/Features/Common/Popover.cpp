#include "Features/Common/Popover.h"

#include "Features/Common/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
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
    fitContent();
    place();
    show();
}

bool Popover::event(QEvent* event) {
    const bool handled = QFrame::event(event);
    // The content's layout asks again after each change inside it.
    if (event->type() == QEvent::LayoutRequest)
        fitContent();
    return handled;
}

void Popover::mousePressEvent(QMouseEvent* event) {
    // While it shows, the popover takes every press; one outside it closes it, after which the platform may
    // or may not hand the press on to what lies there. A press on the anchor that is to leave it open is
    // taken here, so it neither closes the popover nor reaches the anchor as a click that would reopen it.
    const QPoint global = event->globalPosition().toPoint();
    if (m_staysOpenOnAnchorPress && m_anchor && m_anchor->isVisible() &&
        !rect().contains(event->position().toPoint()) &&
        m_anchor->rect().contains(m_anchor->mapFromGlobal(global))) {
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void Popover::fitContent() {
    // The content's height for the popover's width: text that wraps takes more lines than its one-line size
    // hint says. The width stays as the popover opened.
    const int ideal = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    if (ideal > 0 && ideal != height())
        resize(width(), ideal);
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
