#pragma once

#include <QString>

namespace varnik {

// An intent a widget's face asks the host to run in the plug-in, for example completing one todo.
struct WidgetAction {
    QString intent;
    QString argument;

    friend bool operator==(const WidgetAction&, const WidgetAction&) = default;
};

} // namespace varnik
