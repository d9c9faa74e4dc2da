#include "Features/EntryRows/TodoCompletionButton.h"

#include <QPainter>
#include <QPainterPath>

namespace varnik {

TodoCompletionButton::TodoCompletionButton(QWidget* parent)
    : QAbstractButton(parent) {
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
    const QRectF circle(4, 4, 14, 14);
    if (m_completed) {
        const QColor green(0x34, 0xc7, 0x59);
        painter.setPen(Qt::NoPen);
        painter.setBrush(green);
        painter.drawEllipse(circle);
        QPainterPath check;
        check.moveTo(7.6, 11.2);
        check.lineTo(10, 13.6);
        check.lineTo(14.4, 8.6);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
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
