#pragma once

#include "Features/Common/BoardSymbols.h"

#include <QFile>
#include <QIcon>
#include <QImage>

namespace varnik::test {

// Whether `icon` draws the bundled symbol `name` in `color`, compared pixel by pixel at 16 px. A name without
// its bundled picture never matches: both sides would draw the board symbol in its place.
inline bool drawsSymbol(const QIcon& icon, const QString& name, const QColor& color) {
    if (icon.isNull() || !QFile::exists(QStringLiteral(":/icons/%1.svg").arg(name)))
        return false;
    const auto picture = [](const QPixmap& pixmap) {
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    return picture(icon.pixmap(16, 16)) == picture(BoardSymbols::pixmap(name, color, 16));
}

} // namespace varnik::test
