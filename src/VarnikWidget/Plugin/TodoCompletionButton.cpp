/*
 * Paints a checkable button by hand in one of two states: a green disc with a white tick, or a
 * ring in the palette's highlight colour. The 16-pixel circle is centred in a wider widget, so
 * clicks beside the mark count too.
 */
#include "VarnikWidget/Plugin/TodoCompletionButton.h"

#include "VarnikWidget/Plugin/TodoWidgetMetrics.h"

#include <QPainter>
#include <QPainterPath>

namespace varnik {

TodoCompletionButton::TodoCompletionButton(int height, QWidget* parent)
    : QAbstractButton(parent)
    , m_height(height) {
    setCheckable(true);
    setFixedSize(24, height);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TodoCompletionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal diameter = 16;
    const QRectF circle(QPointF((width() - diameter) / 2, (height() - diameter) / 2),
                        QSizeF(diameter, diameter));
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(TodoWidgetMetrics::green());
        painter.drawEllipse(circle);
        QPainterPath tick;
        // Offsets are relative to the circle. At height 30 it starts at (4, 7), and the tick runs
        // from (8.5, 15.5) through (11, 18) to (16, 12).
        tick.moveTo(circle.left() + 4.5, circle.center().y() + 0.5);
        tick.lineTo(circle.left() + 7, circle.center().y() + 3);
        tick.lineTo(circle.right() - 4, circle.top() + 5);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
        return;
    }
    QColor accent = palette().color(QPalette::Highlight);
    if (underMouse())
        painter.setBrush(QColor(accent.red(), accent.green(), accent.blue(), 40));
    painter.setPen(QPen(accent, 1.3));
    // Half the pen's 1.3 width falls outside the outline; the inset keeps the ring as large as the
    // disc.
    painter.drawEllipse(circle.adjusted(0.65, 0.65, -0.65, -0.65));
}

} // namespace varnik
