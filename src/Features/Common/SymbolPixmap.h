#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace varnik {

// A resource icon (":/icons/<name>.svg") drawn in one colour at a size, for labels beside text.
namespace SymbolPixmap {

QPixmap make(const QString& name, const QColor& color, int size, qreal devicePixelRatio);

} // namespace SymbolPixmap

} // namespace varnik
