#pragma once

#include "Platform/HotKeys/GlobalHotKeyBackend.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <map>
#include <optional>

namespace varnik {

// Global hot keys through the desktop's GlobalShortcuts portal (org.freedesktop.portal.GlobalShortcuts), the
// Wayland way: each grab is a portal session with one shortcut whose preferred trigger is the combination.
// The desktop answers later (it may ask the user first), so grab() only starts the request; a refusal
// arrives as revoked(). Main thread only.
class PortalHotKeyBackend final : public GlobalHotKeyBackend {
    Q_OBJECT
public:
    explicit PortalHotKeyBackend(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalHotKeyBackend() override;

    // None when the session bus has no desktop portal at all.
    static std::unique_ptr<PortalHotKeyBackend> forSessionBus();

    Result<quint32> grab(QKeyCombination keys) override;
    void release(quint32 handle) override;
    QString name() const override { return QStringLiteral("GlobalShortcuts portal"); }

    // The combination as the portal spells a preferred trigger ("CTRL+ALT+space"); none for a key
    // without a key symbol.
    static std::optional<QString> trigger(QKeyCombination keys);

    static constexpr const char* shortcutID = "quick-entry";

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results, const QDBusMessage& message);
    void onActivated(const QDBusMessage& message);

private:
    enum class Step { creatingSession, binding, bound };
    struct Session {
        QString trigger;
        Step step = Step::creatingSession;
        QString requestPath;
        QString sessionPath;
    };

    QString requestPath(const QString& token) const;
    bool call(quint32 handle, const QString& method, const QVariantList& arguments, const QString& token);
    void bind(quint32 handle, Session& session);
    void fail(quint32 handle, qint64 code, const QString& description);
    void closeSession(const QString& sessionPath);

    QDBusConnection m_bus;
    std::map<quint32, Session> m_sessions;
    quint32 m_nextHandle = 1;
};

} // namespace varnik
