#include "Features/Settings/SymbolTitleView.h"

#include "Features/Common/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>

namespace varnik {

SymbolTitleView::SymbolTitleView(const QString& symbol, const QColor& color, const QString& text,
                                 QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView({.name = symbol, .color = color}, this));
    layout->addWidget(new QLabel(text, this));
}

} // namespace varnik
