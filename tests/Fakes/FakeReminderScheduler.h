#pragma once

#include "Services/Reminders/ReminderScheduling.h"

#include <vector>

namespace varnik {

// A scheduler for tests: records the reconciliation requests and the withdrawals that reach the centre.
class FakeReminderScheduler : public ReminderScheduling {
public:
    explicit FakeReminderScheduler(std::shared_ptr<ModelContainer> container = {});

    std::shared_ptr<ModelContainer> container() const override { return m_container; }
    void setContainer(std::shared_ptr<ModelContainer> container) { m_container = std::move(container); }
    void requestReconcile(const std::shared_ptr<ModelContainer>& container) override;
    ReminderNotificationClient& client() override { return m_client; }

    // The containers of the requests, in order.
    const std::vector<ModelContainer*>& reconcileRequests() const { return m_reconcileRequests; }
    // Each withdrawal that reached the centre, as the identifiers it kept.
    const std::vector<QStringList>& cancelledRequests() const { return m_client.calls; }
    void clearRecords();

private:
    struct Client : ReminderNotificationClient {
        void removeNotifications(const QStringList& identifiers) override { calls.push_back(identifiers); }
        std::vector<QStringList> calls;
    };

    std::shared_ptr<ModelContainer> m_container;
    std::vector<ModelContainer*> m_reconcileRequests;
    Client m_client;
};

} // namespace varnik
