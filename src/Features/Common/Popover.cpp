#include "Features/Common/Popover.h"

#include "Features/Common/WindowPlacement.h"

#include <QEvent>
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
    m_anchor = anchor;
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

void Popover::fitContent() {
    // The height for the width: text that wraps needs more lines than its one-line size hint says.
    QSize ideal = sizeHint();
    if (hasHeightForWidth())
        ideal.setHeight(std::max(ideal.height(), heightForWidth(ideal.width())));
    if (ideal.isValid() && ideal != size())
        resize(ideal);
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
