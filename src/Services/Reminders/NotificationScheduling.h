#pragma once

#include "Platform/NotificationRequest.h"
#include "Services/Reminders/ReminderNotification.h"
#include "Services/Reminders/ReminderNotificationClient.h"
#include "Services/Reminders/ReminderRequest.h"
#include "Shared/Result.h"

#include <QList>

#include <functional>

namespace varnik {

// How the reminder scheduler reaches the notification centre; `cancel` comes from the services' side.
// Every answer arrives through its completion, later, on the main thread.
class NotificationScheduling : public ReminderNotificationClient {
public:
    // The current permission. Never fails.
    virtual void authorization(std::function<void(NotificationAuthorizationStatus)> completion) = 0;
    // Asks for permission (alert and sound); answers whether it was granted.
    virtual void requestAuthorization(std::function<void(Result<bool>)> completion) = 0;
    // The reminder requests read back from the centre's pending requests, in its order. Never fails.
    virtual void pending(std::function<void(QList<ReminderRequest>)> completion) = 0;
    // Schedules one reminder's notification.
    virtual void add(const ReminderRequest& request, std::function<void(Status)> completion) = 0;
};

} // namespace varnik
