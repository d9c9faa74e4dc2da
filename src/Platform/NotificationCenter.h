#pragma once

#include "Platform/NotificationRequest.h"
#include "Shared/Result.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace varnik {

// Receives what the user does with this application's notifications. Called on the centre's thread.
class NotificationCenterDelegate {
public:
    virtual ~NotificationCenterDelegate() = default;

    // Asked before a delivered notification is shown while the application runs; the answer decides
    // whether it is shown (banner or list) and whether it plays its sound.
    virtual void willPresent(const DeliveredNotification& notification,
                             std::function<void(NotificationPresentationOptions)> completion) = 0;

    // The user clicked the notification or one of its actions; call `completion` once handled.
    virtual void didReceive(const NotificationResponse& response, std::function<void()> completion) = 0;
};

// The desktop's notification centre as this application uses it: permission, categories with actions,
// pending requests with a wall-clock trigger, delivered notifications, and a delegate for responses.
//
// All calls are made on the thread the centre lives on (the main thread). Every completion is called
// later on that same thread, never from inside the call that takes it, and not at all once the centre is
// destroyed. A null completion is allowed where the caller does not need the answer.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    explicit NotificationCenter(QObject* parent = nullptr);
    ~NotificationCenter() override;

    // The current permission. Never fails. authorizationChanged() tells when to read it again.
    virtual void getAuthorizationStatus(std::function<void(NotificationAuthorizationStatus)> completion) = 0;

    // Asks for permission when it is undecided; answers whether notifications are allowed afterwards.
    virtual void requestAuthorization(NotificationAuthorizationOptions options,
                                      std::function<void(Result<bool>)> completion) = 0;

    // Replaces every registered category with `categories`.
    virtual void setNotificationCategories(const QList<NotificationCategory>& categories) = 0;
    virtual QList<NotificationCategory> notificationCategories() const = 0;

    // Schedules `request`, replacing a pending request with the same identifier.
    virtual void add(const NotificationRequest& request, std::function<void(Status)> completion) = 0;

    // The requests not yet delivered, in the order they were added. Never fails.
    virtual void
    getPendingNotificationRequests(std::function<void(QList<NotificationRequest>)> completion) = 0;

    // The notifications delivered and not yet removed or dismissed, oldest first. Never fails.
    virtual void getDeliveredNotifications(std::function<void(QList<DeliveredNotification>)> completion) = 0;

    // Remove the requests or notifications with these identifiers; unknown identifiers are ignored.
    virtual void removePendingNotificationRequests(const QStringList& identifiers) = 0;
    virtual void removeDeliveredNotifications(const QStringList& identifiers) = 0;
    // Both of the above for the same identifiers, as one change where the centre can make it one.
    virtual void removeNotifications(const QStringList& identifiers);

    // Not owned: the delegate must outlive the centre or be replaced (or cleared) before it goes away.
    void setDelegate(NotificationCenterDelegate* delegate) { m_delegate = delegate; }
    NotificationCenterDelegate* delegate() const { return m_delegate; }

Q_SIGNALS:
    // The permission may have changed (the desktop's own settings, a notification server that started or
    // stopped): read it again with getAuthorizationStatus().
    void authorizationChanged();

private:
    NotificationCenterDelegate* m_delegate = nullptr;
};

} // namespace varnik
