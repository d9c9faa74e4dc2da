#include "Features/Sidebar/SidebarPainting.h"

#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace varnik::SidebarPainting {

QColor blue() {
    return QColor(0x0A, 0x84, 0xFF);
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

void rowBackground(QPainter& painter, const QRectF& rect, bool selected, bool hoveredOrPressed,
                   const QColor& primary) {
    QColor fill = Qt::transparent;
    if (selected)
        fill = withAlpha(blue(), 0.12);
    else if (hoveredOrPressed)
        fill = withAlpha(primary, 0.06);
    if (fill.alpha() == 0)
        return;
    QPainterPath shape;
    shape.addRoundedRect(rect, 6, 6);
    painter.fillPath(shape, fill);
}

void symbol(QPainter& painter, const QRect& rect, const QString& name, const QColor& color) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    if (!QFile::exists(path)) {
        QPainterPath square;
        const QRectF inner = QRectF(rect).adjusted(rect.width() * 0.15, rect.height() * 0.15,
                                                   -rect.width() * 0.15, -rect.height() * 0.15);
        square.addRoundedRect(inner, 3, 3);
        painter.fillPath(square, color);
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPixmap pixmap = QIcon(path).pixmap(rect.size(), ratio);
    {
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), color);
    }
    painter.drawPixmap(rect, pixmap);
}

} // namespace varnik::SidebarPainting
