/*
 * An in-memory notification centre for tests that records calls and lets the test decide when each
 * answer arrives. Requests with a completion are counted at once, but their work goes through
 * answer(), which posts it to the event loop or holds it until released. That work reads and
 * changes the state only when it runs. Removals and categories take effect immediately, while
 * deliver() and respond() play the system's part and call the delegate directly.
 */
#include "Fakes/FakeNotificationCenter.h"

#include <QPointer>

namespace varnik {

namespace {
// Index into the per-operation arrays m_holding and m_held, so every enumerator's value must lie
// within their size.
std::size_t slot(FakeNotificationCenter::Operation operation) {
    return static_cast<std::size_t>(operation);
}
} // namespace

FakeNotificationCenter::FakeNotificationCenter(QObject* parent)
    : NotificationCenter(parent) {}

FakeNotificationCenter::~FakeNotificationCenter() = default;

// Held work waits in call order. Everything else is queued, so a completion never runs inside the
// call that asked for it.
void FakeNotificationCenter::answer(Operation operation, std::function<void()> work) {
    if (m_holding[slot(operation)]) {
        m_held[slot(operation)].append(std::move(work));
        return;
    }
    // With this as the context object, Qt drops the call if the centre is destroyed first, so the
    // captured pointer is not used afterwards.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void FakeNotificationCenter::getAuthorizationStatus(
    std::function<void(NotificationAuthorizationStatus)> completion) {
    ++m_calls.authorizationStatus;
    answer(Operation::authorizationStatus, [this, completion = std::move(completion)] {
        if (completion)
            completion(m_status);
    });
}

void FakeNotificationCenter::requestAuthorization(NotificationAuthorizationOptions options,
                                                  std::function<void(Result<bool>)> completion) {
    ++m_calls.requestAuthorization;
    m_calls.authorizationOptions.append(options);
    answer(Operation::requestAuthorization, [this, completion = std::move(completion)] {
        // A failure leaves the status as it was.
        if (m_authorizationFailure) {
            if (completion)
                completion(*m_authorizationFailure);
            return;
        }
        // Only an undecided status is settled by m_userGrants; after that, further requests report
        // the status already reached.
        if (m_status == NotificationAuthorizationStatus::notDetermined)
            m_status = m_userGrants ? NotificationAuthorizationStatus::authorized
                                    : NotificationAuthorizationStatus::denied;
        if (completion)
            completion(allowsNotifications(m_status));
    });
}

void FakeNotificationCenter::setNotificationCategories(const QList<NotificationCategory>& categories) {
    ++m_calls.setCategories;
    m_categories = categories;
}

// The request is recorded even if adding it fails later, and is copied into the work because that
// may run after the caller's reference is gone.
void FakeNotificationCenter::add(const NotificationRequest& request, std::function<void(Status)> completion) {
    m_calls.added.append(request);
    answer(Operation::add, [this, request, completion = std::move(completion)] {
        // The failure is decided per request. When it strikes, an earlier pending request with the
        // same identifier stays in place.
        if (m_addFailure) {
            if (std::optional<Error> failure = m_addFailure(request)) {
                if (completion)
                    completion(*failure);
                return;
            }
        }
        // An equal identifier replaces and moves to the end: with a, b pending, adding a again
        // gives b, a.
        m_pending.removeIf([&](const NotificationRequest& r) { return r.identifier == request.identifier; });
        m_pending.append(request);
        if (completion)
            completion(Status());
    });
}

void FakeNotificationCenter::getPendingNotificationRequests(
    std::function<void(QList<NotificationRequest>)> completion) {
    ++m_calls.pending;
    // The list is read when the answer is released, as the real centre answers with its state then.
    answer(Operation::pending, [this, completion = std::move(completion)] {
        if (completion)
            completion(m_pending);
    });
}

void FakeNotificationCenter::getDeliveredNotifications(
    std::function<void(QList<DeliveredNotification>)> completion) {
    ++m_calls.delivered;
    answer(Operation::delivered, [this, completion = std::move(completion)] {
        if (completion)
            completion(m_delivered);
    });
}

// Acts at once, so an add() still queued or held is not cancelled and its request appears
// afterwards.
void FakeNotificationCenter::removePendingNotificationRequests(const QStringList& identifiers) {
    m_calls.removedPending.append(identifiers);
    m_pending.removeIf([&](const NotificationRequest& r) { return identifiers.contains(r.identifier); });
}

void FakeNotificationCenter::removeDeliveredNotifications(const QStringList& identifiers) {
    m_calls.removedDelivered.append(identifiers);
    m_delivered.removeIf(
        [&](const DeliveredNotification& d) { return identifiers.contains(d.request.identifier); });
}

// Moves a pending request to the delivered ones. Returns false for an unknown identifier,
// including one whose add() has not been answered yet.
bool FakeNotificationCenter::deliver(const QString& identifier, Timestamp date) {
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [&](const NotificationRequest& r) { return r.identifier == identifier; });
    if (it == m_pending.end())
        return false;
    // Copied before the erase, which invalidates the iterator.
    const DeliveredNotification notification{*it, date};
    m_pending.erase(it);
    m_delivered.removeIf([&](const DeliveredNotification& d) { return d.request.identifier == identifier; });
    m_delivered.append(notification);
    // Cleared first, so that a value found later belongs to this delivery.
    m_lastPresentation.reset();
    if (NotificationCenterDelegate* handler = delegate()) {
        // The delegate may answer after the centre is gone; the guarded pointer turns that into a
        // no-op.
        QPointer<FakeNotificationCenter> self(this);
        handler->willPresent(notification, [self](NotificationPresentationOptions options) {
            if (self)
                self->m_lastPresentation = options;
        });
    }
    return true;
}

void FakeNotificationCenter::respond(const QString& actionIdentifier,
                                     const DeliveredNotification& notification,
                                     std::function<void()> handled) {
    NotificationCenterDelegate* handler = delegate();
    // Without a delegate the response counts as handled, so the caller is not left waiting.
    if (!handler) {
        if (handled)
            handled();
        return;
    }
    handler->didReceive(NotificationResponse{actionIdentifier, notification}, [handled = std::move(handled)] {
        if (handled)
            handled();
    });
}

void FakeNotificationCenter::holdCompletions(Operation operation, bool hold) {
    m_holding[slot(operation)] = hold;
    if (!hold) {
        // Whatever was held is answered as if it had never been held.
        for (auto& work : std::exchange(m_held[slot(operation)], {}))
            QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    }
}

qsizetype FakeNotificationCenter::heldCount(Operation operation) const {
    return m_held[slot(operation)].size();
}

// Runs the oldest held work before returning, without the event loop; holding stays on.
bool FakeNotificationCenter::releaseNext(Operation operation) {
    auto& held = m_held[slot(operation)];
    if (held.isEmpty())
        return false;
    // Taken off the list first, because the completion may call the centre again and append to the
    // same list.
    const std::function<void()> work = held.takeFirst();
    work();
    return true;
}

// Also runs work that completions add along the way, and ends once the list is empty.
void FakeNotificationCenter::releaseAll(Operation operation) {
    while (releaseNext(operation)) {
    }
}

} // namespace varnik
