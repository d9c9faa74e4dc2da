/*
 * Connects the application's life-cycle signals to the reminders, the global shortcut and the quit
 * sequence. configure() has to come before applicationDidFinishLaunching() and registerShortcut(),
 * which work on the pointers it stores. requestTermination() and saveForSessionEnd() both build a
 * TerminationFlow from terminationSteps(): the first carries it through to terminate(), the second
 * only keeps and commits.
 */
#include "App/AppDelegate.h"

#include "App/AppWindowCoordinator.h"
#include "App/AppearanceController.h"
#include "AppState/AppPreferences.h"
#include "AppState/QuickEntryControl.h"
#include "Features/Common/KeptEdits.h"
#include "Services/Reminders/ReminderScheduler.h"
#include "Shared/Logging.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QWidget>

namespace varnik {

AppDelegate::AppDelegate(std::unique_ptr<HotKeyManager> hotKeys, QObject* parent)
    : QObject(parent)
    , terminate([] { QCoreApplication::quit(); })
    , isReconciling([] {
        // Looked up on each call, so a scheduler that appears after construction is still found.
        // With none, nothing counts as reconciling and the wait below ends at once.
        const auto scheduler = ReminderScheduler::shared();
        return scheduler && scheduler->isReconciling();
    })
    , waitForReconciliation([](std::function<void()> done) {
        if (const auto scheduler = ReminderScheduler::shared())
            scheduler->waitForReconciliation(std::move(done));
        else
            done();
    })
    , m_hotkeyManager(hotKeys ? std::move(hotKeys)
                              : std::make_unique<HotKeyManager>(GlobalHotKeyBackend::forDesktop())) {
    // Under a plain QCoreApplication none of these connections are made, aboutToQuit included.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        app->setQuitOnLastWindowClosed(false);
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationDidBecomeActive();
        });
        connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
        // At logout: what quitting would keep is kept now; a step that cancels asks to cancel the logout.
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            if (!saveForSessionEnd() && manager.allowsInteraction()) {
                // Qt lets a logout be cancelled only while interaction is allowed; release() then
                // gives the interaction back to the session manager.
                manager.cancel();
                manager.release();
            }
        });
    }
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::configure(QuickEntryControl* quickEntry, AppPreferences* preferences,
                            AppWindowCoordinator* windows, AppearanceController* appearance) {
    // Held as a plain pointer here and in the press handler, unlike the three guarded ones, so the
    // panel must outlive its use by both.
    m_quickEntry = quickEntry;
    m_preferences = preferences;
    m_windows = windows;
    m_appearance = appearance;
    // Without a Quick Entry panel a press does nothing.
    m_hotkeyManager->setOnPress([quickEntry] {
        if (quickEntry)
            quickEntry->show();
    });
}

void AppDelegate::applicationDidFinishLaunching() {
    if (m_appearance)
        m_appearance->apply();
    registerShortcut();
}

void AppDelegate::registerShortcut() {
    if (!m_preferences || !m_quickEntry)
        return;
    const QuickEntryShortcut shortcut = m_preferences->quickEntryShortcut();
    const qint32 status = m_hotkeyManager->registerShortcut(shortcut);
    // A stored shortcut that had to be replaced by the default is written back once the default works.
    if (status == 0 && m_preferences->repairedShortcutPreference())
        m_preferences->setQuickEntryShortcut(shortcut);
}

void AppDelegate::applicationDidBecomeActive() {
    if (const auto scheduler = ReminderScheduler::shared())
        scheduler->reconcileStartedStore();
}

TerminationFlow::Steps AppDelegate::terminationSteps() const {
    TerminationFlow::Steps steps;
    steps.quickEntry = m_quickEntry;
    // Without a coordinator this step stays unset. With one, the captured guarded pointer is
    // checked again when the step runs, as the windows may be gone by then.
    if (m_windows)
        steps.commitAllEditors = [windows = m_windows] {
            return !windows || windows->commitEditors(WindowNavigator::Editors::all);
        };
    // True when there was nothing to keep or keeping worked. A failure is logged by domain and
    // code alone, without the text.
    steps.keepUnsavedEdits = [windows = m_windows] {
        const QList<UnsavedEdit> edits = windows ? windows->unsavedEdits() : QList<UnsavedEdit>();
        if (edits.isEmpty())
            return true;
        const Status kept = KeptEdits::keep(edits, now());
        if (!kept)
            qCWarning(logApplication).noquote() << QStringLiteral("Could not keep the editors' text: %1 (%2)")
                                                       .arg(kept.error().domain())
                                                       .arg(kept.error().code());
        return kept.ok();
    };
    steps.activate = [windows = m_windows] {
        if (windows && windows->mainWindow())
            windows->mainWindow()->activateWindow();
    };
    // These are copied as the steps are built, so replacing a member later does not reach a flow
    // already under way.
    steps.setLockWait = setLockWait;
    steps.isReconciling = isReconciling;
    steps.waitForReconciliation = waitForReconciliation;
    return steps;
}

bool AppDelegate::saveForSessionEnd() {
    return TerminationFlow(terminationSteps()).keepAndCommit(TerminationFlow::Request::session);
}

TerminationFlow::Reply AppDelegate::requestTermination(TerminationFlow::Request request) {
    // A quit is already waiting: starting a second flow could call terminate() twice.
    if (m_terminating)
        return TerminationFlow::Reply::terminateLater;
    // Quitting closes the windows, which ask their editors again; an ending session goes on whatever they
    // say.
    const auto setSessionEnding = [this, request](bool ending) {
        if (m_windows && request == TerminationFlow::Request::session)
            m_windows->setSessionEnding(ending);
    };
    // Set before the flow runs and taken back only when it cancels, so it still holds while the
    // windows close.
    setSessionEnding(true);
    // On the heap because a delayed quit outlives this call. The callback belongs to the flow
    // itself, hence deleteLater() there rather than a direct delete.
    auto* flow = new TerminationFlow(terminationSteps(), reconciliationTimeoutMs, this);
    const auto reply = flow->shouldTerminate(request, [this, flow] {
        m_terminating = false;
        flow->deleteLater();
        terminate();
    });
    switch (reply) {
    case TerminationFlow::Reply::cancel:
        setSessionEnding(false);
        flow->deleteLater();
        break;
    case TerminationFlow::Reply::terminateNow:
        flow->deleteLater();
        terminate();
        break;
    case TerminationFlow::Reply::terminateLater:
        m_terminating = true;
        break;
    }
    return reply;
}

void AppDelegate::applicationWillTerminate() {
    // Reached through aboutToQuit, so a quit that bypasses requestTermination() gives up the
    // shortcut too.
    m_hotkeyManager->unregister();
}

} // namespace varnik
