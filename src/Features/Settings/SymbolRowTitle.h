#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace varnik {

// A form row's title: a bundled symbol in its own colour before the title's text.
class SymbolRowTitle final : public QWidget {
    Q_OBJECT
public:
    SymbolRowTitle(const QString& symbol, const QColor& color, const QString& text,
                   QWidget* parent = nullptr);
};

} // namespace varnik
