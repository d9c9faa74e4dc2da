/*
 * Defines the shared log category, with debug messages off by default.
 */
#include "Platform/NotificationLogging.h"

namespace varnik {

Q_LOGGING_CATEGORY(logNotificationCenter, "varnik.NotificationCenter", QtInfoMsg)

} // namespace varnik
