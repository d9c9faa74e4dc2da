#pragma once

#include <QLoggingCategory>

namespace varnik {

// The desktop notification centre's own log category, "varnik.NotificationCenter".
Q_DECLARE_LOGGING_CATEGORY(logNotificationCenter)

} // namespace varnik
