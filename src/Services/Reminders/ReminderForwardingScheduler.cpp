/*
 * Passes reminder work to the application over the bus. A reconciliation request is a single
 * message, sent without checking that anyone owns the name. A withdrawal checks that first, then
 * either goes out as a message or is applied to the notification state through a local centre.
 * Neither path reports a failure to the caller.
 */
#include "Services/Reminders/ReminderForwardingScheduler.h"

#include "Platform/DesktopNotificationCenter.h"
#include "Services/Reminders/ReminderForwarding.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace varnik {

namespace {

// Fire and forget: never starts the application and never waits for it.
void sendToApplication(QDBusConnection& bus, const QString& method, const QVariantList& arguments) {
    if (!bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(ReminderForwarding::busService(), ReminderForwarding::busPath(),
                                       ReminderForwarding::busInterface(), method);
    call.setArguments(arguments);
    // Method calls ask for activation by default, which would let the bus start the application
    // when nobody owns the name.
    call.setAutoStartService(false);
    bus.send(call);
}

} // namespace

ReminderForwardingScheduler::ReminderForwardingScheduler()
    : ReminderForwardingScheduler(Options{}) {}

ReminderForwardingScheduler::ReminderForwardingScheduler(Options options)
    : m_client(std::move(options)) {}

ReminderForwardingScheduler::~ReminderForwardingScheduler() = default;

void ReminderForwardingScheduler::requestReconcile(const std::shared_ptr<ModelContainer>&) {
    sendToApplication(m_client.bus(), QStringLiteral("Reconcile"), {});
}

ReminderForwardingScheduler::Client::Client(Options options)
    : m_options(std::move(options)) {}

ReminderForwardingScheduler::Client::~Client() = default;

bool ReminderForwardingScheduler::Client::isApplicationRunning() {
    QDBusConnectionInterface* const daemon =
        m_options.bus.isConnected() ? m_options.bus.interface() : nullptr;
    if (!daemon)
        return false;
    // Unlike the sends, this waits for the bus to reply. An invalid reply counts as not running,
    // which takes a withdrawal down the local path.
    const QDBusReply<bool> registered = daemon->isServiceRegistered(ReminderForwarding::busService());
    return registered.isValid() && registered.value();
}

void ReminderForwardingScheduler::Client::removeNotifications(const QStringList& identifiers) {
    if (isApplicationRunning()) {
        // The braces make the whole list one argument: three identifiers travel as one string
        // list, not as three arguments.
        sendToApplication(m_options.bus, QStringLiteral("Cancel"), {identifiers});
        return;
    }
    // Nobody would receive the request, and the application delivers what came due while it was closed
    // before it reconciles: withdraw here, under the state file's lock that both processes honour.
    if (!m_localCenter)
        m_localCenter = std::make_unique<DesktopNotificationCenter>(DesktopNotificationCenter::Options{
            .statePath = m_options.notificationStatePath,
            .deliversNotifications = false,
            .bus = m_options.bus,
        });
    m_localCenter->removeNotifications(identifiers);
}

} // namespace varnik
