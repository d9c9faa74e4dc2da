#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace varnik {

class ReminderScheduler;

// The application's end of reminder forwarding: receives requests at ReminderForwarding::busPath() and
// hands them to its scheduler. Exported while it lives; the well-known name belongs to the application's
// single-instance owner and is not taken here.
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
