/*
 * Draws a button with a symbol, a title and an optional trailing text, in a search look or as a
 * row that can be selected, and leaves presses and clicks to QAbstractButton. The setters store a
 * value and ask for a repaint; paintEvent works everything out from those values, the palette and
 * the hover flag. The trailing text is placed first, and the title is shortened to the room that
 * remains.
 */
#include "Features/Sidebar/SidebarButtonWidget.h"

#include "Features/Sidebar/SidebarPainting.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>

namespace varnik {

SidebarButtonWidget::SidebarButtonWidget(const QString& symbolName, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbolName(symbolName) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab but not by a click, so a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The size hint reads the style, so the layout is told as well as the painter.
void SidebarButtonWidget::setStyle(Style style) {
    m_style = style;
    updateGeometry();
    update();
}

void SidebarButtonWidget::setSymbolColor(const std::optional<QColor>& color) {
    m_symbolColor = color;
    update();
}

// No new layout is needed: the size hint does not count this text, which takes its room from the
// title.
void SidebarButtonWidget::setTrailingText(const QString& text) {
    m_trailingText = text;
    update();
}

void SidebarButtonWidget::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    QAccessible::State changed;
    // Names the flag that has changed, not its new value, so it is set when the selection ends
    // too. The early return above keeps assistive tools from hearing of a change that did not
    // happen.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

QSize SidebarButtonWidget::sizeHint() const {
    const int vertical = m_style == Style::search ? 8 : 8;
    // The title's width plays no part; a long title is cut with an ellipsis instead of widening
    // the button.
    return {160, fontMetrics().height() + 2 * vertical};
}

QSize SidebarButtonWidget::minimumSizeHint() const {
    return {60, sizeHint().height()};
}

void SidebarButtonWidget::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarButtonWidget::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarButtonWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is 1 wide and centred on its path, so half a pixel of inset keeps it whole
    // within the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 6, 6);
    const QColor primary = palette().color(QPalette::WindowText);
    QColor text = primary;
    if (m_style == Style::search) {
        painter.fillPath(shape, m_hovered ? SidebarPainting::withAlpha(SidebarPainting::blue(), 0.14)
                                          : SidebarPainting::withAlpha(primary, 0.035));
        painter.setPen(QPen(SidebarPainting::withAlpha(primary, 0.07), 1));
        painter.drawPath(shape);
        text = palette().color(QPalette::PlaceholderText);
    } else {
        // A button held down looks hovered, which gives a press from the keyboard a visible effect
        // too.
        SidebarPainting::rowBackground(painter, bounds, m_selected, m_hovered || isDown(), primary);
        if (m_selected)
            text = SidebarPainting::blue();
    }
    if (hasFocus()) {
        painter.setPen(QPen(SidebarPainting::withAlpha(SidebarPainting::blue(), 0.5), 1));
        painter.drawPath(shape);
    }

    const int padding = 10;
    const int symbolSize = qMin(fontMetrics().height(), 18);
    QRect content = rect().adjusted(padding, 0, -padding, 0);
    const QRect symbolRect(content.left(), (height() - symbolSize) / 2, symbolSize, symbolSize);
    // A colour set for the symbol wins over the text colour, even while the button is selected.
    SidebarPainting::symbol(painter, symbolRect, m_symbolName, m_symbolColor.value_or(text));
    // QRect::right() is the last pixel inside, so adding 9 leaves 8 free: a symbol from 10 to 26
    // puts the title at 35.
    content.setLeft(symbolRect.right() + 9);
    painter.setFont(font());
    if (!m_trailingText.isEmpty()) {
        QFont small = font();
        small.setPixelSize(10);
        painter.setFont(small);
        painter.setPen(text);
        const int width = QFontMetrics(small).horizontalAdvance(m_trailingText);
        painter.drawText(QRect(content.right() - width, 0, width, height()), Qt::AlignVCenter,
                         m_trailingText);
        // In a button 160 wide the content ends at 149. A trailing text 30 wide starts at 119, and
        // the title then ends at 111, which keeps it clear of that text.
        content.setRight(content.right() - width - 8);
        painter.setFont(font());
    }
    painter.setPen(text);
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(this->text(), Qt::ElideRight, content.width()));
}

} // namespace varnik
