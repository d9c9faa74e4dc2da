/*
 * Talks to the desktop's notification server over D-Bus. Showing a message first obtains the
 * server's capabilities, then builds a Notify call that fits them, and hands the server's id or an
 * error to a callback. The capability list is cached until the service changes owner, because
 * another server may support other things. Answers to these calls and the server's signals arrive
 * through the event loop, and the signals are re-emitted as signals of this object.
 */
#include "Platform/NotificationServer.h"

#include "Platform/NotificationLogging.h"
#include "Shared/Translate.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace varnik {

namespace {

const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
const QString applicationName = QStringLiteral("Varnik");
// The server's own key for a click on the notification body.
const QString serverDefaultActionKey = QStringLiteral("default");

// Keeps the numeric D-Bus error type as the code, in the same domain that withCapabilities uses
// when there is no bus, so callers see one kind of error.
Error dbusError(const QDBusError& error) {
    return Error(QStringLiteral("org.freedesktop.DBus"), static_cast<qint64>(error.type()), error.message());
}

} // namespace

NotificationServer::NotificationServer(QDBusConnection bus, QString appIcon, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_appIcon(std::move(appIcon))
    , m_watcher(serviceName, m_bus, QDBusServiceWatcher::WatchForOwnerChange) {
    // Without a bus nothing is hooked up: the owner stays empty, close does nothing and show
    // answers with an error.
    if (!m_bus.isConnected())
        return;
    // The watcher reports only later changes, so the current owner has to be asked for once. This
    // waits for the bus daemon's answer.
    m_owner = ownerOn(m_bus);
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // Both fields are updated before the signal goes out, so a slot that calls
                // ownerName() or show() already works with the new server. The new owner is empty
                // when the service has gone.
                m_owner = newOwner;
                m_capabilities.reset();
                Q_EMIT ownerChanged(newOwner);
            });
    // QtDBus matches these slots by their signature, so their parameters must stay uint and
    // QString, the types the D-Bus signals carry.
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

QString NotificationServer::ownerOn(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return {};
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon)
        return {};
    const QDBusReply<QString> owner = daemon->serviceOwner(serviceName);
    // Asking for a name that nobody owns gives an error reply, which becomes an empty string here,
    // the same as having no bus.
    return owner.isValid() ? owner.value() : QString();
}

void NotificationServer::show(const NotificationServerMessage& message,
                              std::function<void(Result<quint32>)> completion) {
    // Message and completion are captured by value because the capabilities may arrive after show
    // has returned. With no bus or a cached list the continuation runs before show returns.
    withCapabilities([this, message, completion = std::move(completion)](Result<QStringList> capabilities) {
        if (!capabilities) {
            completion(capabilities.error());
            return;
        }
        send(message, *capabilities, completion);
    });
}

void NotificationServer::close(quint32 id) {
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                       QStringLiteral("CloseNotification"));
    call << id;
    m_bus.asyncCall(call); // nothing to do with the answer: an unknown id is simply gone already
}

void NotificationServer::onActionInvoked(uint id, const QString& actionKey) {
    Q_EMIT actionInvoked(id, actionKey);
}

void NotificationServer::onNotificationClosed(uint id, uint reason) {
    Q_EMIT notificationClosed(id, reason);
}

void NotificationServer::withCapabilities(std::function<void(Result<QStringList>)> then) {
    if (!m_bus.isConnected()) {
        then(Error(QStringLiteral("org.freedesktop.DBus"), static_cast<qint64>(QDBusError::Disconnected),
                   QStringLiteral("No session bus")));
        return;
    }
    if (m_capabilities) {
        then(*m_capabilities);
        return;
    }
    // Three messages shown in quick succession before the first answer cause one GetCapabilities
    // call, and their three continuations run in the order they were added.
    m_waitingForCapabilities.append(std::move(then));
    if (m_waitingForCapabilities.size() > 1)
        return; // a call is already on its way
    const QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                             QStringLiteral("GetCapabilities"));
    // The watcher is a child of this object, so destroying the object also ends the wait and the
    // lambda does not run afterwards.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        Result<QStringList> result = reply.isError() ? Result<QStringList>(dbusError(reply.error()))
                                                     : Result<QStringList>(reply.value());
        // Only a success is cached; after an error the next request asks the server again.
        if (result)
            m_capabilities = *result;
        // The list is emptied before the continuations run, so one that asks for capabilities
        // again appends to a fresh list and not to the one being walked.
        const auto waiting = std::exchange(m_waitingForCapabilities, {});
        for (const auto& then : waiting)
            then(result);
    });
}

void NotificationServer::send(const NotificationServerMessage& message, const QStringList& capabilities,
                              std::function<void(Result<quint32>)> completion) {
    // A flat list of key and label pairs, for example "default", "Open", "later", "Later". It
    // stays empty for a server without actions.
    QStringList actions;
    if (capabilities.contains(QLatin1String("actions"))) {
        // The label of the default action is rarely shown; servers that list actions may show it.
        actions << serverDefaultActionKey << tr("Open");
        for (const NotificationAction& action : message.actions)
            actions << action.identifier << action.title;
    }
    // A server that reads markup gets "a < b" as "a &lt; b"; one that does not would show the
    // escape literally, so it gets the plain text.
    const QString body =
        capabilities.contains(QLatin1String("body-markup")) ? message.body.toHtmlEscaped() : message.body;
    QVariantMap hints;
    if (message.playsSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);

    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
    // The order and exact types of the arguments form the D-Bus signature of Notify, hence the
    // casts. The 0 replaces no earlier notification, and -1 leaves the display time to the server.
    call << applicationName << quint32(0) << m_appIcon << message.summary << body << actions << hints
         << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [completion = std::move(completion)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<quint32> reply = *finished;
                if (reply.isError())
                    completion(dbusError(reply.error()));
                else
                    completion(reply.value());
            });
}

} // namespace varnik
