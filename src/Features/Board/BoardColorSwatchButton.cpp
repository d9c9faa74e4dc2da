/*
 * Paints a fixed-size colour button wholly from the options given at construction. These have no
 * setter, so showing another colour or selection takes a new button. Clicks are reported through
 * the signals of QAbstractButton.
 */
#include "Features/Board/BoardColorSwatchButton.h"

#include "Features/Common/BoardSymbols.h"

#include <QPainter>
#include <QPainterPath>

namespace varnik {

BoardColorSwatchButton::BoardColorSwatchButton(Options options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options)) {
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_options.title);
    setAccessibleName(m_options.title);
    setCheckable(false);
    // Reachable with Tab, while a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void BoardColorSwatchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = m_options.isDefault ? palette().color(QPalette::WindowText) : m_options.color;
    QPainterPath shape;
    // The inset of 1 leaves room for the pen, which is centred on the path: the 2-wide selected
    // border covers 0 to 2 and 28 to 30, just inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    QColor fill = base;
    fill.setAlphaF(m_options.isDefault ? 0.04f : 0.18f);
    painter.fillPath(shape, fill);
    QColor border = base;
    border.setAlphaF(m_options.isSelected ? 0.95f : 0.4f);
    painter.setPen(QPen(border, m_options.isSelected ? 2.0 : 1.0));
    painter.drawPath(shape);
    // Centred: 9 + 12 + 9 = 30.
    const QRect symbol(9, 9, 12, 12);
    if (m_options.isSelected) {
        painter.drawPixmap(symbol,
                           BoardSymbols::pixmap(QStringLiteral("checkmark"), base, 12, devicePixelRatioF()));
    } else if (m_options.isDefault) {
        painter.drawPixmap(symbol, BoardSymbols::pixmap(QStringLiteral("circle.lefthalf.filled"),
                                                        palette().color(QPalette::PlaceholderText), 12,
                                                        devicePixelRatioF()));
    }
}

} // namespace varnik
