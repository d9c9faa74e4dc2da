/*
 * Builds the default combined removal from the two separate ones, pending requests first; a
 * derived centre can override it.
 */
#include "Platform/NotificationCenter.h"

namespace varnik {

NotificationCenter::NotificationCenter(QObject* parent)
    : QObject(parent) {}

NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::removeNotifications(const QStringList& identifiers) {
    removePendingNotificationRequests(identifiers);
    removeDeliveredNotifications(identifiers);
}

} // namespace varnik
