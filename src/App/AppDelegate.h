#pragma once

#include "App/TerminationFlow.h"

#include <QObject>
#include <QPointer>

#include <functional>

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
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Start-up hands over what the store allows (no Quick Entry after a persistence failure).
    void configure(QuickEntryControl* quickEntry, AppPreferences* preferences, AppWindowCoordinator* windows,
                   AppearanceController* appearance);

    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    // Asks to quit; the application quits now, later (after a reconciliation, at most 5 seconds), or not at
    // all when a draft cannot be saved or an editor refuses.
    TerminationFlow::Reply requestTermination();
    void applicationWillTerminate();

    // How the application actually quits (tests replace it).
    std::function<void()> terminate;
    // The reminder scheduler as the quit sees it (tests replace both).
    std::function<bool()> isReconciling;
    std::function<void(std::function<void()>)> waitForReconciliation;
    int reconciliationTimeoutMs = TerminationFlow::reconciliationTimeoutMs;

Q_SIGNALS:
    // Launching finished and the hot key may be registered (the global shortcut layer listens).
    void launchFinished();
    void willTerminate();

private:
    QuickEntryControl* m_quickEntry = nullptr;
    QPointer<AppPreferences> m_preferences;
    QPointer<AppWindowCoordinator> m_windows;
    QPointer<AppearanceController> m_appearance;
    bool m_terminating = false;
};

} // namespace varnik
