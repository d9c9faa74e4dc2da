#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace varnik::SidebarPainting {

// The blue of selected sidebar rows.
QColor blue();
QColor withAlpha(QColor color, double alpha);
// The row look: blue at 0.12 when selected, else the primary colour at 0.06 while hovered or pressed.
void rowBackground(QPainter& painter, const QRectF& rect, bool selected, bool hoveredOrPressed,
                   const QColor& primary);
// The symbol of that name tinted in `color`; a rounded square when the application has no such symbol.
void symbol(QPainter& painter, const QRect& rect, const QString& name, const QColor& color);

} // namespace varnik::SidebarPainting
