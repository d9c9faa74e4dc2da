/*
 * Lays out a symbol and a title in one row, with the title at twice the label's default point
 * size.
 */
#include "Features/Sidebar/PaneTitleWidget.h"

#include "Features/Common/SymbolPixmap.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

namespace varnik {

PaneTitleWidget::PaneTitleWidget(const QString& symbolName, const QString& title, QWidget* parent,
                                 const QColor& tint)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* symbol = new QLabel(this);
    // A default QColor is invalid and selects the icon resource as it is; a valid tint draws the
    // symbol in that colour at the screen's pixel ratio.
    symbol->setPixmap(tint.isValid()
                          ? SymbolPixmap::make(symbolName, tint, 28, devicePixelRatioF())
                          : QIcon(QStringLiteral(":/icons/%1.svg").arg(symbolName)).pixmap(28, 28));
    row->addWidget(symbol);
    auto* text = new QLabel(title, this);
    text->setTextFormat(Qt::PlainText);
    QFont font = text->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    row->addWidget(text);
    // The stretch takes the spare width, keeping symbol and title together at the leading edge.
    row->addStretch();
}

} // namespace varnik
