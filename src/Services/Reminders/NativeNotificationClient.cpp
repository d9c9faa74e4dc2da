/*
 * Translates between reminders and the notification centre's requests, in both directions. add()
 * sends what notificationRequest() builds, and pending() reads the centre's list back through
 * reminderRequest(), which tests for that same shape, so the two conversions must change together.
 * The centre is held by a guarded pointer that turns null when the centre is destroyed; calls test
 * it first, and those with a completion still answer, through later().
 */
#include "Services/Reminders/NativeNotificationClient.h"

#include "Platform/NotificationCenterError.h"
#include "Shared/UuidText.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace varnik {

namespace {

// Answers on a later turn of the event loop, as the centre itself would.
template <class F> void later(F&& work) {
    // The application object is the timer's context, so the work runs on its thread and is dropped
    // if the application object is destroyed first.
    QTimer::singleShot(0, QCoreApplication::instance(), std::forward<F>(work));
}

// Whether `text` is the canonical upper-case text of `id`, which `parsedSuffix` (the identifier's text
// after the prefix) names. Compares with the suffix first, which saves formatting the identifier for every
// pending request read back.
bool isCanonicalText(const QString& text, QStringView parsedSuffix, const QUuid& id) {
    // Checked before the comparison, because the suffix may be in lower case itself and an equal
    // text would then pass. Only a to f matter, as the other characters of a UUID's text have no
    // case.
    const bool hasLowerCase =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'a' && c <= u'f'; });
    if (hasLowerCase)
        return false;
    // Parsing settles the case where only the spelling differs: the text "AB..." against the
    // suffix "ab..." is unequal, yet both name the same identifier.
    return text == parsedSuffix || parseUuid(text) == id;
}

} // namespace

NativeNotificationClient::NativeNotificationClient(NotificationCenter* center)
    : m_center(center) {}

void NativeNotificationClient::authorization(
    std::function<void(NotificationAuthorizationStatus)> completion) {
    if (!m_center) {
        // This completion cannot carry an error, so a missing centre is reported as a permission
        // not yet determined.
        later([completion] { completion(NotificationAuthorizationStatus::notDetermined); });
        return;
    }
    m_center->getAuthorizationStatus(std::move(completion));
}

void NativeNotificationClient::requestAuthorization(std::function<void(Result<bool>)> completion) {
    if (!m_center) {
        later([completion] { completion(Error(NotificationCenterError::stateUnavailable)); });
        return;
    }
    m_center->requestAuthorization(NotificationAuthorizationOption::alert |
                                       NotificationAuthorizationOption::sound,
                                   std::move(completion));
}

void NativeNotificationClient::pending(std::function<void(QList<ReminderRequest>)> completion) {
    if (!m_center) {
        later([completion] { completion({}); });
        return;
    }
    m_center->getPendingNotificationRequests([completion](const QList<NotificationRequest>& requests) {
        QList<ReminderRequest> reminders;
        reminders.reserve(requests.size());
        for (const NotificationRequest& request : requests) {
            // Requests without our identifier form are left out, so the result can be shorter than
            // the centre's list.
            if (auto reminder = reminderRequest(request))
                reminders.append(std::move(*reminder));
        }
        completion(std::move(reminders));
    });
}

void NativeNotificationClient::add(const ReminderRequest& request, std::function<void(Status)> completion) {
    if (!m_center) {
        later([completion] { completion(Error(NotificationCenterError::stateUnavailable)); });
        return;
    }
    m_center->add(notificationRequest(request), std::move(completion));
}

void NativeNotificationClient::removeNotifications(const QStringList& identifiers) {
    if (!m_center)
        return;
    // Delivered ones too, so a reminder already in the notification list disappears as well.
    m_center->removeNotifications(identifiers);
}

void NativeNotificationClient::registerCategory() {
    if (m_center)
        m_center->setNotificationCategories({reminderCategory()});
}

NotificationCategory NativeNotificationClient::reminderCategory() {
    return {ReminderNotification::categoryIdentifier,
            {{ReminderNotification::completeActionIdentifier, ReminderNotification::completeActionTitle()}}};
}

NotificationRequest NativeNotificationClient::notificationRequest(const ReminderRequest& request) {
    const QString entryText = uuidText(request.entryID);
    NotificationRequest notification;
    // Derived from the entry alone, so a withdrawal can name the request without knowing its date
    // or text.
    notification.identifier = reminderRequestIdentifier(request.entryID);
    notification.content.title = ReminderNotification::title();
    notification.content.body = request.body;
    notification.content.playsDefaultSound = true;
    notification.content.categoryIdentifier = ReminderNotification::categoryIdentifier;
    notification.content.userInfo = {{ReminderNotification::entryIDKey, entryText}};
    notification.trigger = NotificationTrigger::calendar(request.date);
    return notification;
}

std::optional<ReminderRequest> NativeNotificationClient::reminderRequest(const NotificationRequest& request) {
    const QString& prefix = ReminderNotification::requestIdentifierPrefix;
    if (!request.identifier.startsWith(prefix))
        return std::nullopt;
    // A view into the request's own identifier, valid only while that request lives.
    const QStringView suffix = QStringView(request.identifier).mid(prefix.size());
    const auto entryID = parseUuid(suffix);
    if (!entryID)
        return std::nullopt;

    // A state file can hold anything: only a date the centre could fire counts as a next trigger date.
    Timestamp date = distantPast;
    if (request.trigger && isRepresentable(request.trigger->fireDate))
        date = request.trigger->fireDate;

    const QVariant storedID = request.content.userInfo.value(ReminderNotification::entryIDKey);
    // The stored type is tested before toString(), since a QVariant of another type may convert to
    // text too. Likewise has_value() must come before the trigger is dereferenced. The body is not
    // part of the test; it is handed back as read.
    const bool matchesOurFormat =
        request.content.categoryIdentifier == ReminderNotification::categoryIdentifier &&
        storedID.typeId() == QMetaType::QString && isCanonicalText(storedID.toString(), suffix, *entryID) &&
        request.trigger.has_value() && !request.trigger->repeats;
    // The reminder is still returned, because answering none would hide a pending request that
    // bears our identifier. A repeating trigger with a valid date, for example, comes back with
    // the distant past instead of that date.
    if (!matchesOurFormat)
        date = distantPast;
    // Carries the identifier as read, not one rebuilt from the entry, so the caller can name the
    // very request that is pending.
    return ReminderRequest{*entryID, date, request.content.body, request.identifier};
}

} // namespace varnik
