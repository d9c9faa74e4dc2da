/*
 * Holds the process-wide scheduler and picks the one that applies to a service's context.
 */
#include "Services/Reminders/ReminderScheduling.h"

#include "Persistence/ModelContext.h"

namespace varnik {

namespace {
std::shared_ptr<ReminderScheduling>& sharedScheduler() {
    static std::shared_ptr<ReminderScheduling> scheduler;
    return scheduler;
}
} // namespace

bool ReminderScheduling::isStarted(const ModelContainer* container) const {
    const auto own = this->container();
    // Two nulls do not count as a match: a scheduler without a container is not started with
    // anything.
    return own && container && own.get() == container;
}

std::shared_ptr<ReminderScheduling> ReminderScheduling::shared() {
    return sharedScheduler();
}

void ReminderScheduling::setShared(std::shared_ptr<ReminderScheduling> scheduler) {
    sharedScheduler() = std::move(scheduler);
}

ReminderScheduling* ReminderScheduling::sharedStartedWith(const ModelContext& context) {
    // The returned raw pointer owns nothing, so setShared may leave it dangling.
    ReminderScheduling* shared = sharedScheduler().get();
    return shared && shared->isStarted(context.containerPointer()) ? shared : nullptr;
}

ReminderScheduling* ReminderScheduling::inEffect(ReminderScheduling* own, const ModelContext& context) {
    // A service's own scheduler wins without any check of its container.
    return own ? own : sharedStartedWith(context);
}

} // namespace varnik
