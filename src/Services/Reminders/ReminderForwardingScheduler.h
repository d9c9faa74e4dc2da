#pragma once

#include "Platform/NotificationStateFile.h"
#include "Services/Reminders/ReminderScheduling.h"

#include <QDBusConnection>
#include <QStringList>

#include <memory>

namespace varnik {

class DesktopNotificationCenter;

// The reminder scheduler of a process without a notification centre of its own. While the application
// runs (owns ReminderForwarding::busService()), withdrawals and reconciliation requests go to it over the
// session bus, without waiting and without starting it. While it does not, withdrawals are made in the
// notification state shared with it, so that its next start delivers nothing for a todo completed here;
// reconciliation requests are dropped, since that start reconciles anyway.
class ReminderForwardingScheduler final : public ReminderScheduling {
public:
    struct Options {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The notification state the application delivers from.
        QString notificationStatePath = NotificationStateFile::defaultPath();
    };

    ReminderForwardingScheduler();
    explicit ReminderForwardingScheduler(Options options);
    ~ReminderForwardingScheduler() override;

    // Keeps this process's container so the services of this process use the scheduler.
    void start(std::shared_ptr<ModelContainer> container) { m_container = std::move(container); }

    std::shared_ptr<ModelContainer> container() const override { return m_container; }
    // Asks the application to reconcile its own store (the same shared store).
    void requestReconcile(const std::shared_ptr<ModelContainer>& container) override;
    ReminderNotificationClient& client() override { return m_client; }

private:
    class Client final : public ReminderNotificationClient {
    public:
        explicit Client(Options options);
        ~Client() override;
        QDBusConnection& bus() { return m_options.bus; }
        bool isApplicationRunning();

    protected:
        void removeNotifications(const QStringList& identifiers) override;

    private:
        Options m_options;
        // Created on the first withdrawal made while the application is not running; never delivers.
        std::unique_ptr<DesktopNotificationCenter> m_localCenter;
    };

    std::shared_ptr<ModelContainer> m_container;
    Client m_client;
};

} // namespace varnik
