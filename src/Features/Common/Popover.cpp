#include "Features/Common/Popover.h"

#include "Shared/WindowPlacement.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace varnik {

Popover::Popover(QWidget* parent)
    : QFrame(parent, Qt::Popup) {
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control inside it, as without the scroll area.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_scroll->setWidget(m_content);
    m_content->installEventFilter(this);
    layout->addWidget(m_scroll);
}

void Popover::showAt(QWidget* anchor) {
    m_anchor = anchor;
    m_content->adjustSize();
    fitContent();
    place();
    show();
}

bool Popover::event(QEvent* event) {
    const bool handled = QFrame::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitContent();
    return handled;
}

bool Popover::eventFilter(QObject* watched, QEvent* event) {
    // The content's layout asks again after each change inside it.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        fitContent();
    // The wheel reaches the control under the pointer first, and a menu button, a calendar or a field would
    // take it for itself (a menu button changing its choice): the popover scrolls instead.
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
        const auto* widget = static_cast<const QWidget*>(watched);
        if (m_content->isAncestorOf(widget) && !keepsWheel(*widget)) {
            QCoreApplication::sendEvent(m_scroll->verticalScrollBar(), event);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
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

QRect Popover::room() const {
    const QScreen* screen = m_anchor && m_anchor->screen() ? m_anchor->screen() : this->screen();
    screen = screen ? screen : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (!m_anchor)
        return available;
    const QWidget* window = m_anchor->window();
    const QRect windowArea(window->mapToGlobal(QPoint(0, 0)), window->size());
    // Without a screen, the window stands for it.
    const QRect shared = available.isValid() ? windowArea.intersected(available) : windowArea;
    return shared.isEmpty() ? windowArea : shared;
}

void Popover::fitContent() {
    // The content's height for the popover's width: text that wraps takes more lines than its one-line size
    // hint says. The width stays as the popover opened, or as its owner fixed it.
    const int frame = 2 * frameWidth();
    const bool fixedWidth = minimumWidth() == maximumWidth();
    int width = fixedWidth
                    ? minimumWidth()
                    : std::max(m_content->sizeHint().width(), m_content->minimumSizeHint().width()) + frame;
    const int contentHeight = m_content->hasHeightForWidth() ? m_content->heightForWidth(width - frame)
                                                             : m_content->sizeHint().height();
    if (contentHeight <= 0)
        return;
    int height = contentHeight + frame;
    const int roomHeight = room().height();
    const bool scrolls = roomHeight > 0 && height > roomHeight;
    if (scrolls) {
        height = roomHeight;
        // The scroll bar goes beside the content, which keeps its width.
        if (!fixedWidth)
            width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll->verticalScrollBar());
    }
    m_scroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (QSize(width, height) != size())
        resize(width, height);
}

void Popover::place() {
    if (!m_anchor)
        return;
    const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QRect area = room();
    const QPoint position = WindowPlacement::popover(anchor, size(), area, area);
    if (position != pos())
        move(position);
}

void Popover::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // A section that opens grows the popover: it stays inside its window.
    if (isVisible())
        place();
}

bool Popover::keepsWheel(const QWidget& widget) const {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    for (const QWidget* up = &widget; up && up != m_content; up = up->parentWidget()) {
        const bool stepsOrScrolls = qobject_cast<const QAbstractSpinBox*>(up) ||
                                    qobject_cast<const QAbstractScrollArea*>(up) ||
                                    qobject_cast<const QAbstractSlider*>(up);
        if (stepsOrScrolls)
            return up == focus || up->isAncestorOf(focus);
    }
    return false;
}

void Popover::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // The wheel gives no control inside the keyboard: a field that the scrolling brings under the pointer
    // would take the focus, then the wheel, and change its value.
    for (QWidget* control : m_content->findChildren<QWidget*>())
        if (control->focusPolicy() == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
    // Wheel events go to the control under the pointer, inside the content, before the popover sees them.
    qApp->installEventFilter(this);
}

void Popover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    qApp->removeEventFilter(this);
    Q_EMIT closed();
}

} // namespace varnik
