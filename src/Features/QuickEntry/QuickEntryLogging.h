#pragma once

#include <QLoggingCategory>

namespace varnik {

// The draft's log lines and the panel's.
Q_DECLARE_LOGGING_CATEGORY(logQuickEntry)
Q_DECLARE_LOGGING_CATEGORY(logQuickEntryWindow)

} // namespace varnik
