#include "VarnikWidget/Plugin/TodoWidgetSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace varnik::TodoWidgetSymbols {

namespace {

// Both symbols are drawn on a 16-unit grid and scaled to the size asked for.
constexpr qreal grid = 16;

void drawBoardStack(QPainter& painter) {
    // The front card, and the edges of two cards behind it, each narrower than the one before.
    painter.drawRoundedRect(QRectF(1.5, 6.5, 13, 8), 2, 2);
    painter.drawLine(QPointF(3, 4.25), QPointF(13, 4.25));
    painter.drawLine(QPointF(4.75, 2), QPointF(11.25, 2));
}

void drawOpenApp(QPainter& painter) {
    // The application's square, open at its top trailing corner where the arrow leaves it.
    QPainterPath square;
    square.moveTo(8, 2.5);
    square.lineTo(4.5, 2.5);
    square.arcTo(QRectF(1.5, 2.5, 6, 6), 90, 90);
    square.lineTo(1.5, 11.5);
    square.arcTo(QRectF(1.5, 8.5, 6, 6), 180, 90);
    square.lineTo(10.5, 14.5);
    square.arcTo(QRectF(7.5, 8.5, 6, 6), 270, 90);
    square.lineTo(13.5, 8);
    painter.drawPath(square);
    painter.drawLine(QPointF(6.5, 9.5), QPointF(14, 2));
    QPainterPath head;
    head.moveTo(9.5, 2);
    head.lineTo(14, 2);
    head.lineTo(14, 6.5);
    painter.drawPath(head);
}

} // namespace

QPixmap pixmap(TodoWidgetSymbol symbol, const QColor& color, int size, qreal devicePixelRatio) {
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / grid, size / grid);
    painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (symbol) {
    case TodoWidgetSymbol::boardStack:
        drawBoardStack(painter);
        break;
    case TodoWidgetSymbol::openApp:
        drawOpenApp(painter);
        break;
    }
    return pixmap;
}

} // namespace varnik::TodoWidgetSymbols
