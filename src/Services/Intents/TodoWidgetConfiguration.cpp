/*
 * Supplies the texts of the widget's board setting; the summary joins a translated prefix with the
 * chosen board's title or a placeholder.
 */
#include "Services/Intents/TodoWidgetConfiguration.h"

#include "Shared/Translate.h"

namespace varnik {

QString TodoWidgetConfiguration::title() {
    return tr("Board");
}

QString TodoWidgetConfiguration::boardParameterTitle() {
    return tr("Board");
}

QString TodoWidgetConfiguration::parameterSummary() const {
    return tr("Show todos from ") + (board ? board->displayTitle() : boardParameterTitle());
}

} // namespace varnik
