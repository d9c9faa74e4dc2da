#pragma once

#include "AppState/QuickEntryShortcut.h"
#include "Platform/HotKeys/GlobalHotKeyBackend.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace varnik {

class AppPreferences;

// Registers the Quick Entry shortcut as the desktop's global hot key and turns a press into a call. One per
// process, created by the application delegate; main thread only.
//
// Statuses of registerShortcut(): 0 when the shortcut is in force afterwards; invalidShortcutStatus (-50)
// for a shortcut that is not valid; appCommandStatus (-9878) for one of the application's own command
// keys; otherwise the desktop's refusal (X11: the X error code, 10 when another application holds the
// combination; noDesktopSupportStatus (-1) when this desktop offers applications no global shortcuts, so
// only a shortcut bound to `varnik --quick-entry` in the desktop's own settings can open Quick Entry). A
// failure never touches the registration in force.
class HotKeyManager : public QObject {
    Q_OBJECT
public:
    // invalid: a modifier or a usable key is missing; unavailable: a whole shortcut that is taken (reserved
    // for editing in every application, one of this application's commands, refused by the desktop).
    enum class Issue { invalid, unavailable };
    Q_ENUM(Issue)

    static constexpr qint32 invalidShortcutStatus = -50;
    static constexpr qint32 appCommandStatus = -9878;
    static constexpr qint32 noDesktopSupportStatus = -1;

    // `backend` none: the desktop offers no global shortcuts (see GlobalHotKeyBackend::forDesktop()).
    explicit HotKeyManager(std::unique_ptr<GlobalHotKeyBackend> backend, QObject* parent = nullptr);
    ~HotKeyManager() override;

    // Called on every press of the registered hot key (also signalled as pressed()).
    void setOnPress(std::function<void()> onPress) { m_onPress = std::move(onPress); }

    // Whether this desktop lets the application register a global hot key at all.
    bool isSupported() const { return m_backend != nullptr; }

    qint32 registerShortcut(const QuickEntryShortcut& shortcut);
    // Registers the shortcut and, when it is in force, stores it in the preferences (even when unchanged).
    bool update(const QuickEntryShortcut& shortcut, AppPreferences& preferences);
    // Releases the hot key; activeShortcut becomes none, issue stays.
    void unregister();

    const std::optional<QuickEntryShortcut>& activeShortcut() const { return m_activeShortcut; }
    // Why the last registration did not take effect; none after a success.
    const std::optional<Issue>& issue() const { return m_issue; }

Q_SIGNALS:
    void pressed();
    void activeShortcutChanged();
    void issueChanged();

private:
    void setActiveShortcut(std::optional<QuickEntryShortcut> shortcut);
    void setIssue(std::optional<Issue> issue);
    void onActivated(quint32 handle);
    void onRevoked(quint32 handle, const Error& error);

    std::unique_ptr<GlobalHotKeyBackend> m_backend;
    std::function<void()> m_onPress;
    std::optional<quint32> m_handle;
    std::optional<QuickEntryShortcut> m_activeShortcut;
    std::optional<Issue> m_issue;
};

} // namespace varnik
