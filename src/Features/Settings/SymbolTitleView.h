#pragma once

#include "Features/Common/SymbolView.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace varnik {

// A form row's title: a bundled symbol in its own colour before the title's text.
class SymbolTitleView final : public QWidget {
    Q_OBJECT
public:
    SymbolTitleView(const QString& symbol, const QColor& color, const QString& text,
                    QWidget* parent = nullptr);
    // The symbol in a role of the palette (the accent), read when painted, so it follows the appearance.
    SymbolTitleView(SymbolView::Options symbol, const QString& text, QWidget* parent = nullptr);
};

} // namespace varnik
