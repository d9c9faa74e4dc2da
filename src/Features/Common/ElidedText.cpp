/*
 * Reserves the tail's width first and elides only the head into what is left.
 */
#include "Features/Common/ElidedText.h"

#include <QFontMetrics>

namespace varnik::ElidedText {

QString keepingTail(const QFontMetrics& metrics, const QString& head, const QString& tail, int width) {
    const int room = width - metrics.horizontalAdvance(tail);
    // Room no wider than the ellipsis itself would show nothing of the head.
    if (room <= metrics.horizontalAdvance(QChar(0x2026)))
        return metrics.elidedText(head + tail, Qt::ElideRight, width);
    return metrics.elidedText(head, Qt::ElideRight, room) + tail;
}

} // namespace varnik::ElidedText
