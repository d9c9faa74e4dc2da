#include "Platform/Appearance/DesktopReduceMotion.h"

#include "Platform/Appearance/DesktopColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

namespace varnik {

namespace {

Q_LOGGING_CATEGORY(logMotion, "varnik.Appearance.Motion", QtInfoMsg)

QVariant unwrapped(const QVariant& value) {
    QVariant inner = value;
    for (int depth = 0; depth < 3 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    return inner;
}

} // namespace

DesktopReduceMotion::DesktopReduceMotion(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    if (!m_bus.isConnected())
        return;
    // Naming the portal's service makes the bus deliver only its own signals.
    m_bus.connect(QString::fromLatin1(DesktopColorScheme::portalService),
                  QString::fromLatin1(DesktopColorScheme::portalPath),
                  QString::fromLatin1(DesktopColorScheme::settingsInterface),
                  QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(Desktop::gnome, QStringLiteral("ReadOne"));
    read(Desktop::kde, QStringLiteral("ReadOne"));
}

bool DesktopReduceMotion::reducesMotion() const {
    return m_gnome.value_or(false) || m_kde.value_or(false);
}

std::optional<bool> DesktopReduceMotion::gnomeReducesMotion(const QVariant& enableAnimations) {
    const QVariant inner = unwrapped(enableAnimations);
    if (inner.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return !inner.toBool();
}

std::optional<bool> DesktopReduceMotion::kdeReducesMotion(const QVariant& animationDurationFactor) {
    const QVariant inner = unwrapped(animationDurationFactor);
    // KDE's portal hands kdeglobals entries over as their text ("0", "0.5"); a number is taken as well.
    bool ok = false;
    const double factor = inner.metaType() == QMetaType::fromType<QString>()
                              ? inner.toString().trimmed().toDouble(&ok)
                              : inner.toDouble(&ok);
    if (!ok || inner.metaType() == QMetaType::fromType<bool>())
        return std::nullopt;
    return factor <= 0.0;
}

void DesktopReduceMotion::read(Desktop desktop, const QString& method) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(DesktopColorScheme::portalService),
                                       QString::fromLatin1(DesktopColorScheme::portalPath),
                                       QString::fromLatin1(DesktopColorScheme::settingsInterface), method);
    if (desktop == Desktop::gnome)
        call << QString::fromLatin1(gnomeNamespace) << QString::fromLatin1(gnomeKey);
    else
        call << QString::fromLatin1(kdeNamespace) << QString::fromLatin1(kdeKey);
    ++m_pendingReads;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, desktop, method](QDBusPendingCallWatcher* finished) {
                onReadFinished(finished, desktop, method);
            });
}

void DesktopReduceMotion::onReadFinished(QDBusPendingCallWatcher* watcher, Desktop desktop,
                                         const QString& method) {
    watcher->deleteLater();
    --m_pendingReads;
    const QDBusPendingReply<QDBusVariant> reply = *watcher;
    if (reply.isError()) {
        // Portals older than version 2 have only Read.
        if (method == QLatin1String("ReadOne") && reply.error().type() == QDBusError::UnknownMethod) {
            read(desktop, QStringLiteral("Read"));
            return;
        }
        // A desktop that does not publish the setting answers with an error: full motion, as before.
        qCDebug(logMotion, "Desktop motion setting unavailable: %s", qPrintable(reply.error().name()));
        return;
    }
    set(desktop, QVariant::fromValue(reply.value()));
}

void DesktopReduceMotion::onSettingChanged(const QString& settingNamespace, const QString& key,
                                           const QDBusVariant& value) {
    if (settingNamespace == QLatin1String(gnomeNamespace) && key == QLatin1String(gnomeKey))
        set(Desktop::gnome, QVariant::fromValue(value));
    else if (settingNamespace == QLatin1String(kdeNamespace) && key == QLatin1String(kdeKey))
        set(Desktop::kde, QVariant::fromValue(value));
}

void DesktopReduceMotion::set(Desktop desktop, const QVariant& value) {
    const bool before = reducesMotion();
    if (desktop == Desktop::gnome)
        m_gnome = gnomeReducesMotion(value);
    else
        m_kde = kdeReducesMotion(value);
    if (reducesMotion() != before)
        Q_EMIT reduceMotionChanged(reducesMotion());
}

} // namespace varnik
