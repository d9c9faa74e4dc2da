#pragma once

#include "Services/Intents/WidgetBoardEntity.h"

#include <QString>

#include <optional>

namespace varnik {

// The widget's one setting: which board it shows (the Inbox when none is chosen).
struct TodoWidgetConfiguration {
    std::optional<WidgetBoardEntity> board;

    static QString title();               // "Board"
    static QString boardParameterTitle(); // "Board"
    // "Show todos from " followed by the chosen board (the parameter's title while none is chosen).
    QString parameterSummary() const;
};

} // namespace varnik
