#pragma once

#include "Shared/Timestamp.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace varnik {

// Whether the user lets this application show notifications. The raw values are stable: they are stored
// and other code may show them.
enum class NotificationAuthorizationStatus : int {
    notDetermined = 0,
    denied = 1,
    authorized = 2,
    provisional = 3,
    ephemeral = 4,
};

// Every status except "not determined" and "denied" lets notifications through.
inline bool allowsNotifications(NotificationAuthorizationStatus status) {
    return status == NotificationAuthorizationStatus::authorized ||
           status == NotificationAuthorizationStatus::provisional ||
           status == NotificationAuthorizationStatus::ephemeral;
}

// What a permission request asks for.
enum class NotificationAuthorizationOption : unsigned {
    badge = 1u << 0,
    sound = 1u << 1,
    alert = 1u << 2,
    provisional = 1u << 6,
};
using NotificationAuthorizationOptions = QFlags<NotificationAuthorizationOption>;
Q_DECLARE_OPERATORS_FOR_FLAGS(NotificationAuthorizationOptions)

// How a notification that arrives while the application runs is shown.
enum class NotificationPresentationOption : unsigned {
    badge = 1u << 0,
    sound = 1u << 1,
    list = 1u << 3,
    banner = 1u << 4,
};
using NotificationPresentationOptions = QFlags<NotificationPresentationOption>;
Q_DECLARE_OPERATORS_FOR_FLAGS(NotificationPresentationOptions)

// The action identifier of a response in which the user clicked the notification itself.
inline const QString notificationDefaultActionIdentifier = QStringLiteral("default");

// A button offered on the notifications of one category.
struct NotificationAction {
    QString identifier;
    QString title;

    friend bool operator==(const NotificationAction&, const NotificationAction&) = default;
};

// A kind of notification and the actions it offers.
struct NotificationCategory {
    QString identifier;
    QList<NotificationAction> actions;

    friend bool operator==(const NotificationCategory&, const NotificationCategory&) = default;
};

// When a notification is delivered: a point on the wall clock, matched to the second (like a calendar
// trigger on year to second in UTC), so a change of the time zone does not move it.
struct NotificationTrigger {
    Timestamp fireDate = distantPast;
    bool repeats = false;

    // A non-repeating trigger at `date` with any fraction of a second dropped.
    static NotificationTrigger calendar(Timestamp date) { return {std::floor(date), false}; }

    friend bool operator==(const NotificationTrigger&, const NotificationTrigger&) = default;
};

// What a notification shows and carries. `userInfo` holds JSON-representable values only (text, numbers,
// booleans, lists and maps of them): it is stored with the request.
struct NotificationContent {
    QString title;
    QString body;
    QString categoryIdentifier;
    QVariantMap userInfo;
    bool playsDefaultSound = false;

    friend bool operator==(const NotificationContent&, const NotificationContent&) = default;
};

// One notification to deliver. Without a trigger it is delivered at once.
struct NotificationRequest {
    QString identifier;
    NotificationContent content;
    std::optional<NotificationTrigger> trigger;

    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

// A notification that has been delivered and not yet removed or dismissed.
struct DeliveredNotification {
    NotificationRequest request;
    Timestamp date = distantPast;

    friend bool operator==(const DeliveredNotification&, const DeliveredNotification&) = default;
};

// The user's answer to a delivered notification: `notificationDefaultActionIdentifier` for a click on the
// notification itself, else the identifier of the chosen action.
struct NotificationResponse {
    QString actionIdentifier;
    DeliveredNotification notification;

    friend bool operator==(const NotificationResponse&, const NotificationResponse&) = default;
};

} // namespace varnik
