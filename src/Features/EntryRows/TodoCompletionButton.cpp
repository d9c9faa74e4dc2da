/*
 * Paints a round check control in one of two looks chosen by a completed flag, which a click
 * leaves alone: the owner sets it.
 */
#include "Features/EntryRows/TodoCompletionButton.h"

#include <QPainter>
#include <QPainterPath>

namespace varnik {

TodoCompletionButton::TodoCompletionButton(QWidget* parent)
    : QAbstractButton(parent) {
    // Fixed, so a layout can't stretch the control.
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(tr("Moves this todo to Completed"));
}

void TodoCompletionButton::setCompleted(bool completed) {
    m_completed = completed;
    update();
}

QSize TodoCompletionButton::sizeHint() const {
    return {22, 22};
}

void TodoCompletionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double diameter = 14;
    // In the 22 square, (22 - 14) / 2 = 4 is left on each side, which leaves room for the focus
    // ring drawn 2 outside the circle.
    const QRectF circle((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
    if (m_completed) {
        const QColor green(0x34, 0xc7, 0x59);
        painter.setPen(Qt::NoPen);
        painter.setBrush(green);
        painter.drawEllipse(circle);
        // The check's points count from the circle's corner: (3.6, 7.2) lands at (7.6, 11.2) in
        // the widget.
        const auto at = [&circle](double x, double y) { return circle.topLeft() + QPointF(x, y); };
        QPainterPath check;
        check.moveTo(at(3.6, 7.2));
        check.lineTo(at(6, 9.6));
        check.lineTo(at(10.4, 4.6));
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
        // The completed look ends here, without dimming or a focus ring.
        return;
    }
    QColor accent = palette().color(QPalette::Highlight);
    if (!isEnabled())
        accent.setAlphaF(0.45);
    painter.setPen(QPen(accent, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    if (hasFocus()) {
        painter.setPen(QPen(accent, 1));
        painter.drawEllipse(circle.adjusted(-2, -2, 2, 2));
    }
}

} // namespace varnik
