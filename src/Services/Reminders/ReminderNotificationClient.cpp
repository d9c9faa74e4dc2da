/*
 * Narrows a cancellation to reminder identifiers before the subclass removes them.
 */
#include "Services/Reminders/ReminderNotificationClient.h"

namespace varnik {

void ReminderNotificationClient::cancel(const QStringList& identifiers) {
    QStringList kept;
    for (const QString& identifier : identifiers) {
        // Others are dropped silently; order and duplicates are kept.
        if (isReminderRequestIdentifier(identifier))
            kept.append(identifier);
    }
    if (!kept.isEmpty())
        removeNotifications(kept);
}

} // namespace varnik
