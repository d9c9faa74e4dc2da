/*
 * Serves setting reads from a table the test fills and sends change signals. Both join namespace
 * and key with a slash, but a signal leaves the table as it was.
 */
#include "Support/FakeSettingsPortal.h"

#include "Platform/Appearance/DesktopColorScheme.h"

#include <QDBusMessage>

namespace varnik::test {

QDBusVariant FakeSettingsPortal::answer(const QString& settingNamespace, const QString& key, bool wrapped) {
    const QString name = settingNamespace + QLatin1Char('/') + key;
    if (!values.contains(name)) {
        // The error goes out as the reply to the call, so the empty variant returned next is not
        // sent.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("none"));
        return {};
    }
    const QVariant value = values.value(name);
    return wrapped ? QDBusVariant(QVariant::fromValue(QDBusVariant(value))) : QDBusVariant(value);
}

bool sendSettingChanged(QDBusConnection& from, const QString& name, const QVariant& value) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(DesktopColorScheme::portalPath),
        QString::fromLatin1(DesktopColorScheme::settingsInterface), QStringLiteral("SettingChanged"));
    // Cut at the last slash: "a/b/c" gives namespace "a/b" and key "c".
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    signal << name.left(slash) << name.mid(slash + 1) << QVariant::fromValue(QDBusVariant(value));
    return from.send(signal);
}

} // namespace varnik::test
