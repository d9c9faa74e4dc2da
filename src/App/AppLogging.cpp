/*
 * Defines the shell's logging categories, which by default drop messages below info level.
 */
#include "App/AppLogging.h"

namespace varnik {

Q_LOGGING_CATEGORY(logNavigation, "varnik.Navigation", QtInfoMsg)
Q_LOGGING_CATEGORY(logMainWindow, "varnik.MainWindow", QtInfoMsg)
Q_LOGGING_CATEGORY(logWidgetNavigation, "varnik.WidgetNavigation", QtInfoMsg)

} // namespace varnik
