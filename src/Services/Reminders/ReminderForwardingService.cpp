/*
 * Receives reminder requests over D-Bus and passes them to the scheduler in this process.
 * Instances come only from exportOn, which registers the object path, and the destructor
 * unregisters it again. The scheduler is held through a QPointer, so both slots do nothing once it
 * has been destroyed.
 */
#include "Services/Reminders/ReminderForwardingService.h"

#include "Services/Reminders/ReminderForwarding.h"
#include "Services/Reminders/ReminderScheduler.h"
#include "Shared/Logging.h"

namespace varnik {

ReminderForwardingService::ReminderForwardingService(QDBusConnection bus, ReminderScheduler* scheduler)
    : m_bus(std::move(bus))
    , m_scheduler(scheduler) {}

ReminderForwardingService::~ReminderForwardingService() {
    if (m_bus.isConnected())
        m_bus.unregisterObject(ReminderForwarding::busPath());
}

std::unique_ptr<ReminderForwardingService> ReminderForwardingService::exportOn(QDBusConnection bus,
                                                                               ReminderScheduler* scheduler) {
    if (!bus.isConnected())
        return nullptr;
    std::unique_ptr<ReminderForwardingService> service(new ReminderForwardingService(bus, scheduler));
    if (!bus.registerObject(ReminderForwarding::busPath(), service.get(),
                            QDBusConnection::ExportScriptableSlots)) {
        qCWarning(logReminders, "Reminder requests from the widget cannot be received");
        // The service is destroyed on return, and its destructor would otherwise unregister the
        // path, which may belong to an object registered there earlier.
        service->m_bus = QDBusConnection(QString()); // nothing to unregister
        return nullptr;
    }
    return service;
}

void ReminderForwardingService::Cancel(const QStringList& identifiers) {
    // A list over the maximum is dropped whole, not cut short; one of exactly the maximum passes.
    if (!m_scheduler || identifiers.size() > ReminderForwarding::maximumForwardedIdentifiers)
        return;
    // The client keeps only well-formed reminder identifiers.
    m_scheduler->client().cancel(identifiers);
}

void ReminderForwardingService::Reconcile() {
    if (m_scheduler)
        m_scheduler->reconcileStartedStore();
}

} // namespace varnik
