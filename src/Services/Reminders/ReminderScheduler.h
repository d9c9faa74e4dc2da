#pragma once

#include "Platform/NotificationRequest.h"
#include "Services/Reminders/NotificationScheduling.h"
#include "Services/Reminders/ReminderScheduling.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace varnik {

class ModelContainer;

// Keeps the notification centre in step with the store: while notifications are allowed, every open todo
// on a board that is not archived, whose reminder lies in the future, has exactly one pending reminder,
// and no other reminder is pending. Changes only ask for a reconciliation; one worker on the main thread
// runs the passes, and any number of requests made during a pass cause exactly one more pass.
//
// Also tracks the notification permission and publishes it with two user-facing error sentences.
// Main thread only; all waiting is done through completions, never by blocking.
class ReminderScheduler final : public QObject, public ReminderScheduling {
    Q_OBJECT
    Q_PROPERTY(int authorizationStatus READ authorizationStatusValue NOTIFY authorizationStatusChanged)
    Q_PROPERTY(
        QString permissionErrorMessage READ permissionErrorMessageText NOTIFY permissionErrorMessageChanged)
    Q_PROPERTY(
        QString schedulingErrorMessage READ schedulingErrorMessageText NOTIFY schedulingErrorMessageChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY authorizationStatusChanged)
    Q_PROPERTY(bool isReconciling READ isReconciling NOTIFY reconcilingChanged)

public:
    explicit ReminderScheduler(std::shared_ptr<NotificationScheduling> client, QObject* parent = nullptr);
    ~ReminderScheduler() override;

    // The process's scheduler as ReminderScheduling::shared() holds it (the application sets it there);
    // null when none is set or it is of another kind (the widget host's forwarding one, a test's fake).
    static std::shared_ptr<ReminderScheduler> shared();

    // ReminderScheduling
    std::shared_ptr<ModelContainer> container() const override { return m_container; }
    // Returns at once. Starts a worker on this container when none runs; otherwise the running worker
    // makes one more pass on its own container.
    void requestReconcile(const std::shared_ptr<ModelContainer>& container) override;
    ReminderNotificationClient& client() override { return *m_client; }
    NotificationScheduling& notificationClient() { return *m_client; }

    // Keeps the application's container, registers the reminder category, and asks for a reconciliation.
    void start(std::shared_ptr<ModelContainer> container);
    // requestReconcile with the started container; nothing before start().
    void reconcileStartedStore();
    // Withdraws one todo's pending and delivered reminder at once.
    void cancelReminder(const QUuid& entryID);
    // Calls `done` once the worker running now has finished all its passes; at once when none runs.
    void waitForReconciliation(std::function<void()> done);
    bool isReconciling() const { return m_worker != nullptr; }

    // Reads the permission again and, when asked and it is undecided, asks the user for it.
    void refreshAuthorization(bool requestIfNeeded, std::function<void()> done = {});
    // One pass on what `container`'s store holds as saved, at `now` (the current time when absent).
    void reconcile(ModelContainer& container, std::optional<Timestamp> now, std::function<void(Status)> done);

    NotificationAuthorizationStatus authorizationStatus() const { return m_authorizationStatus; }
    const std::optional<QString>& permissionErrorMessage() const { return m_permissionErrorMessage; }
    const std::optional<QString>& schedulingErrorMessage() const { return m_schedulingErrorMessage; }
    QString statusLabel() const { return statusLabel(static_cast<int>(m_authorizationStatus)); }
    static QString statusLabel(int rawStatus);
    // Grows with every reconciliation request; only compared for inequality.
    qint64 revision() const { return m_revision; }

    // The sentences shown after a failed reconciliation and after a failed permission request.
    static QString reconciliationFailedMessage();
    static QString permissionRequestFailedMessage();

Q_SIGNALS:
    void authorizationStatusChanged();
    void permissionErrorMessageChanged();
    void schedulingErrorMessageChanged();
    void reconcilingChanged(bool reconciling);

private:
    struct Worker;
    struct Pass;

    void runWorkerPass();
    void finishWorkerPass(Status status);
    void setAuthorizationStatus(NotificationAuthorizationStatus status);
    void setPermissionErrorMessage(std::optional<QString> message);
    void setSchedulingErrorMessage(std::optional<QString> message);
    void continuePass(const std::shared_ptr<Pass>& pass);
    void addNext(const std::shared_ptr<Pass>& pass);
    int authorizationStatusValue() const { return static_cast<int>(m_authorizationStatus); }
    QString permissionErrorMessageText() const { return m_permissionErrorMessage.value_or(QString()); }
    QString schedulingErrorMessageText() const { return m_schedulingErrorMessage.value_or(QString()); }

    std::shared_ptr<NotificationScheduling> m_client;
    std::shared_ptr<ModelContainer> m_container;
    std::unique_ptr<Worker> m_worker;
    qint64 m_revision = 0;
    NotificationAuthorizationStatus m_authorizationStatus = NotificationAuthorizationStatus::notDetermined;
    std::optional<QString> m_permissionErrorMessage;
    std::optional<QString> m_schedulingErrorMessage;
};

} // namespace varnik
