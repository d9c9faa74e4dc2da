#pragma once

#include <QString>

namespace varnik {

// One value a person can pick in a widget's configuration (for the board widget, a board): an identifier
// the plug-in understands and the title shown for it.
struct WidgetChoice {
    QString id;
    QString title;

    friend bool operator==(const WidgetChoice&, const WidgetChoice&) = default;
};

} // namespace varnik
