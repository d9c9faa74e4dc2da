/*
 * Draws the background and the symbol of a sidebar row with a painter supplied by the caller. The
 * background is a tint chosen by state, with selection taking precedence over hovering. Symbols
 * take one of three paths: a few names are drawn as strokes, names without an icon resource become
 * a filled square, and the rest are tinted pixmaps.
 */
#include "Features/Sidebar/SidebarPainting.h"

#include "Features/Common/SymbolPixmap.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace varnik::SidebarPainting {

QColor blue() {
    return QColor(0x0A, 0x84, 0xFF);
}

QColor withAlpha(QColor color, double alpha) {
    // Replaces the colour's own alpha instead of multiplying it, so a translucent input does not
    // come out fainter.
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
    // A row neither selected nor hovered keeps the transparent fill and needs no path.
    if (fill.alpha() == 0)
        return;
    QPainterPath shape;
    shape.addRoundedRect(rect, 6, 6);
    painter.fillPath(shape, fill);
}

void symbol(QPainter& painter, const QRect& rect, const QString& name, const QColor& color) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    if (name == QLatin1String("plus")) {
        // Leaves a fifth free on each side: a 20 pixel square gets strokes 12 pixels long.
        const QRectF inner = QRectF(rect).adjusted(rect.width() * 0.2, rect.height() * 0.2,
                                                   -rect.width() * 0.2, -rect.height() * 0.2);
        // Saved and restored so that the caller's pen survives the drawing.
        painter.save();
        painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(inner.center().x(), inner.top()),
                         QPointF(inner.center().x(), inner.bottom()));
        painter.drawLine(QPointF(inner.left(), inner.center().y()),
                         QPointF(inner.right(), inner.center().y()));
        painter.restore();
        return;
    }
    if (name == QLatin1String("circle") || name == QLatin1String("text.alignleft")) {
        const QRectF inner = QRectF(rect).adjusted(rect.width() * 0.12, rect.height() * 0.12,
                                                   -rect.width() * 0.12, -rect.height() * 0.12);
        painter.save();
        painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        if (name == QLatin1String("circle")) {
            painter.drawEllipse(inner);
        } else {
            for (int line = 0; line < 4; ++line) {
                // Puts the four lines at 0.10, 0.37, 0.64 and 0.91 of the height; the second and
                // fourth are cut to 0.7 of the width, like ragged text.
                const qreal y = inner.top() + inner.height() * (0.1 + 0.27 * line);
                painter.drawLine(QPointF(inner.left(), y),
                                 QPointF(inner.left() + inner.width() * (line % 2 ? 0.7 : 1.0), y));
            }
        }
        painter.restore();
        return;
    }
    // Tested after the stroked names, which therefore need no icon file.
    if (!QFile::exists(path)) {
        QPainterPath square;
        const QRectF inner = QRectF(rect).adjusted(rect.width() * 0.15, rect.height() * 0.15,
                                                   -rect.width() * 0.15, -rect.height() * 0.15);
        square.addRoundedRect(inner, 3, 3);
        painter.fillPath(square, color);
        return;
    }
    // The pixmap is requested for the shorter side and the device's pixel ratio, then drawn to
    // fill the rectangle.
    painter.drawPixmap(rect,
                       SymbolPixmap::make(name, color, std::min(rect.width(), rect.height()),
                                          painter.device() ? painter.device()->devicePixelRatioF() : 1.0));
}

} // namespace varnik::SidebarPainting
