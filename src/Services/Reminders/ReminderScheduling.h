#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <memory>

namespace varnik {

class ModelContainer;
class ModelContext;

// The notification request identifier of an entry's reminder: "todo-reminder-" + the upper-case identifier.
QString reminderRequestIdentifier(const QUuid& entryId);
// True for exactly "todo-reminder-" followed by a valid identifier text.
bool isReminderRequestIdentifier(QStringView identifier);

// The side of the notification centre that the services use: withdrawing reminder notifications.
class ReminderNotificationClient {
public:
    virtual ~ReminderNotificationClient() = default;

    // Removes the pending and delivered notifications with these identifiers. Only reminder identifiers are
    // kept; when none remain nothing is asked of the centre. Never fails, returns at once.
    void cancel(const QStringList& identifiers);

protected:
    // Called with a non-empty list of reminder identifiers only.
    virtual void removeNotifications(const QStringList& identifiers) = 0;
};

// What the services need of the reminder scheduler: the store it keeps reminders for, and a way to ask it to
// bring the scheduled notifications in step with that store. Main thread only.
class ReminderScheduling {
public:
    virtual ~ReminderScheduling() = default;

    // The container the scheduler was started with; null until then.
    virtual std::shared_ptr<ModelContainer> container() const = 0;
    // Asks for a reconciliation with the open todos of that container's store; returns at once.
    virtual void requestReconcile(const std::shared_ptr<ModelContainer>& container) = 0;
    virtual ReminderNotificationClient& client() = 0;

    // True when the scheduler was started with this very container (same object).
    bool isStarted(const ModelContainer* container) const;

    // The one scheduler of the process; null until the application sets it.
    static std::shared_ptr<ReminderScheduling> shared();
    static void setShared(std::shared_ptr<ReminderScheduling> scheduler);

    // The shared scheduler when it was started with the container of this context, else null.
    static ReminderScheduling* sharedStartedWith(const ModelContext& context);
    // The scheduler a service uses: its own when it has one, else the shared one when that was started with
    // the very container of the service's context, else none.
    static ReminderScheduling* inEffect(ReminderScheduling* own, const ModelContext& context);
};

} // namespace varnik
