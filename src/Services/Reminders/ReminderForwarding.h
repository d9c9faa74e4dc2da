#pragma once

#include "Services/Reminders/ReminderScheduling.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace varnik {

class ReminderScheduler;

// Where a process other than the application (the widget host) sends its reminder work: the application
// alone keeps the notification centre, so the others only ask it to withdraw or reconcile.
namespace ReminderForwarding {

QString busService();   // "org.varnik.Varnik", the application's well-known name
QString busPath();      // "/org/varnik/Reminders"
QString busInterface(); // "org.varnik.Reminders"

// Most identifiers taken from one forwarded withdrawal; a longer list is not one of ours.
inline constexpr qsizetype maximumForwardedIdentifiers = 1000;

} // namespace ReminderForwarding

// The reminder scheduler of a process without a notification centre of its own. Withdrawals and
// reconciliation requests go to the application over the session bus, without waiting and without starting
// it; when the application is not running they reach no one, and its next start reconciles anyway.
class ReminderForwardingScheduler final : public ReminderScheduling {
public:
    explicit ReminderForwardingScheduler(QDBusConnection bus = QDBusConnection::sessionBus());

    // Keeps this process's container so the services of this process use the scheduler.
    void start(std::shared_ptr<ModelContainer> container) { m_container = std::move(container); }

    std::shared_ptr<ModelContainer> container() const override { return m_container; }
    // Asks the application to reconcile its own store (the same shared store).
    void requestReconcile(const std::shared_ptr<ModelContainer>& container) override;
    ReminderNotificationClient& client() override { return m_client; }

private:
    class Client final : public ReminderNotificationClient {
    public:
        explicit Client(QDBusConnection bus)
            : m_bus(std::move(bus)) {}
        QDBusConnection& bus() { return m_bus; }

    protected:
        void removeNotifications(const QStringList& identifiers) override;

    private:
        QDBusConnection m_bus;
    };

    std::shared_ptr<ModelContainer> m_container;
    Client m_client;
};

// The application's end: receives forwarded requests at ReminderForwarding::busPath() and hands them to
// its scheduler. Exported while it lives; the well-known name belongs to the application's single-instance
// owner and is not taken here.
class ReminderForwardingService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.varnik.Reminders")

public:
    ~ReminderForwardingService() override;

    // Exports a service for `scheduler` on `bus`; null when the path could not be registered (no bus, or
    // taken), which leaves the application working without forwarded requests.
    static std::unique_ptr<ReminderForwardingService> exportOn(QDBusConnection bus,
                                                               ReminderScheduler* scheduler);

public Q_SLOTS:
    Q_SCRIPTABLE void Cancel(const QStringList& identifiers);
    Q_SCRIPTABLE void Reconcile();

private:
    ReminderForwardingService(QDBusConnection bus, ReminderScheduler* scheduler);

    QDBusConnection m_bus;
    QPointer<ReminderScheduler> m_scheduler;
};

} // namespace varnik
