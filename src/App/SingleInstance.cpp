#include "App/SingleInstance.h"

#include "Services/Reminders/ReminderForwarding.h"
#include "Shared/DeepLink.h"
#include "Shared/Logging.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace varnik {

namespace {
// Generous for a link or two; a longer list is not a start of ours.
constexpr qsizetype maximumForwardedArguments = 64;
constexpr int forwardTimeoutMs = 5000;

// Why a hand-over call is refused, or nothing when it is one a start of ours could make: one string list of
// at most maximumForwardedArguments strings, none longer than a link may be. Only counts and lengths are
// looked at, so a call carrying a million strings or megabytes of text is refused before anything parses
// its arguments or logs about each of its links.
std::optional<QString> refusal(const QDBusMessage& call) {
    const QList<QVariant>& arguments = call.arguments();
    if (arguments.size() != 1 || call.signature() != QLatin1String("as"))
        return QStringLiteral("%1 arguments of signature \"%2\"")
            .arg(arguments.size())
            .arg(call.signature().left(16));
    if (arguments.front().metaType() != QMetaType::fromType<QStringList>())
        return QStringLiteral("arguments that are no string list");
    const QStringList strings = arguments.front().toStringList(); // shared, not copied
    if (strings.size() > maximumForwardedArguments)
        return QStringLiteral("%1 strings").arg(strings.size());
    for (const QString& argument : strings) {
        if (argument.size() > DeepLink::maximumLength)
            return QStringLiteral("a string of %1 characters").arg(argument.size());
    }
    return std::nullopt;
}
} // namespace

QString SingleInstance::busPath() {
    return QStringLiteral("/org/varnik/Application");
}

QString SingleInstance::busInterface() {
    return QStringLiteral("org.varnik.Application");
}

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QDBusVirtualObject(parent)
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
    m_exported = m_bus.registerVirtualObject(busPath(), this, QDBusConnection::SingleNode);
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

std::optional<QDBusMessage> SingleInstance::introspectionReply(const QDBusMessage& call) const {
    if (!call.signature().isEmpty())
        return std::nullopt;
    const QString& interface = call.interface();
    if (call.member() == QLatin1String("Introspect") &&
        (interface.isEmpty() || interface == QLatin1String("org.freedesktop.DBus.Introspectable"))) {
        const QString xml =
            QStringLiteral(
                "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
                "<node>"
                "<interface name=\"org.freedesktop.DBus.Introspectable\">"
                "<method name=\"Introspect\"><arg name=\"xml_data\" type=\"s\" direction=\"out\"/></method>"
                "</interface>"
                "<interface name=\"org.freedesktop.DBus.Peer\">"
                "<method name=\"Ping\"/>"
                "<method name=\"GetMachineId\"><arg name=\"machine_uuid\" type=\"s\" "
                "direction=\"out\"/></method>"
                "</interface>%1</node>\n")
                .arg(introspect(call.path()));
        return call.createReply(xml);
    }
    // The Peer calls (Ping, GetMachineId) are answered by the bus library before they reach an object.
    return std::nullopt;
}

QDBusMessage SingleInstance::openCall(const LaunchArguments& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(ReminderForwarding::busService(), busPath(),
                                                       busInterface(), QStringLiteral("Open"));
    call.setArguments({arguments.toArguments()});
    call.setAutoStartService(false);
    return call;
}

QString SingleInstance::introspect(const QString&) const {
    return QStringLiteral("<interface name=\"%1\"><method name=\"Open\">"
                          "<arg name=\"arguments\" type=\"as\" direction=\"in\"/></method></interface>")
        .arg(busInterface());
}

bool SingleInstance::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Desktop tools (busctl, d-feet, qdbus) describe every object they find; the call carries no arguments
    // and reads nothing of ours, so it is answered like any object's.
    if (const std::optional<QDBusMessage> reply = introspectionReply(message)) {
        connection.send(*reply);
        return true;
    }
    const bool isOpen = message.member() == QLatin1String("Open") &&
                        (message.interface().isEmpty() || message.interface() == busInterface());
    if (!isOpen) {
        connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                 QStringLiteral("No such method on this object")));
        return true;
    }
    if (const auto why = refusal(message)) {
        qCWarning(logApplication).noquote() << "Refused a hand-over call with" << *why;
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                 QStringLiteral("Not the arguments of a start")));
        return true;
    }
    // Answered first, so the later start can exit while this one acts on its arguments.
    connection.send(message.createReply());
    Q_EMIT argumentsReceived(LaunchArguments::parse(message.arguments().front().toStringList()));
    return true;
}

} // namespace varnik
