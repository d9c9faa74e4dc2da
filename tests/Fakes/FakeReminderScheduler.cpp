/*
 * Records reconcile requests without carrying them out; clearing the records leaves the container
 * in place.
 */
#include "Fakes/FakeReminderScheduler.h"

#include "Persistence/ModelContainer.h"

namespace varnik {

FakeReminderScheduler::FakeReminderScheduler(std::shared_ptr<ModelContainer> container)
    : m_container(std::move(container)) {}

void FakeReminderScheduler::requestReconcile(const std::shared_ptr<ModelContainer>& container) {
    // Kept as a raw pointer, so the record does not keep the container alive.
    m_reconcileRequests.push_back(container.get());
}

void FakeReminderScheduler::clearRecords() {
    m_reconcileRequests.clear();
    m_client.calls.clear();
}

} // namespace varnik
