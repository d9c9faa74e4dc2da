#include "Features/Common/SymbolPixmap.h"

#include <QIcon>
#include <QPainter>

namespace varnik::SymbolPixmap {

QPixmap make(const QString& name, const QColor& color, int size, qreal devicePixelRatio) {
    QPixmap pixmap =
        QIcon(QStringLiteral(":/icons/%1.svg").arg(name)).pixmap(QSize(size, size), devicePixelRatio);
    if (pixmap.isNull())
        return pixmap;
    QPainter tint(&pixmap);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(pixmap.rect(), color);
    return pixmap;
}

} // namespace varnik::SymbolPixmap
