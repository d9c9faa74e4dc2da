#pragma once

#include <QString>
#include <QtGlobal>

namespace varnik {

// Where a process other than the application (the widget host) sends its reminder work: the application
// alone keeps the notification centre, so the others only ask it to withdraw or reconcile.
namespace ReminderForwarding {

QString busService();   // "org.varnik.Varnik", the application's well-known name
QString busPath();      // "/org/varnik/Reminders"
QString busInterface(); // "org.varnik.Reminders"

// Most identifiers taken from one forwarded withdrawal; a longer list is not one of ours.
inline constexpr qsizetype maximumForwardedIdentifiers = 1000;

} // namespace ReminderForwarding

} // namespace varnik
