#include "App/SingleInstance.h"

#include "Services/Reminders/ReminderForwarding.h"
#include "Shared/Logging.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace varnik {

namespace {
// Generous for a link or two; a longer list is not a start of ours.
constexpr qsizetype maximumForwardedArguments = 64;
constexpr int forwardTimeoutMs = 5000;
} // namespace

QString SingleInstance::busPath() {
    return QStringLiteral("/org/varnik/Application");
}

QString SingleInstance::busInterface() {
    return QStringLiteral("org.varnik.Application");
}

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {}

SingleInstance::~SingleInstance() {
    if (m_exported)
        m_bus.unregisterObject(busPath());
}

SingleInstance::Role SingleInstance::claim() {
    if (!m_bus.isConnected() || !m_bus.interface()) {
        qCWarning(logApplication) << "No session bus: running without a single-instance check";
        return Role::noBus;
    }
    const auto reply = m_bus.interface()->registerService(ReminderForwarding::busService(),
                                                          QDBusConnectionInterface::DontQueueService,
                                                          QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return Role::secondary;
    m_exported = m_bus.registerObject(busPath(), this, QDBusConnection::ExportScriptableSlots);
    if (!m_exported)
        qCWarning(logApplication) << "Links from later starts cannot be received";
    return Role::primary;
}

bool SingleInstance::handOverBeforeStart(const LaunchArguments& arguments) {
    const QString name = QStringLiteral("varnik-hand-over");
    bool handedOver = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (bus.isConnected()) {
            const QDBusMessage reply = bus.call(openCall(arguments), QDBus::Block, forwardTimeoutMs);
            handedOver = reply.type() == QDBusMessage::ReplyMessage;
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return handedOver;
}

bool SingleInstance::forward(const LaunchArguments& arguments) {
    const QDBusMessage reply = m_bus.call(openCall(arguments), QDBus::Block, forwardTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(logApplication).noquote() << "Unable to reach the running Varnik:" << reply.errorName();
        return false;
    }
    return true;
}

QDBusMessage SingleInstance::openCall(const LaunchArguments& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(ReminderForwarding::busService(), busPath(),
                                                       busInterface(), QStringLiteral("Open"));
    call.setArguments({arguments.toArguments()});
    call.setAutoStartService(false);
    return call;
}

void SingleInstance::Open(const QStringList& arguments) {
    if (arguments.size() > maximumForwardedArguments) {
        qCWarning(logApplication) << "Ignored a forwarded start with" << arguments.size() << "arguments";
        return;
    }
    Q_EMIT argumentsReceived(LaunchArguments::parse(arguments));
}

} // namespace varnik
