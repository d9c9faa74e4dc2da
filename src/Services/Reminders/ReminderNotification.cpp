/*
 * Supplies the translated notification texts, and builds and checks the request identifiers that
 * tie a notification to its entry.
 */
#include "Services/Reminders/ReminderNotification.h"

#include "Shared/Translate.h"
#include "Shared/UuidText.h"

namespace varnik {

QString ReminderNotification::title() {
    return tr("Todo Reminder");
}

QString ReminderNotification::completeActionTitle() {
    return tr("Mark Complete");
}

QString reminderRequestIdentifier(const QUuid& entryId) {
    return ReminderNotification::requestIdentifierPrefix + uuidText(entryId);
}

bool isReminderRequestIdentifier(QStringView identifier) {
    const QString& prefix = ReminderNotification::requestIdentifierPrefix;
    return identifier.startsWith(prefix) && parseUuid(identifier.mid(prefix.size())).has_value();
}

} // namespace varnik
