#pragma once

#include "Platform/NotificationRequest.h"
#include "Shared/Result.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace varnik {

// One notification as the desktop's notification server shows it.
struct NotificationServerMessage {
    QString summary;
    QString body;
    // Offered besides the click on the notification itself, when the server can show actions.
    QList<NotificationAction> actions;
    bool playsSound = false;
};

// The client side of org.freedesktop.Notifications on a bus: shows and closes notifications and passes
// on the server's signals. Knows nothing of requests or schedules.
class NotificationServer : public QObject {
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

    // `appIcon` (an icon theme name or a "file://" URL, or empty) goes with every notification.
    explicit NotificationServer(QDBusConnection bus, QString appIcon = {}, QObject* parent = nullptr);

    // The unique bus name of the running server; empty when none runs (or there is no bus).
    QString ownerName() const { return m_owner; }
    // The unique bus name of the server running on `bus` now; empty when none runs (or there is no bus).
    static QString ownerOn(const QDBusConnection& bus);
    static bool runsOn(const QDBusConnection& bus) { return !ownerOn(bus).isEmpty(); }

    // Shows `message`; answers with the server's id for it. Actions are sent only when the server lists
    // the capability "actions", and the body is escaped when it reads markup.
    void show(const NotificationServerMessage& message, std::function<void(Result<quint32>)> completion);
    void close(quint32 id);

Q_SIGNALS:
    void actionInvoked(quint32 id, const QString& actionKey);
    void notificationClosed(quint32 id, quint32 reason);
    // The server started, stopped or was replaced; ids of the old one mean nothing any more.
    void ownerChanged(const QString& newOwner);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void withCapabilities(std::function<void(Result<QStringList>)> then);
    void send(const NotificationServerMessage& message, const QStringList& capabilities,
              std::function<void(Result<quint32>)> completion);

    QDBusConnection m_bus;
    const QString m_appIcon;
    QDBusServiceWatcher m_watcher;
    QString m_owner;
    std::optional<QStringList> m_capabilities;
    QList<std::function<void(Result<QStringList>)>> m_waitingForCapabilities;
};

} // namespace varnik
