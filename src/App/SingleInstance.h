#pragma once

#include "App/LaunchArguments.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <optional>

namespace varnik {

// One running application per session: the first start owns the well-known name "org.varnik.Varnik" on
// the session bus and receives the arguments of every later start, which hands them over and exits.
// Any process on the bus can call it, so a call is looked at as a message (its signature, how many
// arguments and how long they are) before anything reads what it says; a call no start of ours would make
// is answered with an error and logged in one line. Introspect is answered (the bus library answers Peer),
// so desktop tools can describe and ping the object.
class SingleInstance final : public QDBusVirtualObject {
    Q_OBJECT
public:
    enum class Role { primary, secondary, noBus };

    static QString busPath();      // "/org/varnik/Application"
    static QString busInterface(); // "org.varnik.Application"

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the well-known name. Without a bus the application runs on its own (logged).
    Role claim();
    // Hands the arguments to the running application; false when it could not be reached.
    bool forward(const LaunchArguments& arguments);
    // For a start before it builds its application (a core application must exist): hands the arguments to
    // the running application over a connection of its own, closed again. False when none runs or it could
    // not be reached; the start then goes on, claims the name or finds it taken and forwards as usual.
    static bool handOverBeforeStart(const LaunchArguments& arguments);

    // The method "Open" (one string list: the later start's arguments) at busPath().
    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

Q_SIGNALS:
    void argumentsReceived(const varnik::LaunchArguments& arguments);

private:
    static QDBusMessage openCall(const LaunchArguments& arguments);
    // The answer to an Introspect call (the one standard call that reaches the object), if it is one.
    std::optional<QDBusMessage> introspectionReply(const QDBusMessage& call) const;

    QDBusConnection m_bus;
    bool m_exported = false;
};

} // namespace varnik
