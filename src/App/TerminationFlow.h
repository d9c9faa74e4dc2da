#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace varnik {

class QuickEntryControl;

// Decides whether the application may quit now: a Quick Entry draft with text is saved (one that cannot
// be saved cancels a quit the person asked for and comes forward in the panel; when the session ends it is
// kept for the next start instead, and one that cannot be kept either cancels), open editors commit (a
// refusal cancels a quit the person asked for; when the session ends, their text is kept for the next start
// in the same way, its saves having waited only briefly for another process's lock), and a running reminder
// reconciliation is waited for, at most `reconciliationTimeoutMs`, so a stuck bus call never blocks logout;
// the next start reconciles anyway. Main thread only.
class TerminationFlow final : public QObject {
    Q_OBJECT
public:
    enum class Reply { cancel, terminateNow, terminateLater };
    // Who asks: the person (Ctrl+Q, the tray's Quit) can be told no and shown what is unsaved; the session
    // ending (logout, SIGTERM) cannot wait for anyone.
    enum class Request { person, session };

    struct Steps {
        QuickEntryControl* quickEntry = nullptr;
        std::function<bool()> commitAllEditors;                         // absent: nothing to commit
        std::function<bool()> keepUnsavedEdits = [] { return true; };   // false: could not be kept
        std::function<void(int milliseconds)> setLockWait = [](int) {}; // the store's wait for a lock
        std::function<void()> activate = [] {};                         // brings the application forward
        std::function<bool()> isReconciling = [] { return false; };     // a reconciliation runs now
        std::function<void(std::function<void()>)> waitForReconciliation = [](auto done) { done(); };
    };

    static constexpr int reconciliationTimeoutMs = 5000;
    // How long an ending session's saves wait for another process's lock on the store.
    static constexpr int sessionLockWaitMilliseconds = 50;

    explicit TerminationFlow(Steps steps,
                             int reconciliationTimeoutMs = TerminationFlow::reconciliationTimeoutMs,
                             QObject* parent = nullptr);

    // Runs the steps. With terminateLater, `terminate` is called exactly once later: when the
    // reconciliation finished or the time-out passed, whichever comes first.
    Reply shouldTerminate(Request request, std::function<void()> terminate);
    // The draft and editor steps alone: false when one of them cancels (the panel or the window is then
    // brought forward). The session manager asks for these before a logout.
    bool keepAndCommit(Request request);

private:
    bool keepAndCommitSteps(Request request);

    Steps m_steps;
    int m_timeoutMs;
};

} // namespace varnik
