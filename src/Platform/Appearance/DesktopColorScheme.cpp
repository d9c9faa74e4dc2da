/*
 * Keeps a light or dark scheme in step with the portal's setting over D-Bus. The constructor
 * subscribes to SettingChanged and then sends a first read; both routes pass the value through
 * fromPortalValue() to setScheme(), which signals only a real change. Without a bus connection
 * neither is started.
 */
#include "Platform/Appearance/DesktopColorScheme.h"

#include "Platform/Appearance/SettingsPortalRead.h"

#include <QDBusVariant>
#include <QLoggingCategory>

namespace varnik {

namespace {

Q_LOGGING_CATEGORY(logAppearance, "varnik.Appearance", QtInfoMsg)

const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

} // namespace

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    if (!m_bus.isConnected())
        return;
    // Naming the portal's service makes the bus deliver only its own signals.
    m_bus.connect(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
                  QString::fromLatin1(settingsInterface), QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // Reading after subscribing means a change made in between still arrives as a signal.
    read();
}

DesktopColorScheme::Scheme DesktopColorScheme::fromPortalValue(const QVariant& value) {
    const QVariant inner = SettingsPortalRead::unwrapped(value);
    bool ok = false;
    const uint number = inner.toUInt(&ok);
    // toUInt() would also parse text such as "1", so a string is turned away even when it
    // converts.
    if (!ok || inner.metaType() == QMetaType::fromType<QString>())
        return Scheme::noPreference;
    return number == 1 ? Scheme::dark : number == 2 ? Scheme::light : Scheme::noPreference;
}

void DesktopColorScheme::read() {
    SettingsPortalRead::read(m_bus, appearanceNamespace, colorSchemeKey, this,
                             [this](const QVariant& value, const QString& errorName) {
                                 // A failed read leaves the scheme and m_available alone, so what
                                 // a signal has already delivered is kept.
                                 if (!value.isValid()) {
                                     qCInfo(logAppearance, "Desktop colour scheme unavailable: %s",
                                            qPrintable(errorName));
                                     return;
                                 }
                                 m_available = true;
                                 setScheme(fromPortalValue(value));
                             });
}

void DesktopColorScheme::onSettingChanged(const QString& settingNamespace, const QString& key,
                                          const QDBusVariant& value) {
    // The portal sends this signal for other settings too.
    if (settingNamespace != appearanceNamespace || key != colorSchemeKey)
        return;
    m_available = true;
    // This wraps the QDBusVariant itself in a QVariant; fromPortalValue() takes that layer off
    // again.
    setScheme(fromPortalValue(QVariant::fromValue(value)));
}

void DesktopColorScheme::setScheme(Scheme scheme) {
    if (m_scheme == scheme)
        return;
    // Stored before the signal, so a slot that calls scheme() gets the new value.
    m_scheme = scheme;
    Q_EMIT schemeChanged(scheme);
}

} // namespace varnik
