/*
 * Paints a named symbol as a centred square, in a colour resolved at each paint. The size hint
 * follows the font, while the pixels come from SymbolPixmap, whose cache makes repainting cheap.
 */
#include "Features/Common/SymbolView.h"

#include "Features/Common/SymbolPixmap.h"

#include <QPainter>

#include <algorithm>

namespace varnik {

SymbolView::SymbolView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks and hovers go to the widget underneath, so the symbol does not break up a clickable
    // row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(const QString& name, std::optional<QColor> color) {
    if (m_options.name == name && m_options.color == color)
        return;
    m_options.name = name;
    m_options.color = std::move(color);
    update();
}

QColor SymbolView::symbolColor() const {
    return m_options.color.value_or(palette().color(m_options.colorRole));
}

QSize SymbolView::sizeHint() const {
    const int side = fontMetrics().height();
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    const int side = std::min(width(), height());
    if (side <= 0 || m_options.name.isEmpty())
        return;
    QPainter painter(this);
    // A 20 by 16 widget gives a side of 16, drawn 2 from the left.
    const QRect target((width() - side) / 2, (height() - side) / 2, side, side);
    painter.drawPixmap(target, SymbolPixmap::make(m_options.name, symbolColor(), side, devicePixelRatioF()));
}

} // namespace varnik
