#pragma once

#include "Platform/NotificationCenter.h"
#include "Services/Reminders/NotificationScheduling.h"

#include <QPointer>

#include <optional>

namespace varnik {

// The reminder scheduler's way to the desktop's notification centre: turns a ReminderRequest into a
// notification request with a wall-clock trigger and reads the centre's pending requests back. It keeps no
// state besides the centre, which it does not own; once the centre is gone it answers as an empty centre
// that refuses additions. Main thread only.
class NativeNotificationClient final : public NotificationScheduling {
public:
    explicit NativeNotificationClient(NotificationCenter* center);

    NotificationCenter* center() const { return m_center; }

    void authorization(std::function<void(NotificationAuthorizationStatus)> completion) override;
    void requestAuthorization(std::function<void(Result<bool>)> completion) override;
    void pending(std::function<void(QList<ReminderRequest>)> completion) override;
    void add(const ReminderRequest& request, std::function<void(Status)> completion) override;

    // Makes the reminder category (with its "Mark Complete" action) the centre's only category.
    void registerCategory();

    // The notification request `add` hands to the centre for a reminder.
    static NotificationRequest notificationRequest(const ReminderRequest& request);
    // A pending request read back as a reminder: none when it is not one of ours by its identifier; the
    // distant past as its date when anything else differs from what `add` makes, so reconciliation
    // replaces it.
    static std::optional<ReminderRequest> reminderRequest(const NotificationRequest& request);
    static NotificationCategory reminderCategory();

protected:
    void removeNotifications(const QStringList& identifiers) override;

private:
    QPointer<NotificationCenter> m_center;
};

} // namespace varnik
