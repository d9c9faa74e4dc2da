#include "Services/Reminders/ReminderForwarding.h"

#include "Services/Reminders/ReminderScheduler.h"
#include "Shared/Logging.h"

#include <QDBusMessage>

namespace varnik {

namespace ReminderForwarding {

QString busService() {
    return QStringLiteral("org.varnik.Varnik");
}

QString busPath() {
    return QStringLiteral("/org/varnik/Reminders");
}

QString busInterface() {
    return QStringLiteral("org.varnik.Reminders");
}

} // namespace ReminderForwarding

namespace {

// Fire and forget: never starts the application and never waits for it.
void sendToApplication(QDBusConnection& bus, const QString& method, const QVariantList& arguments) {
    if (!bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(ReminderForwarding::busService(), ReminderForwarding::busPath(),
                                       ReminderForwarding::busInterface(), method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    bus.send(call);
}

} // namespace

ReminderForwardingScheduler::ReminderForwardingScheduler(QDBusConnection bus)
    : m_client(std::move(bus)) {}

void ReminderForwardingScheduler::requestReconcile(const std::shared_ptr<ModelContainer>&) {
    sendToApplication(m_client.bus(), QStringLiteral("Reconcile"), {});
}

void ReminderForwardingScheduler::Client::removeNotifications(const QStringList& identifiers) {
    sendToApplication(m_bus, QStringLiteral("Cancel"), {identifiers});
}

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
        service->m_bus = QDBusConnection(QString()); // nothing to unregister
        return nullptr;
    }
    return service;
}

void ReminderForwardingService::Cancel(const QStringList& identifiers) {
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
