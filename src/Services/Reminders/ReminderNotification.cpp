#include "Services/Reminders/NotificationScheduling.h"

#include "Shared/Translate.h"

namespace varnik::ReminderNotification {

QString title() {
    return tr("Todo Reminder");
}

QString completeActionTitle() {
    return tr("Mark Complete");
}

} // namespace varnik::ReminderNotification
