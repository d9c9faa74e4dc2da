/*
 * Adjusts Qt's Fusion style so that the edges of controls stand out from the window. Line edits,
 * spin boxes and combo boxes are drawn by Fusion first and outlined again on top, while check box
 * indicators are painted entirely here. The outline colour is worked out from the option's palette
 * at each paint, so nothing has to be refreshed when the palette changes.
 */
#include "App/AppStyle.h"

#include "Features/Common/ControlContrast.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace varnik {

namespace {

// A grey between the window and its text that stands out from the window by 3:1.
QColor outlineColor(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    return ControlContrast::reaching(window, palette.color(QPalette::WindowText), window,
                                     ControlContrast::controlMinimum);
}

// Draws the outline of an enabled control without the focus over the faint one Fusion drew.
void outline(const QStyleOption& option, QPainter& painter) {
    // A disabled control keeps Fusion's own frame, and a focused one its focus frame.
    if (!(option.state & QStyle::State_Enabled) || (option.state & QStyle::State_HasFocus))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outlineColor(option.palette), 1.0));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the 1-wide pen on whole pixels: a width of 20 is stroked from 0.5
    // to 19.5, where a line at 0 would blur over two columns.
    painter.drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), 2.0, 2.0);
    painter.restore();
}

} // namespace

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // The frame flag is checked so that a frameless spin box or combo box gets no outline.
    if (control == CC_SpinBox) {
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option); spin && spin->frame)
            outline(*option, *painter);
    } else if (control == CC_ComboBox) {
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option); combo && combo->frame)
            outline(*option, *painter);
    }
}

QRect AppStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    QRect rect = QProxyStyle::subElementRect(element, option, widget);
    if (element == SE_CheckBoxIndicator) {
        // With no text beside it the indicator is centred: 16 wide in an option 40 wide, it starts
        // 12 from the left. Only its horizontal place changes.
        if (const auto* box = qstyleoption_cast<const QStyleOptionButton*>(option);
            box && box->text.isEmpty())
            rect.moveLeft(option->rect.x() + (option->rect.width() - rect.width()) / 2);
    }
    return rect;
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    if (element == PE_FrameLineEdit) {
        // Fusion has to draw first, or its frame would cover the outline.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        outline(*option, *painter);
        return;
    }
    if (element != PE_IndicatorCheckBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPalette& palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const bool partial = option->state & State_NoChange;
    // One less than the shorter side, then centred: an indicator of 16 by 20 gives a side of 15,
    // set in by 0.5 and 2.5.
    const qreal side = std::min(option->rect.width(), option->rect.height()) - 1.0;
    const QRectF box(QPointF(option->rect.x() + (option->rect.width() - side) / 2.0,
                             option->rect.y() + (option->rect.height() - side) / 2.0),
                     QSizeF(side, side));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (on || partial) {
        QColor fill = palette.color(QPalette::Highlight);
        if (!enabled)
            fill.setAlphaF(0.4);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(box, 3.0, 3.0);
        // The stroke grows with the box but stays at least 1.5 wide: a side of 15 gives 1.875, a
        // side of 12 or less gives 1.5.
        QPen mark(palette.color(QPalette::HighlightedText), std::max(1.5, side / 8.0), Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(mark);
        painter->setBrush(Qt::NoBrush);
        // Tested before the check mark, so the partial state shows its dash even if State_On is
        // set as well.
        if (partial) {
            painter->drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
                              QPointF(box.right() - side * 0.25, box.center().y()));
        } else {
            // Points are fractions of the side: at 15 the mark runs from (3.3, 7.8) through (6.3,
            // 10.8) to (11.7, 4.5) within the box.
            QPainterPath check;
            check.moveTo(box.left() + side * 0.22, box.top() + side * 0.52);
            check.lineTo(box.left() + side * 0.42, box.top() + side * 0.72);
            check.lineTo(box.left() + side * 0.78, box.top() + side * 0.30);
            painter->drawPath(check);
        }
    } else {
        // A disabled box uses the text colour at quarter opacity instead of the contrast colour.
        QColor border = enabled ? outlineColor(palette) : palette.color(QPalette::Text);
        if (!enabled)
            border.setAlphaF(0.25f);
        painter->setPen(QPen(border, 1.0));
        painter->setBrush(palette.color(QPalette::Base));
        painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.0, 3.0);
    }
    painter->restore();
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
    // A menu taller than the screen then scrolls instead of breaking into columns.
    if (hint == SH_Menu_Scrollable)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace varnik
