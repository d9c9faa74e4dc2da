/*
 * Reads one portal setting through an asynchronous D-Bus call. read() starts call() with ReadOne,
 * and the reply handler gives `done` either the unwrapped value or the error name. If the portal
 * does not know ReadOne, the handler runs call() again with Read, and `done` waits for that reply.
 */
#include "Platform/Appearance/SettingsPortalRead.h"

#include "Platform/Appearance/DesktopColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace varnik::SettingsPortalRead {

namespace {

using Done = std::function<void(const QVariant&, const QString&)>;

void call(QDBusConnection bus, const QString& settingNamespace, const QString& key, QObject* context,
          const QString& method, Done done) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(DesktopColorScheme::portalService),
                                       QString::fromLatin1(DesktopColorScheme::portalPath),
                                       QString::fromLatin1(DesktopColorScheme::settingsInterface), method);
    message << settingNamespace << key;
    // `context` is both the watcher's parent and the connection's receiver, so once it is
    // destroyed `done` no longer runs and may safely capture it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [bus, settingNamespace, key, context, method, done](QDBusPendingCallWatcher* finished) {
                         // Deleted later because this runs inside the watcher's own signal.
                         finished->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *finished;
                         // A reply that does not hold a variant counts as an error as well. The
                         // test on `method` below limits the fallback to one: if Read is unknown
                         // too, its error goes to `done`.
                         if (!reply.isError()) {
                             done(unwrapped(QVariant::fromValue(reply.value())), QString());
                         } else if (method == QLatin1String("ReadOne") &&
                                    reply.error().type() == QDBusError::UnknownMethod) {
                             // Portals older than version 2 have only Read.
                             call(bus, settingNamespace, key, context, QStringLiteral("Read"), done);
                         } else {
                             done(QVariant(), reply.error().name());
                         }
                     });
}

} // namespace

void read(QDBusConnection bus, const QString& settingNamespace, const QString& key, QObject* context,
          Done done) {
    call(std::move(bus), settingNamespace, key, context, QStringLiteral("ReadOne"), std::move(done));
}

QVariant unwrapped(const QVariant& value) {
    QVariant inner = value;
    // Stops at the first value that is not a QDBusVariant, so a plain value comes back unchanged.
    // A ReadOne reply takes one pass and a Read reply two; the bound of three keeps deeper nesting
    // from being followed further.
    for (int depth = 0; depth < 3 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    return inner;
}

} // namespace varnik::SettingsPortalRead
