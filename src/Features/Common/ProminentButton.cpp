/*
 * Paints the whole button from the palette, without the style: the fill, then the focus ring, then
 * the title.
 */
#include "Features/Common/ProminentButton.h"

#include <QPainter>
#include <QStyle>

namespace varnik {

void ProminentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    QColor fill = colours.color(QPalette::Highlight);
    QColor title = colours.color(QPalette::HighlightedText);
    if (!isEnabled()) {
        fill.setAlphaF(0.45f);
        title.setAlphaF(0.8f);
    } else if (isDown()) {
        fill = fill.darker(115);
    }
    // Inset by 1.5 to leave room for the focus ring: its 1.5 wide pen, centred 0.75 in, covers 0
    // to 1.5 from the edge.
    const QRectF bezel = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bezel, 6, 6);
    if (hasFocus()) {
        QColor ring = colours.color(QPalette::Highlight);
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 7, 7);
    }
    painter.setPen(title);
    // The mnemonic flag keeps the ampersand of a shortcut letter from being drawn.
    painter.drawText(bezel, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

} // namespace varnik
