/*
 * Keeps at most one global hot key in force through the desktop backend and reports its state by
 * signals. A registration passes the shortcut's own checks first, then asks the backend for a
 * grab, and only a successful grab replaces the handle and the active shortcut. Presses and
 * withdrawals come back from the backend with a handle, which is compared with the current one.
 */
#include "AppState/HotKeyManager.h"

#include "AppState/AppPreferences.h"

#include <QLoggingCategory>

namespace varnik {

namespace {

Q_LOGGING_CATEGORY(logHotkey, "varnik.Hotkey", QtInfoMsg)

} // namespace

HotKeyManager::HotKeyManager(std::unique_ptr<GlobalHotKeyBackend> backend, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend)) {
    if (m_backend) {
        connect(m_backend.get(), &GlobalHotKeyBackend::activated, this, &HotKeyManager::onActivated);
        connect(m_backend.get(), &GlobalHotKeyBackend::revoked, this, &HotKeyManager::onRevoked);
    }
}

HotKeyManager::~HotKeyManager() {
    // Runs before the members are destroyed, so the backend still exists to release the grab.
    unregister();
}

qint32 HotKeyManager::registerShortcut(const QuickEntryShortcut& shortcut) {
    if (!shortcut.isValid()) {
        // A reserved shortcut has its modifier: the person is told it is taken, not that one is missing.
        setIssue(shortcut.isReserved() ? Issue::unavailable : Issue::invalid);
        return invalidShortcutStatus;
    }
    if (shortcut.isAppCommand()) {
        qCWarning(logHotkey, "Quick Entry shortcut conflicts with an app command");
        setIssue(Issue::unavailable);
        return appCommandStatus;
    }
    // The shortcut is already in force, so nothing is grabbed again. The issue is still cleared:
    // with Ctrl+Alt+J active and Ctrl+Alt+K just refused, choosing Ctrl+Alt+J again removes the
    // refusal's issue.
    if (m_activeShortcut == shortcut) {
        setIssue(std::nullopt);
        return 0;
    }
    if (!m_backend) {
        qCWarning(logHotkey, "Quick Entry shortcut unavailable: %d", noDesktopSupportStatus);
        qCWarning(logHotkey, "This desktop offers applications no global shortcuts; bind the command "
                             "\"varnik --quick-entry\" in the desktop's keyboard settings instead");
        setIssue(Issue::unavailable);
        return noDesktopSupportStatus;
    }
    const Result<quint32> grabbed = m_backend->grab(shortcut.keyCombination());
    if (!grabbed) {
        const Error& error = grabbed.error();
        // A code of 0 is no status: the refusal still must not read as success.
        const qint32 status = error.code() != 0 ? static_cast<qint32>(error.code()) : noDesktopSupportStatus;
        qCWarning(logHotkey, "Quick Entry shortcut unavailable: %d", status);
        qCWarning(logHotkey, "%s refused %s: %s", qPrintable(m_backend->name()),
                  qPrintable(shortcut.displayString()), qPrintable(error.errorDescription()));
        setIssue(Issue::unavailable);
        return status;
    }
    // The new grab exists before the old one is released, so one of them is always in force.
    if (m_handle)
        m_backend->release(*m_handle);
    m_handle = *grabbed;
    // The handle is already the new one when this signals, but the issue is not yet cleared: a
    // listener to activeShortcutChanged may still read the previous one.
    setActiveShortcut(shortcut);
    setIssue(std::nullopt);
    return 0;
}

bool HotKeyManager::update(const QuickEntryShortcut& shortcut, AppPreferences& preferences) {
    // A refused shortcut never reaches the preferences, so the stored one is kept.
    if (registerShortcut(shortcut) != 0)
        return false;
    preferences.setQuickEntryShortcut(shortcut);
    return true;
}

void HotKeyManager::unregister() {
    if (m_handle && m_backend)
        m_backend->release(*m_handle);
    // Forgetting the handle makes a second call, such as the destructor's, release nothing.
    m_handle.reset();
    setActiveShortcut(std::nullopt);
}

void HotKeyManager::onActivated(quint32 handle) {
    // An event for a handle that has since been replaced or released is dropped; with no handle
    // held, nothing matches.
    if (m_handle != handle)
        return;
    if (m_onPress)
        m_onPress();
    Q_EMIT pressed();
}

void HotKeyManager::onRevoked(quint32 handle, const Error& error) {
    if (m_handle != handle)
        return;
    qCWarning(logHotkey, "Quick Entry shortcut unavailable: %lld", error.code());
    qCWarning(logHotkey, "%s withdrew the Quick Entry shortcut: %s", qPrintable(m_backend->name()),
              qPrintable(error.errorDescription()));
    // The backend has already withdrawn this grab, so the handle is dropped without a release.
    // Clearing the active shortcut as well lets the same shortcut be registered again; otherwise
    // registerShortcut would return 0 early without a new grab.
    m_handle.reset();
    setActiveShortcut(std::nullopt);
    setIssue(Issue::unavailable);
}

void HotKeyManager::setActiveShortcut(std::optional<QuickEntryShortcut> shortcut) {
    if (m_activeShortcut == shortcut)
        return;
    m_activeShortcut = shortcut;
    Q_EMIT activeShortcutChanged();
}

void HotKeyManager::setIssue(std::optional<Issue> issue) {
    if (m_issue == issue)
        return;
    m_issue = issue;
    Q_EMIT issueChanged();
}

} // namespace varnik
