#pragma once

#include "Platform/NotificationCenter.h"

#include <array>
#include <functional>
#include <optional>

namespace varnik {

// An in-memory notification centre for tests of the code above it.
//
// Answers arrive on a later turn of the event loop, as from the real centre. A test can hold the answers
// of one kind of call (for example every add()) and release them one at a time, to see what its code does
// while it waits. A held add() takes effect (or fails) only when it is released. Failures can be set for
// add() and for the permission request; the calls made are recorded.
class FakeNotificationCenter final : public NotificationCenter {
    Q_OBJECT

public:
    enum class Operation { authorizationStatus, requestAuthorization, add, pending, delivered };

    explicit FakeNotificationCenter(QObject* parent = nullptr);
    ~FakeNotificationCenter() override;

    void getAuthorizationStatus(std::function<void(NotificationAuthorizationStatus)> completion) override;
    void requestAuthorization(NotificationAuthorizationOptions options,
                              std::function<void(Result<bool>)> completion) override;
    void setNotificationCategories(const QList<NotificationCategory>& categories) override;
    QList<NotificationCategory> notificationCategories() const override { return m_categories; }
    void add(const NotificationRequest& request, std::function<void(Status)> completion) override;
    void getPendingNotificationRequests(std::function<void(QList<NotificationRequest>)> completion) override;
    void getDeliveredNotifications(std::function<void(QList<DeliveredNotification>)> completion) override;
    void removePendingNotificationRequests(const QStringList& identifiers) override;
    void removeDeliveredNotifications(const QStringList& identifiers) override;

    // MARK: State the test sets

    void setAuthorizationStatus(NotificationAuthorizationStatus status) { m_status = status; }
    NotificationAuthorizationStatus authorizationStatus() const { return m_status; }
    // What the user answers to a permission request made while undecided (granted by default).
    void setUserGrantsAuthorization(bool grants) { m_userGrants = grants; }
    // The permission request fails with this error (none: it succeeds).
    void setRequestAuthorizationFailure(std::optional<Error> failure) {
        m_authorizationFailure = std::move(failure);
    }
    // Decides, per request, whether add() fails and with what; none: every add succeeds.
    void setAddFailure(std::function<std::optional<Error>(const NotificationRequest&)> decide) {
        m_addFailure = std::move(decide);
    }
    // Puts requests and notifications in place directly, whatever add() would accept.
    void setPendingRequests(QList<NotificationRequest> requests) { m_pending = std::move(requests); }
    void setDeliveredNotifications(QList<DeliveredNotification> delivered) {
        m_delivered = std::move(delivered);
    }
    const QList<NotificationRequest>& pendingRequests() const { return m_pending; }
    const QList<DeliveredNotification>& deliveredNotifications() const { return m_delivered; }

    // Moves the pending request `identifier` to the delivered ones, asking the delegate how to present it
    // first; answers whether there was such a request.
    bool deliver(const QString& identifier, Timestamp date);
    // Sends the delegate a response, as a click on a delivered notification would; `handled` runs when
    // the delegate calls its completion.
    void respond(const QString& actionIdentifier, const DeliveredNotification& notification,
                 std::function<void()> handled = {});
    // The presentation options the delegate gave at the last delivery (none without a delegate).
    std::optional<NotificationPresentationOptions> lastPresentationOptions() const {
        return m_lastPresentation;
    }

    // MARK: Held answers

    void holdCompletions(Operation operation, bool hold = true);
    qsizetype heldCount(Operation operation) const;
    // Releases the oldest held answer of `operation`; answers whether there was one. Runs it at once.
    bool releaseNext(Operation operation);
    void releaseAll(Operation operation);

    // MARK: Calls made

    struct Calls {
        int authorizationStatus = 0;
        int requestAuthorization = 0;
        int setCategories = 0;
        int pending = 0;
        int delivered = 0;
        QList<NotificationRequest> added;
        QList<QStringList> removedPending;
        QList<QStringList> removedDelivered;
        QList<NotificationAuthorizationOptions> authorizationOptions;
    };
    const Calls& calls() const { return m_calls; }
    void clearCalls() { m_calls = {}; }

private:
    void answer(Operation operation, std::function<void()> work);

    NotificationAuthorizationStatus m_status = NotificationAuthorizationStatus::notDetermined;
    bool m_userGrants = true;
    std::optional<Error> m_authorizationFailure;
    std::function<std::optional<Error>(const NotificationRequest&)> m_addFailure;
    QList<NotificationCategory> m_categories;
    QList<NotificationRequest> m_pending;
    QList<DeliveredNotification> m_delivered;
    std::optional<NotificationPresentationOptions> m_lastPresentation;
    static constexpr std::size_t operationCount = 5;
    std::array<bool, operationCount> m_holding{};
    std::array<QList<std::function<void()>>, operationCount> m_held;
    Calls m_calls;
};

} // namespace varnik
