#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace varnik {

// A resource icon (":/icons/<name>.svg") drawn in one colour at a size, for labels beside text.
namespace SymbolPixmap {

// The symbol drawn in `color`, its inner details kept (see tint); a null pixmap when there is no such symbol.
QPixmap make(const QString& name, const QColor& color, int size, qreal devicePixelRatio);

// Colours a rendered symbol. The bundled symbols draw their shape in one grey and their inner details (the
// check inside a filled circle) in white: the shape takes `color` (its alpha too), and the details are cut
// out of it, so that they show whatever lies behind, in light and dark alike, whatever the colour.
void tint(QImage& image, const QColor& color);

} // namespace SymbolPixmap

} // namespace varnik
