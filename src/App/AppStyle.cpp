#include "App/AppStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace varnik {

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    if (element != PE_IndicatorCheckBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPalette& palette = option->palette;
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const bool partial = option->state & State_NoChange;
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
        QPen mark(palette.color(QPalette::HighlightedText), std::max(1.5, side / 8.0), Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(mark);
        painter->setBrush(Qt::NoBrush);
        if (partial) {
            painter->drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
                              QPointF(box.right() - side * 0.25, box.center().y()));
        } else {
            QPainterPath check;
            check.moveTo(box.left() + side * 0.22, box.top() + side * 0.52);
            check.lineTo(box.left() + side * 0.42, box.top() + side * 0.72);
            check.lineTo(box.left() + side * 0.78, box.top() + side * 0.30);
            painter->drawPath(check);
        }
    } else {
        QColor border = palette.color(QPalette::Text);
        border.setAlphaF(enabled ? 0.5 : 0.25);
        painter->setPen(QPen(border, 1.0));
        painter->setBrush(palette.color(QPalette::Base));
        painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.0, 3.0);
    }
    painter->restore();
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
    if (hint == SH_Menu_Scrollable)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace varnik
