#pragma once

#include "Platform/NotificationRequest.h"
#include "Services/Reminders/ReminderScheduling.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

namespace varnik {

// The format of the application's reminder notifications, which the response handler recognises.
namespace ReminderNotification {

inline const QString requestIdentifierPrefix = QStringLiteral("todo-reminder-");
inline const QString categoryIdentifier = QStringLiteral("TODO_REMINDER");
inline const QString completeActionIdentifier = QStringLiteral("TODO_REMINDER_COMPLETE");
inline const QString entryIDKey = QStringLiteral("entryID");

QString title();               // "Todo Reminder"
QString completeActionTitle(); // "Mark Complete"

} // namespace ReminderNotification

// One reminder notification, wanted or pending. The scheduler passes whole seconds only.
struct ReminderRequest {
    QUuid entryID;
    Timestamp date = distantPast;
    QString body;
    // For a pending request, its identifier exactly as the centre holds it (its identifier may spell the
    // entry identifier in lower case), so a stale one can be withdrawn under that very name. Empty for a
    // wanted request; not part of the comparison.
    QString pendingIdentifier = {};

    // Exact comparison of the three fields: no tolerance on the date.
    friend bool operator==(const ReminderRequest& a, const ReminderRequest& b) {
        return a.entryID == b.entryID && a.date == b.date && a.body == b.body;
    }
};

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
