#pragma once

#include "Services/Reminders/ReminderNotificationClient.h"

#include <memory>

namespace varnik {

class ModelContainer;
class ModelContext;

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

    // The one scheduler of the process, which the application (or the widget host) creates and sets at
    // start-up; null until then. Nothing here creates one.
    static std::shared_ptr<ReminderScheduling> shared();
    static void setShared(std::shared_ptr<ReminderScheduling> scheduler);

    // The shared scheduler when it was started with the container of this context, else null.
    static ReminderScheduling* sharedStartedWith(const ModelContext& context);
    // The scheduler a service uses: its own when it has one, else the shared one when that was started with
    // the very container of the service's context, else none.
    static ReminderScheduling* inEffect(ReminderScheduling* own, const ModelContext& context);
};

} // namespace varnik
