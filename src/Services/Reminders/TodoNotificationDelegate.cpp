#include "Services/Reminders/TodoNotificationDelegate.h"

#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/Reminders/ReminderNotification.h"
#include "Services/Reminders/ReminderScheduling.h"
#include "Services/SharedStore/SharedStoreChangeNotifier.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/Logging.h"
#include "Shared/UuidText.h"

namespace varnik {

TodoNotificationDelegate::TodoNotificationDelegate(OpenHandler onOpen,
                                                   std::shared_ptr<ReminderScheduling> scheduler,
                                                   QObject* parent)
    : QObject(parent)
    , m_onOpen(std::move(onOpen))
    , m_scheduler(std::move(scheduler)) {}

void TodoNotificationDelegate::willPresent(const DeliveredNotification&,
                                           std::function<void(NotificationPresentationOptions)> completion) {
    if (completion)
        completion(NotificationPresentationOption::banner | NotificationPresentationOption::list |
                   NotificationPresentationOption::sound);
}

void TodoNotificationDelegate::didReceive(const NotificationResponse& response,
                                          std::function<void()> completion) {
    const NotificationContent& content = response.notification.request.content;
    if (content.categoryIdentifier == ReminderNotification::categoryIdentifier) {
        const QVariant value = content.userInfo.value(ReminderNotification::entryIDKey);
        std::optional<QString> entryID;
        // Only a real string counts: a missing key or another type leaves entryID empty, where
        // toString() alone would turn a number into text.
        if (value.typeId() == QMetaType::QString)
            entryID = value.toString();
        handle(response.actionIdentifier, entryID);
    }
    // Runs for other categories too, and only after handle() has returned, so the store work is
    // over by then.
    if (completion)
        completion();
}

void TodoNotificationDelegate::handle(const QString& actionIdentifier,
                                      const std::optional<QString>& entryID) {
    if (actionIdentifier == notificationDefaultActionIdentifier) {
        if (m_onOpen)
            m_onOpen(entryID ? parseUuid(*entryID) : std::nullopt);
        return;
    }
    if (actionIdentifier != ReminderNotification::completeActionIdentifier || !entryID)
        return;
    // Parsed before the store is opened, so a malformed identifier ends here without a container
    // being made.
    const auto id = parseUuid(*entryID);
    if (!id)
        return;

    // An empty factory becomes an error with code 1, so it takes the same logging path as a store
    // that fails to open.
    auto container = m_openStore ? m_openStore()
                                 : Result<std::shared_ptr<ModelContainer>>(
                                       Error(QStringLiteral("varnik.NotificationAction"), 1, {}));
    if (!container) {
        qCWarning(logNotificationAction, "Notification completion failed; code %lld",
                  static_cast<long long>(container.error().code()));
        return;
    }
    auto context = (*container)->makeContext(); // no transaction author: it counts as a change elsewhere
    context->setAutosaveEnabled(false);
    auto completed = CompleteTodoIntent::complete(*entryID, *context, now(), m_scheduler, m_completeStep);
    if (!completed) {
        qCWarning(logNotificationAction, "Notification completion failed; code %lld",
                  static_cast<long long>(completed.error().code()));
        return;
    }
    if (m_scheduler)
        m_scheduler->client().cancel({reminderRequestIdentifier(*id)});
    if (!*completed)
        WidgetRefreshService::reloadTodoWidgets();
    SharedStoreChangeNotifier::post();
}

} // namespace varnik
