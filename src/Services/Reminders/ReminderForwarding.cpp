/*
 * Fixes the session bus name, object path and interface to which forwarded reminder calls are
 * addressed.
 */
#include "Services/Reminders/ReminderForwarding.h"

namespace varnik::ReminderForwarding {

QString busService() {
    return QStringLiteral("org.varnik.Varnik");
}

QString busPath() {
    return QStringLiteral("/org/varnik/Reminders");
}

QString busInterface() {
    return QStringLiteral("org.varnik.Reminders");
}

} // namespace varnik::ReminderForwarding
