#pragma once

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
};

} // namespace varnik
