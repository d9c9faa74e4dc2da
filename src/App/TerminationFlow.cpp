#include "App/TerminationFlow.h"

#include "AppState/QuickEntryControl.h"
#include "Persistence/Database.h"
#include "Shared/Logging.h"

namespace varnik {

TerminationFlow::TerminationFlow(Steps steps, int reconciliationTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_steps(std::move(steps))
    , m_timeoutMs(reconciliationTimeoutMs) {}

bool TerminationFlow::keepAndCommit(Request request) {
    // A save that waits the store's usual seconds for another process's lock would hold up a logout; the
    // wait stays short while the application ends (its editors commit once more as it quits).
    if (request == Request::session)
        m_steps.setLockWait(sessionLockWaitMilliseconds);
    const bool kept = keepAndCommitSteps(request);
    if (!kept && request == Request::session)
        m_steps.setLockWait(Database::interfaceLockWaitMilliseconds);
    return kept;
}

bool TerminationFlow::keepAndCommitSteps(Request request) {
    if (QuickEntryControl* quickEntry = m_steps.quickEntry) {
        if (!quickEntry->draftContent().trimmed().isEmpty() && !quickEntry->saveDraft()) {
            // The person who asked to quit sees the draft and why it was not saved, and decides. An ending
            // session must not be held up: the draft is kept and comes back at the next start; one that
            // cannot be kept either stops the quit, so it is never lost.
            if (request == Request::person || !quickEntry->keepDraftForNextStart()) {
                quickEntry->show();
                return false;
            }
        }
        // Shown, the panel would refuse to close (it only hides) and so stop the quit.
        quickEntry->hide();
    }
    if (m_steps.commitAllEditors && !m_steps.commitAllEditors()) {
        // The person's quit stops where the editor shows its draft and why. An ending session cannot wait
        // for the store: what the editors hold is kept beside it for the next start, as Quick Entry's draft
        // is; text that cannot be kept either stops the ending, so it is never lost.
        if (request == Request::session) {
            if (m_steps.keepUnsavedEdits()) {
                qCInfo(logApplication) << "Ending with editors' text kept for the next start";
                return true;
            }
            qCWarning(logApplication) << "Not ending: an editor's text could be neither saved nor kept";
        }
        m_steps.activate();
        return false;
    }
    return true;
}

TerminationFlow::Reply TerminationFlow::shouldTerminate(Request request, std::function<void()> terminate) {
    if (!keepAndCommit(request))
        return Reply::cancel;
    if (!m_steps.isReconciling())
        return Reply::terminateNow;

    // Whichever comes first replies; the other finds the reply already sent.
    auto replied = std::make_shared<bool>(false);
    auto replyOnce = [replied, terminate = std::move(terminate)](bool timedOut) {
        if (*replied)
            return;
        *replied = true;
        if (timedOut)
            qCWarning(logApplication) << "Quitting before the reminder reconciliation finished";
        terminate();
    };
    QTimer::singleShot(m_timeoutMs, this, [replyOnce] { replyOnce(true); });
    m_steps.waitForReconciliation([replyOnce] { replyOnce(false); });
    return Reply::terminateLater;
}

} // namespace varnik
