#include "Features/Common/SymbolPixmap.h"

#include <QIcon>
#include <QPainter>
#include <QPixmapCache>

namespace varnik::SymbolPixmap {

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
    {
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), color);
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace varnik::SymbolPixmap
