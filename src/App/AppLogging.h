#pragma once

#include <QLoggingCategory>

namespace varnik {

// Categories of the application shell, beside the core's (Shared/Logging.h).
Q_DECLARE_LOGGING_CATEGORY(logNavigation)
Q_DECLARE_LOGGING_CATEGORY(logMainWindow)
Q_DECLARE_LOGGING_CATEGORY(logWidgetNavigation)

} // namespace varnik
