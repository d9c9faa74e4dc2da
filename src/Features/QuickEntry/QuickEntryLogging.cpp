/*
 * Defines the two logging categories, which leave out debug messages by default.
 */
#include "Features/QuickEntry/QuickEntryLogging.h"

namespace varnik {

Q_LOGGING_CATEGORY(logQuickEntry, "varnik.QuickEntry", QtInfoMsg)
Q_LOGGING_CATEGORY(logQuickEntryWindow, "varnik.QuickEntryWindow", QtInfoMsg)

} // namespace varnik
