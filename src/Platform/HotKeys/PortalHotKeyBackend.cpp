/*
 * Registers global shortcuts through the desktop portal over D-Bus. Each grab gets its own portal
 * session and takes two requests: grab() sends CreateSession, and its answer in onResponse() leads
 * to bind(), which sends BindShortcuts. grab() returns before the portal has agreed, so a later
 * refusal arrives through fail() and the revoked() signal. m_sessions holds the progress of each
 * handle, and answers and key presses find their way back to it by object path.
 */
#include "Platform/HotKeys/PortalHotKeyBackend.h"

#include "Platform/HotKeys/X11KeySymbols.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <xkbcommon/xkbcommon.h>

namespace varnik {

namespace {

// Debug messages are off unless logging rules turn them on.
Q_LOGGING_CATEGORY(logHotkey, "varnik.Hotkey", QtInfoMsg)

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// A D-Bus call to the portal that the desktop does not answer in time is a refusal, not a hang.
constexpr int callTimeoutMilliseconds = 5000;

Error portalError(qint64 code, const QString& description) {
    return Error(QStringLiteral("GlobalShortcuts portal"), code, description);
}

// The token becomes the last element of an object path, which allows letters, digits and
// underscores; the word and a decimal number keep to that.
QString newToken() {
    return QStringLiteral("varnik%1").arg(QRandomGenerator::global()->generate());
}

// One shortcut as the portal's a(sa{sv}).
struct Shortcut {
    QString id;
    QVariantMap properties;
};

// The order of the fields must match the signature: the id first, then the map of properties.
QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace varnik

// The macro has to stand outside any namespace and before the type is first used as a metatype, so
// the namespace is closed and opened again around it.
Q_DECLARE_METATYPE(varnik::Shortcut)

namespace varnik {

PortalHotKeyBackend::PortalHotKeyBackend(QDBusConnection bus, QObject* parent)
    : GlobalHotKeyBackend(parent)
    , m_bus(std::move(bus)) {
    // Qt can put the list of shortcuts into a message after both types are registered; bind()
    // depends on it.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    // One subscription serves all grabs; onActivated() tells them apart by session path.
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusMessage)));
}

PortalHotKeyBackend::~PortalHotKeyBackend() {
    for (const auto& [handle, session] : m_sessions)
        closeSession(session.sessionPath);
}

std::unique_ptr<PortalHotKeyBackend> PortalHotKeyBackend::forSessionBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A portal that does not run yet counts as present if the bus can start it on demand, which
    // the first call then does.
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    // Only the bus daemon is asked here, never the portal itself, so start-up cannot wait on a slow portal.
    // A portal without GlobalShortcuts fails the first request, which then reports the shortcut unavailable.
    if (!daemon || !(daemon->isServiceRegistered(portalService).value() ||
                     daemon->activatableServiceNames().value().contains(portalService))) {
        qCInfo(logHotkey, "GlobalShortcuts portal unavailable: no desktop portal on the session bus");
        return nullptr;
    }
    return std::make_unique<PortalHotKeyBackend>(bus);
}

// Builds the text the portal expects, modifiers first and in a fixed order: Ctrl and Shift with a
// key whose symbol is named "space" give "CTRL+SHIFT+space". A key without a symbol or a name
// gives no text, and grab() then fails.
std::optional<QString> PortalHotKeyBackend::trigger(QKeyCombination keys) {
    const auto symbol = X11KeySymbols::keySymbol(keys.key());
    if (!symbol)
        return std::nullopt;
    char name[64] = {};
    if (xkb_keysym_get_name(*symbol, name, sizeof name) <= 0)
        return std::nullopt;
    QString text;
    const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("CTRL+");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("ALT+");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("SHIFT+");
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("LOGO+");
    return text + QString::fromLatin1(name);
}

// Works out the path under which the portal will answer, so that it can be watched beforehand. The
// unique bus name loses its colon and its dots become underscores: ":1.42" with token "varnik5"
// ends in "/request/1_42/varnik5".
QString PortalHotKeyBackend::requestPath(const QString& token) const {
    QString sender = m_bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

Result<quint32> PortalHotKeyBackend::grab(QKeyCombination keys) {
    const auto text = trigger(keys);
    if (!text)
        return portalError(0, QStringLiteral("the key has no name the portal understands"));
    const quint32 handle = m_nextHandle++;
    Session session;
    session.trigger = *text;
    // The entry must exist before call(), which looks it up by handle and stores the request path
    // in it.
    m_sessions.emplace(handle, std::move(session));
    const QString token = newToken();
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("session_handle_token"), newToken()}};
    if (!call(handle, QStringLiteral("CreateSession"), {options}, token)) {
        // The caller gets the error directly, so the entry is dropped without a revoked() signal.
        // Code 0 marks failures that carry no code from the portal.
        m_sessions.erase(handle);
        return portalError(0, QStringLiteral("the portal could not be asked"));
    }
    return handle;
}

// Sends one request and subscribes to its answer. The handle must be in m_sessions, as at() throws
// otherwise. False means that nothing was sent; a call that fails later ends in fail().
bool PortalHotKeyBackend::call(quint32 handle, const QString& method, const QVariantList& arguments,
                               const QString& token) {
    Session& session = m_sessions.at(handle);
    // Subscribing before the call: the answer can come before the call returns.
    session.requestPath = requestPath(token);
    if (!m_bus.connect(portalService, session.requestPath, requestInterface, QStringLiteral("Response"), this,
                       SLOT(onResponse(uint, QVariantMap, QDBusMessage))))
        return false;
    QDBusMessage message =
        QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    message.setArguments(arguments);
    // The time limit covers the portal's acceptance of the call, not the user's decision, which
    // comes as a Response signal. As a child of this object the watcher goes with it, so the
    // lambda does not outlive the backend.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, handle, method](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                // Success here just means that the portal took the request; onResponse() learns
                // the outcome.
                if (!done->isError())
                    return;
                const QString name = done->error().name();
                // The ending is compared because D-Bus error names carry a prefix, as in
                // "org.freedesktop.DBus.Error.UnknownMethod".
                const bool unsupported = name.endsWith(QLatin1String(".UnknownMethod")) ||
                                         name.endsWith(QLatin1String(".UnknownInterface")) ||
                                         name.endsWith(QLatin1String(".UnknownObject")) ||
                                         name.endsWith(QLatin1String(".ServiceUnknown"));
                fail(handle, done->error().type(),
                     unsupported ? QStringLiteral("this desktop's portal offers no global shortcuts")
                                 : method + QStringLiteral(" failed: ") + name);
            });
    return true;
}

// The second request, possible once the session path is known. The trigger is a preference, and
// the desktop may assign another combination. If call() fails, fail() erases the entry, so the
// session reference must not be used after it.
void PortalHotKeyBackend::bind(quint32 handle, Session& session) {
    session.step = Step::binding;
    const QList<Shortcut> shortcuts{{QString::fromLatin1(shortcutID),
                                     {{QStringLiteral("description"), QStringLiteral("Open Quick Entry")},
                                      {QStringLiteral("preferred_trigger"), session.trigger}}}};
    const QString token = newToken();
    const QVariantMap options{{QStringLiteral("handle_token"), token}};
    if (!call(handle, QStringLiteral("BindShortcuts"),
              {QVariant::fromValue(QDBusObjectPath(session.sessionPath)), QVariant::fromValue(shortcuts),
               QString(), options},
              token))
        fail(handle, 0, QStringLiteral("the portal could not be asked"));
}

void PortalHotKeyBackend::onResponse(uint response, const QVariantMap& results, const QDBusMessage& message) {
    // An answer for a handle that was released in the meantime matches no entry and is ignored.
    const auto found = std::find_if(m_sessions.begin(), m_sessions.end(), [&](const auto& entry) {
        return entry.second.requestPath == message.path();
    });
    if (found == m_sessions.end())
        return;
    const quint32 handle = found->first;
    Session& session = found->second;
    // A request is answered once, so its subscription ends here. The path is cleared after that
    // because disconnecting needs it.
    m_bus.disconnect(portalService, session.requestPath, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    session.requestPath.clear();
    if (response != 0) {
        // In the portal's protocol 0 is success, 1 means the user cancelled and other values mean
        // that the request ended in some other way.
        fail(handle, response,
             response == 1 ? QStringLiteral("the user declined it")
                           : QStringLiteral("the desktop declined it"));
        return;
    }
    if (session.step == Step::creatingSession) {
        // The handle is accepted as a plain string or as an object path; toString() gives an empty
        // string for the latter, which leads to the second attempt.
        session.sessionPath = results.value(QStringLiteral("session_handle")).toString();
        if (session.sessionPath.isEmpty())
            session.sessionPath =
                results.value(QStringLiteral("session_handle")).value<QDBusObjectPath>().path();
        bind(handle, session);
        return;
    }
    session.step = Step::bound;
    qCInfo(logHotkey, "GlobalShortcuts portal bound the Quick Entry shortcut (preferred %s)",
           qPrintable(session.trigger));
}

void PortalHotKeyBackend::onActivated(const QDBusMessage& message) {
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QVariantList arguments = message.arguments();
    // Checked before the first two arguments are read.
    if (arguments.size() < 2)
        return;
    const QDBusObjectPath sessionPath = arguments.at(0).value<QDBusObjectPath>();
    const QString shortcut = arguments.at(1).toString();
    if (shortcut != QLatin1String(shortcutID))
        return;
    for (const auto& [handle, session] : m_sessions) {
        // The session exists only for this shortcut, so a press may even overtake the binding's answer.
        if (!session.sessionPath.isEmpty() && session.sessionPath == sessionPath.path()) {
            Q_EMIT activated(handle);
            return;
        }
    }
}

// Common end of a grab that was refused or failed. An unknown handle is ignored, as it may have
// been released while the call was running. The session is closed before the entry that holds its
// path is erased, and the signal comes last, so a slot that calls grab() or release() finds the
// map up to date.
void PortalHotKeyBackend::fail(quint32 handle, qint64 code, const QString& description) {
    const auto found = m_sessions.find(handle);
    if (found == m_sessions.end())
        return;
    closeSession(found->second.sessionPath);
    m_sessions.erase(found);
    Q_EMIT revoked(handle, portalError(code, description));
}

// Gives up the grab without a signal, since the caller asked for it.
void PortalHotKeyBackend::release(quint32 handle) {
    const auto found = m_sessions.find(handle);
    if (found == m_sessions.end())
        return;
    closeSession(found->second.sessionPath);
    m_sessions.erase(found);
}

// The path is empty until CreateSession has been answered, and then there is no session to
// address. The reply to Close is not awaited, so neither release() nor the destructor blocks on
// the portal.
void PortalHotKeyBackend::closeSession(const QString& sessionPath) {
    if (sessionPath.isEmpty())
        return;
    m_bus.asyncCall(QDBusMessage::createMethodCall(portalService, sessionPath, sessionInterface,
                                                   QStringLiteral("Close")));
}

} // namespace varnik
