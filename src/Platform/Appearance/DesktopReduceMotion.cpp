/*
 * Combines two desktops' portal settings into one wish for less motion. The constructor subscribes
 * to changes and starts one read per setting; replies and later signals both end in set(), which
 * interprets the value and signals when the combined answer differs. m_pendingReads counts the
 * reads still open, which hasRead() relies on.
 */
#include "Platform/Appearance/DesktopReduceMotion.h"

#include "Platform/Appearance/DesktopColorScheme.h"
#include "Platform/Appearance/SettingsPortalRead.h"

#include <QDBusVariant>
#include <QLoggingCategory>

namespace varnik {

namespace {

Q_LOGGING_CATEGORY(logMotion, "varnik.Appearance.Motion", QtInfoMsg)

} // namespace

DesktopReduceMotion::DesktopReduceMotion(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    // Without a bus no read is started, so the count stays 0 and hasRead() is true from the
    // outset.
    if (!m_bus.isConnected())
        return;
    // Naming the portal's service makes the bus deliver only its own signals.
    m_bus.connect(QString::fromLatin1(DesktopColorScheme::portalService),
                  QString::fromLatin1(DesktopColorScheme::portalPath),
                  QString::fromLatin1(DesktopColorScheme::settingsInterface),
                  QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // Both settings are asked for whatever the desktop is; one that is not published only ends in
    // the error branch.
    read(Desktop::gnome);
    read(Desktop::kde);
}

bool DesktopReduceMotion::reducesMotion() const {
    // A setting without an answer counts as not asking: with m_gnome empty and m_kde true the
    // result is true.
    return m_gnome.value_or(false) || m_kde.value_or(false);
}

std::optional<bool> DesktopReduceMotion::gnomeReducesMotion(const QVariant& enableAnimations) {
    const QVariant inner = SettingsPortalRead::unwrapped(enableAnimations);
    // Only a real bool is accepted, since toBool() would make an answer out of other types too.
    if (inner.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return !inner.toBool();
}

std::optional<bool> DesktopReduceMotion::kdeReducesMotion(const QVariant& animationDurationFactor) {
    const QVariant inner = SettingsPortalRead::unwrapped(animationDurationFactor);
    // KDE's portal hands kdeglobals entries over as their text ("0", "0.5"); a number is taken as well.
    bool ok = false;
    // "0" gives 0 and so less motion, "0.5" gives full motion, and text that is no number leaves
    // `ok` false and yields no answer.
    const double factor = inner.metaType() == QMetaType::fromType<QString>()
                              ? inner.toString().trimmed().toDouble(&ok)
                              : inner.toDouble(&ok);
    // A bool converts to 0 or 1, so without this test a false would pass for a factor of 0.
    if (!ok || inner.metaType() == QMetaType::fromType<bool>())
        return std::nullopt;
    return factor <= 0.0;
}

void DesktopReduceMotion::read(Desktop desktop) {
    // Raised before the call and lowered in the callback on success and failure alike. The
    // callback runs once per read, even when the portal needs the second method.
    ++m_pendingReads;
    const bool gnome = desktop == Desktop::gnome;
    SettingsPortalRead::read(m_bus, QString::fromLatin1(gnome ? gnomeNamespace : kdeNamespace),
                             QString::fromLatin1(gnome ? gnomeKey : kdeKey), this,
                             [this, desktop](const QVariant& value, const QString& errorName) {
                                 --m_pendingReads;
                                 if (value.isValid())
                                     set(desktop, value);
                                 else // not published: full motion, as before
                                     qCDebug(logMotion, "Desktop motion setting unavailable: %s",
                                             qPrintable(errorName));
                             });
}

void DesktopReduceMotion::onSettingChanged(const QString& settingNamespace, const QString& key,
                                           const QDBusVariant& value) {
    if (settingNamespace == QLatin1String(gnomeNamespace) && key == QLatin1String(gnomeKey))
        set(Desktop::gnome, QVariant::fromValue(value));
    else if (settingNamespace == QLatin1String(kdeNamespace) && key == QLatin1String(kdeKey))
        set(Desktop::kde, QVariant::fromValue(value));
}

void DesktopReduceMotion::set(Desktop desktop, const QVariant& value) {
    // The combined answer is compared, not the single setting: with m_kde already true, m_gnome
    // turning true signals nothing. A value that cannot be interpreted clears its setting, which
    // may itself turn the answer back to false.
    const bool before = reducesMotion();
    if (desktop == Desktop::gnome)
        m_gnome = gnomeReducesMotion(value);
    else
        m_kde = kdeReducesMotion(value);
    if (reducesMotion() != before)
        Q_EMIT reduceMotionChanged(reducesMotion());
}

} // namespace varnik
