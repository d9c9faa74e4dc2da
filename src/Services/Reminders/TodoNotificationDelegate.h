#pragma once

#include "Platform/NotificationCenter.h"
#include "Services/Intents/CompleteTodoIntent.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace varnik {

class ReminderScheduling;

// The application's answer to its notifications: reminders are shown as banners in the list with their
// sound; a click on a reminder opens its todo through `onOpen`, and "Mark Complete" completes the todo in
// the shared store through a container of its own, withdraws its reminder and announces the change.
// Main thread only.
class TodoNotificationDelegate final : public QObject, public NotificationCenterDelegate {
    Q_OBJECT

public:
    // Receives the entry to open; none when the notification named no valid entry.
    using OpenHandler = std::function<void(std::optional<QUuid> entryID)>;

    TodoNotificationDelegate(OpenHandler onOpen, std::shared_ptr<ReminderScheduling> scheduler,
                             QObject* parent = nullptr);

    // How "Mark Complete" opens the store (the existing shared store by default) and completes the todo.
    void setContainerFactory(CompleteTodoIntent::ContainerFactory factory) {
        m_openStore = std::move(factory);
    }
    void setCompletionStep(CompleteTodoIntent::CompletionStep step) { m_completeStep = std::move(step); }

    void willPresent(const DeliveredNotification& notification,
                     std::function<void(NotificationPresentationOptions)> completion) override;
    void didReceive(const NotificationResponse& response, std::function<void()> completion) override;

    // Acts on one response to a reminder; never fails (failures are logged).
    void handle(const QString& actionIdentifier, const std::optional<QString>& entryID);

private:
    OpenHandler m_onOpen;
    std::shared_ptr<ReminderScheduling> m_scheduler;
    CompleteTodoIntent::ContainerFactory m_openStore = CompleteTodoIntent::openExistingSharedStore;
    CompleteTodoIntent::CompletionStep m_completeStep = CompleteTodoIntent::entryServiceCompletion();
};

} // namespace varnik
