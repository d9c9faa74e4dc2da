/*
 * Lays out a symbol and a text label side by side without outer margins, so the pair lines up with
 * plain labels; both constructors end in the one taking symbol options.
 */
#include "Features/Settings/SymbolTitleView.h"

#include <QHBoxLayout>
#include <QLabel>

namespace varnik {

SymbolTitleView::SymbolTitleView(const QString& symbol, const QColor& color, const QString& text,
                                 QWidget* parent)
    : SymbolTitleView({.name = symbol, .color = color}, text, parent) {}

SymbolTitleView::SymbolTitleView(SymbolView::Options symbol, const QString& text, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(std::move(symbol), this));
    layout->addWidget(new QLabel(text, this));
}

} // namespace varnik
