#pragma once

#include <QColor>
#include <QPixmap>

namespace varnik {

// The small line symbols of the widget's messages, drawn in one colour at the size of the text beside them.
enum class TodoWidgetSymbol {
    boardStack, // a stack of cards: no board to show
    openApp,    // an arrow leaving an application's square: open the application
};

namespace TodoWidgetSymbols {

QPixmap pixmap(TodoWidgetSymbol symbol, const QColor& color, int size, qreal devicePixelRatio);

} // namespace TodoWidgetSymbols

} // namespace varnik
