#pragma once

#include "App/TerminationFlow.h"
#include "AppState/HotKeyManager.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace varnik {

class AppPreferences;
class AppWindowCoordinator;
class AppearanceController;
class QuickEntryControl;

// Answers the application's launch, activation and quit: applies the appearance once launching has
// finished, reconciles reminders each time the application becomes active, and lets the application quit
// only after a Quick Entry draft is saved and open editors committed. Closing the last window never quits.
// Main thread only.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    // `hotKeys` none: the desktop's own global hot-key layer.
    explicit AppDelegate(std::unique_ptr<HotKeyManager> hotKeys = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The global Quick Entry shortcut (the settings window changes it through this manager).
    HotKeyManager& hotkeyManager() { return *m_hotkeyManager; }

    // Start-up hands over what the store allows (no Quick Entry after a persistence failure).
    void configure(QuickEntryControl* quickEntry, AppPreferences* preferences, AppWindowCoordinator* windows,
                   AppearanceController* appearance);

    void applicationDidFinishLaunching();
    // Registers the global Quick Entry shortcut once there is a Quick Entry panel.
    void registerShortcut();
    void applicationDidBecomeActive();
    // Asks to quit; the application quits now, later (after a reconciliation, at most 5 seconds), or not at
    // all when an editor refuses or a draft cannot be saved (for the session ending: neither saved nor kept).
    TerminationFlow::Reply requestTermination(TerminationFlow::Request request);
    // The session is about to end (the session manager asks to save): the Quick Entry draft is saved or
    // kept and the editors commit, as when quitting; false when one of them cancels.
    bool saveForSessionEnd();
    void applicationWillTerminate();

    // How the application actually quits (tests replace it).
    std::function<void()> terminate;
    // The reminder scheduler as the quit sees it (tests replace both).
    std::function<bool()> isReconciling;
    std::function<void(std::function<void()>)> waitForReconciliation;
    // Sets the store's wait for another process's lock (the application sets it once the store is open).
    std::function<void(int milliseconds)> setLockWait = [](int) {};
    int reconciliationTimeoutMs = TerminationFlow::reconciliationTimeoutMs;

private:
    TerminationFlow::Steps terminationSteps() const;

    std::unique_ptr<HotKeyManager> m_hotkeyManager;
    QuickEntryControl* m_quickEntry = nullptr;
    QPointer<AppPreferences> m_preferences;
    QPointer<AppWindowCoordinator> m_windows;
    QPointer<AppearanceController> m_appearance;
    bool m_terminating = false;
};

} // namespace varnik
