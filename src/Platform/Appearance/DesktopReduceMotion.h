#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

#include <optional>

class QDBusVariant;

namespace varnik {

// The desktop's wish for less motion, read from the freedesktop Settings portal and followed while the
// application runs: GNOME's org.gnome.desktop.interface enable-animations (false asks for less motion) and
// KDE's org.kde.kdeglobals.KDE AnimationDurationFactor (0 turns animations off; given as text or number).
// Either one asking is enough. Without a portal, or where the desktop publishes neither, motion stays full.
// Main thread only.
class DesktopReduceMotion : public QObject {
    Q_OBJECT
public:
    // Starts reading at once (without blocking); reduceMotionChanged() follows when the answer differs.
    explicit DesktopReduceMotion(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    bool reducesMotion() const;
    // Whether both settings have been answered, or found missing.
    bool hasRead() const { return m_pendingReads == 0; }

    // What one setting's value says: whether it asks for less motion, absent when it is not a value of
    // that setting. Nested variants (the older Read method's) are unwrapped.
    static std::optional<bool> gnomeReducesMotion(const QVariant& enableAnimations);
    static std::optional<bool> kdeReducesMotion(const QVariant& animationDurationFactor);

    static constexpr const char* gnomeNamespace = "org.gnome.desktop.interface";
    static constexpr const char* gnomeKey = "enable-animations";
    static constexpr const char* kdeNamespace = "org.kde.kdeglobals.KDE";
    static constexpr const char* kdeKey = "AnimationDurationFactor";

Q_SIGNALS:
    void reduceMotionChanged(bool reduce);

private Q_SLOTS:
    void onSettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);

private:
    enum class Desktop { gnome, kde };

    void read(Desktop desktop);
    void set(Desktop desktop, const QVariant& value);

    QDBusConnection m_bus;
    std::optional<bool> m_gnome;
    std::optional<bool> m_kde;
    int m_pendingReads = 0;
};

} // namespace varnik
