#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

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

// The notification request identifier of an entry's reminder: "todo-reminder-" + the upper-case identifier.
QString reminderRequestIdentifier(const QUuid& entryId);
// True for exactly "todo-reminder-" followed by a valid identifier text.
bool isReminderRequestIdentifier(QStringView identifier);

} // namespace varnik
