#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

namespace varnik {

// The bundled line symbols (resources/icons, named by the symbol names the data stores) drawn in a colour,
// and the display colours of boards' icon colours.
namespace BoardSymbols {

// The symbol as an icon whose shape takes `color`, its inner details kept; an unknown name gives the board
// symbol.
QIcon icon(const QString& name, const QColor& color);
QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);

// The colour of a stored icon colour name; none for a name outside the colour table.
std::optional<QColor> iconColor(const QString& rawValue);
// What a board's icon is drawn in: its icon colour, or `accent` when it has none or an unknown one.
QColor iconTint(const std::optional<QString>& iconColorRawValue, const QColor& accent);

} // namespace BoardSymbols

} // namespace varnik
