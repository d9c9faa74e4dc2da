#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

class QDBusVariant;

namespace varnik {

// The desktop's light or dark preference, read from the freedesktop Settings portal
// (org.freedesktop.appearance color-scheme) and followed while the application runs. Without a portal
// the scheme stays noPreference, and the application keeps Qt's own palette. Main thread only.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    enum class Scheme { noPreference, dark, light };
    Q_ENUM(Scheme)

    // Starts reading at once (without blocking); schemeChanged() follows when the answer differs.
    explicit DesktopColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);

    Scheme scheme() const { return m_scheme; }
    // Whether the portal has answered.
    bool isAvailable() const { return m_available; }

    // The portal's value (1 dark, 2 light, anything else no preference), unwrapping nested variants.
    static Scheme fromPortalValue(const QVariant& value);

    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";

Q_SIGNALS:
    void schemeChanged(varnik::DesktopColorScheme::Scheme scheme);

private Q_SLOTS:
    void onSettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);

private:
    void read();
    void setScheme(Scheme scheme);

    QDBusConnection m_bus;
    Scheme m_scheme = Scheme::noPreference;
    bool m_available = false;
};

} // namespace varnik
