/*
 * Paints a flat icon button by hand, without QToolButton's own painting: the hover wash lies under
 * the symbol and the focus ring on top. The enter and leave handlers flip m_hovered and request a
 * repaint before passing the event on. Palette colours are looked up at each paint, so none are
 * stored here.
 */
#include "Features/Common/IconButton.h"

#include "Features/Common/SymbolPixmap.h"

#include <QPainter>
#include <QPainterPath>

namespace varnik {

IconButton::IconButton(Options options, QWidget* parent)
    : QToolButton(parent)
    , m_options(std::move(options)) {
    setAutoRaise(true);
    // Tab reaches the button, but a click does not give it the focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(m_options.title);
    setToolTip(m_options.toolTip.isEmpty() ? m_options.title : m_options.toolTip);
    // In the constructor this call reaches IconButton's own sizeHint, so a subclass's override
    // would not change the fixed size.
    setFixedSize(sizeHint());
}

QColor IconButton::symbolColor() const {
    return m_options.color.isValid() ? m_options.color : palette().color(m_options.colorRole);
}

QSize IconButton::sizeHint() const {
    return {22, 22};
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    if (m_hovered && isEnabled()) {
        QColor wash = text;
        wash.setAlphaF(0.08);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(shape, wash);
    }
    QColor color = symbolColor();
    if (!isEnabled())
        color.setAlphaF(0.4);
    // Centred: (22 - 14) / 2 leaves 4 on each side.
    painter.drawPixmap(QRect(QPoint(4, 4), QSize(14, 14)),
                       SymbolPixmap::make(m_options.iconName, color, 14, devicePixelRatioF()));
    if (hasFocus()) {
        QColor focus = palette().color(QPalette::Highlight);
        painter.setPen(QPen(focus, 1.5));
        // The inset of 1 keeps the outer half of the 1.5 pen, 0.75, inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
}

void IconButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QToolButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QToolButton::leaveEvent(event);
}

} // namespace varnik
