#pragma once

#include "App/LaunchArguments.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

namespace varnik {

// One running application per session: the first start owns the well-known name "org.varnik.Varnik" on
// the session bus and receives the arguments of every later start, which hands them over and exits.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.varnik.Application")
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

public Q_SLOTS:
    // Called over the bus by a later start.
    Q_SCRIPTABLE void Open(const QStringList& arguments);

Q_SIGNALS:
    void argumentsReceived(const varnik::LaunchArguments& arguments);

private:
    static QDBusMessage openCall(const LaunchArguments& arguments);

    QDBusConnection m_bus;
    bool m_exported = false;
};

} // namespace varnik
