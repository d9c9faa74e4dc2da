#pragma once

#include "Services/Reminders/ReminderNotification.h"

#include <QStringList>

namespace varnik {

// The side of the notification centre that the services use: withdrawing reminder notifications.
class ReminderNotificationClient {
public:
    virtual ~ReminderNotificationClient() = default;

    // Removes the pending and delivered notifications with these identifiers. Only reminder identifiers are
    // kept; when none remain nothing is asked of the centre. Never fails, returns at once.
    void cancel(const QStringList& identifiers);

protected:
    // Called with a non-empty list of reminder identifiers only.
    virtual void removeNotifications(const QStringList& identifiers) = 0;
};

} // namespace varnik
