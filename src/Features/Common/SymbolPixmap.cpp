#include "Features/Common/SymbolPixmap.h"

#include <QIcon>
#include <QPixmapCache>

#include <algorithm>

namespace varnik::SymbolPixmap {

namespace {

// The grey every bundled symbol draws its shape in; what is lighter than it is an inner detail.
constexpr int shapeGray = 0x8a;

} // namespace

void tint(QImage& image, const QColor& color) {
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb rgb = color.rgb();
    const double opacity = color.alphaF();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) == 0)
                continue;
            // How far the pixel is from the shape's grey towards white: 0 on the shape, 1 on a detail, in
            // between on the smoothed edge where the two meet.
            const double detail =
                std::clamp(double(std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) - shapeGray - 4) /
                               double(0xff - shapeGray - 4),
                           0.0, 1.0);
            const int alpha = int(qAlpha(pixel) * (1.0 - detail) * opacity + 0.5);
            line[x] = qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha);
        }
    }
}

QPixmap make(const QString& name, const QColor& color, int size, qreal devicePixelRatio) {
    // Every row draws the same few symbols: reading and drawing the SVG once per look is enough. The key
    // names everything the picture depends on; the shared pixmap cache bounds the memory.
    const QString key = QStringLiteral("varnik-symbol/%1/%2/%3/%4")
                            .arg(name, color.name(QColor::HexArgb))
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QIcon(QStringLiteral(":/icons/%1.svg").arg(name)).pixmap(QSize(size, size), devicePixelRatio);
    if (pixmap.isNull())
        return pixmap;
    QImage image = pixmap.toImage();
    tint(image, color);
    pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace varnik::SymbolPixmap
