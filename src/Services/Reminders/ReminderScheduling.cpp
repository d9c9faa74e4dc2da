#include "Services/Reminders/ReminderScheduling.h"

#include "Persistence/ModelContext.h"
#include "Shared/UuidText.h"

namespace varnik {

namespace {
constexpr QStringView requestPrefix = u"todo-reminder-";

std::shared_ptr<ReminderScheduling>& sharedScheduler() {
    static std::shared_ptr<ReminderScheduling> scheduler;
    return scheduler;
}
} // namespace

QString reminderRequestIdentifier(const QUuid& entryId) {
    return requestPrefix.toString() + uuidText(entryId);
}

bool isReminderRequestIdentifier(QStringView identifier) {
    return identifier.startsWith(requestPrefix) &&
           parseUuid(identifier.mid(requestPrefix.size())).has_value();
}

void ReminderNotificationClient::cancel(const QStringList& identifiers) {
    QStringList kept;
    for (const QString& identifier : identifiers) {
        if (isReminderRequestIdentifier(identifier))
            kept.append(identifier);
    }
    if (!kept.isEmpty())
        removeNotifications(kept);
}

bool ReminderScheduling::isStarted(const ModelContainer* container) const {
    const auto own = this->container();
    return own && container && own.get() == container;
}

std::shared_ptr<ReminderScheduling> ReminderScheduling::shared() {
    return sharedScheduler();
}

void ReminderScheduling::setShared(std::shared_ptr<ReminderScheduling> scheduler) {
    sharedScheduler() = std::move(scheduler);
}

ReminderScheduling* ReminderScheduling::sharedStartedWith(const ModelContext& context) {
    ReminderScheduling* shared = sharedScheduler().get();
    return shared && shared->isStarted(context.containerPointer()) ? shared : nullptr;
}

ReminderScheduling* ReminderScheduling::inEffect(ReminderScheduling* own, const ModelContext& context) {
    return own ? own : sharedStartedWith(context);
}

} // namespace varnik
