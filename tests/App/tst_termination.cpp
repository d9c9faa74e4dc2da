/*
 * Checks how TerminationFlow answers a request to quit, made by the person or by an ending
 * session. Each test passes the flow a struct of hooks, asks shouldTerminate once, and compares
 * the reply or the recorded hook calls with what it expects. The quick entry draft is settled
 * first and the editors commit after it, so a cancel over the draft leaves the editors untouched.
 * A running reconciliation turns a quit that would go on into terminateLater, and the completion
 * passed to shouldTerminate then runs later. Locals that the hooks capture by reference are
 * declared before the flow, so they outlive it.
 */
#include "App/AppTestSupport.h"
#include "App/TerminationFlow.h"
#include "AppState/QuickEntryControl.h"
#include "Persistence/Database.h"

#include <QSignalSpy>

using namespace varnik;
using Reply = TerminationFlow::Reply;
using Request = TerminationFlow::Request;

// The test tables carry these types through Qt's metatype system. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(TerminationFlow::Reply)
Q_DECLARE_METATYPE(TerminationFlow::Request)

namespace {

// Stands in for the quick entry panel: the fields set its answers, and the calls that act on the
// panel are logged in order. Reading draftContent() is not logged, so the flow may look at the
// draft as often as it likes without changing the expected list.
class FakeQuickEntry final : public QuickEntryControl {
public:
    QString content;
    bool saves = true;
    bool keeps = true;
    QStringList calls;

    QString draftContent() const override { return content; }
    bool saveDraft() override {
        calls.append(QStringLiteral("save"));
        return saves;
    }
    void show() override { calls.append(QStringLiteral("show")); }
    void hide() override { calls.append(QStringLiteral("hide")); }
    bool isAttachingFiles() const override { return false; }
    bool keepDraftForNextStart() override {
        calls.append(QStringLiteral("keep"));
        return keeps;
    }
};

} // namespace

class TerminationTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows inside the loop run once for each kind of request; those after it hold the cases for a
    // single kind. The quickEntryCalls column is compared as a whole list, so a missing, extra or
    // reordered call fails the row.
    void decisions_data() {
        QTest::addColumn<Request>("request");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("draftSaves");
        QTest::addColumn<bool>("draftKept");
        QTest::addColumn<bool>("editorsAllow");
        QTest::addColumn<bool>("reconciling");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("quickEntryCalls");
        QTest::addColumn<bool>("editorsCommitted");
        QTest::addColumn<bool>("activated");
        for (const Request request : {Request::person, Request::session}) {
            const char* by = request == Request::person ? "person" : "session";
            QTest::addRow("%s: nothing pending", by)
                << request << "" << true << true << true << false << Reply::terminateNow
                << QStringList{"hide"} << true << false;
            // The draft is whitespace, not empty, and both saving and keeping would fail. An
            // attempt to save it would therefore appear as an extra "save" in the calls.
            QTest::addRow("%s: blank draft is neither saved nor shown", by)
                << request << " \n\t " << false << false << true << false << Reply::terminateNow
                << QStringList{"hide"} << true << false;
            QTest::addRow("%s: draft saved, panel hidden", by)
                << request << "milk" << true << true << true << false << Reply::terminateNow
                << QStringList{"save", "hide"} << true << false;
            // Both requests end in cancel but get there differently: only the session tries "keep"
            // between the failed save and showing the panel. The editors stay uncommitted because
            // the draft is decided before them.
            QTest::addRow(
                "%s: draft can be neither saved nor kept: panel forward, cancelled, editors untouched", by)
                << request << "milk" << false << false << true << false << Reply::cancel
                << (request == Request::person ? QStringList{"save", "show"}
                                               : QStringList{"save", "keep", "show"})
                << false << false;
            // The panel is already hidden and the editors are committed when the answer is
            // terminateLater, so only the reconciliation is left to wait for.
            QTest::addRow("%s: reconciliation running: later", by)
                << request << "" << true << true << true << true << Reply::terminateLater
                << QStringList{"hide"} << true << false;
        }
        // The person who asked to quit is shown the draft and why it was not saved; nothing is kept behind
        // their back.
        QTest::newRow("person: draft cannot be saved: panel forward with it, cancelled, nothing kept")
            << Request::person << "milk" << false << true << true << false << Reply::cancel
            << QStringList{"save", "show"} << false << false;
        // An editor that cannot save its draft keeps the person's quit from going on, and shows why; an
        // ending session cannot be refused.
        QTest::newRow("person: editor refuses: activated and cancelled")
            << Request::person << "" << true << true << false << false << Reply::cancel << QStringList{"hide"}
            << true << true;
        QTest::newRow("session: editor refuses: the session ends anyway")
            << Request::session << "" << true << true << false << false << Reply::terminateNow
            << QStringList{"hide"} << true << false;
        // An ending session cannot wait: the draft is kept for the next start.
        QTest::newRow("session: draft cannot be saved: kept for the next start, quit goes on")
            << Request::session << "milk" << false << true << true << false << Reply::terminateNow
            << QStringList{"save", "keep", "hide"} << true << false;
    }

    // Runs one row of the table. The waitForReconciliation hook drops its callback and the
    // completion does nothing, so only the immediate reply is checked here; the later completion
    // has its own tests below.
    void decisions() {
        QFETCH(Request, request);
        QFETCH(QString, draft);
        QFETCH(bool, draftSaves);
        QFETCH(bool, draftKept);
        QFETCH(bool, editorsAllow);
        QFETCH(bool, reconciling);
        QFETCH(Reply, reply);
        QFETCH(QStringList, quickEntryCalls);
        QFETCH(bool, editorsCommitted);
        QFETCH(bool, activated);
        FakeQuickEntry quickEntry;
        quickEntry.content = draft;
        quickEntry.saves = draftSaves;
        quickEntry.keeps = draftKept;
        bool committed = false;
        bool wasActivated = false;
        // No keepUnsavedEdits hook is set, and in that case refusing editors do not stop an ending
        // session: the row expects terminateNow. With the hook present and answering false, the
        // reply is cancel, as anEndingSessionKeepsWhatTheEditorsHold checks.
        TerminationFlow flow({.quickEntry = &quickEntry,
                              .commitAllEditors =
                                  [&] {
                                      committed = true;
                                      return editorsAllow;
                                  },
                              .activate = [&] { wasActivated = true; },
                              .isReconciling = [&] { return reconciling; },
                              .waitForReconciliation = [](auto) {}});
        QCOMPARE(flow.shouldTerminate(request, [] {}), reply);
        QCOMPARE(quickEntry.calls, quickEntryCalls);
        QCOMPARE(committed, editorsCommitted);
        QCOMPARE(wasActivated, activated);
    }

    // An ending session's saves wait only briefly for another process's lock on the store, and keep doing so
    // while the application ends; a session end that is cancelled gives the store its interface wait back.
    void anEndingSessionWaitsBrieflyForLocks_data() {
        // The waits column lists every value passed to setLockWait, in order. An empty list means
        // that the person's quit never touches the wait.
        QTest::addColumn<Request>("request");
        QTest::addColumn<bool>("draftKept");
        QTest::addColumn<QList<int>>("waits");
        QTest::newRow("person") << Request::person << true << QList<int>{};
        QTest::newRow("session") << Request::session << true
                                 << QList<int>{TerminationFlow::sessionLockWaitMilliseconds};
        // With the draft neither saved nor kept the flow cancels, so a second value must follow
        // the brief one. In the row above the draft is kept, the session ends, and the brief wait
        // stays in force.
        QTest::newRow("session cancelled") << Request::session << false
                                           << QList<int>{TerminationFlow::sessionLockWaitMilliseconds,
                                                         Database::interfaceLockWaitMilliseconds};
    }
    void anEndingSessionWaitsBrieflyForLocks() {
        QFETCH(Request, request);
        QFETCH(bool, draftKept);
        QFETCH(QList<int>, waits);
        FakeQuickEntry quickEntry;
        quickEntry.content = QStringLiteral("milk");
        quickEntry.saves = false;
        quickEntry.keeps = draftKept;
        QList<int> set;
        // The editors refuse here too, but without a keepUnsavedEdits hook that does not cancel a
        // session, so draftKept alone decides whether the wait is restored.
        TerminationFlow flow({.quickEntry = &quickEntry,
                              .commitAllEditors = [] { return false; },
                              .setLockWait = [&set](int milliseconds) { set.append(milliseconds); }});
        (void)flow.shouldTerminate(request, [] {});
        QCOMPARE(set, waits);
    }

    // An ending session whose editors cannot save keeps their text for the next start and ends; text that
    // cannot be kept either stops the ending and brings the window forward. The person's quit keeps nothing.
    void anEndingSessionKeepsWhatTheEditorsHold_data() {
        QTest::addColumn<Request>("request");
        QTest::addColumn<bool>("keeps");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("keepCalls");
        QTest::addColumn<bool>("activated");
        QTest::newRow("session, kept") << Request::session << true << Reply::terminateNow << 1 << false;
        QTest::newRow("session, cannot be kept") << Request::session << false << Reply::cancel << 1 << true;
        // The hook would succeed if asked, so the zero shows that the person's quit does not ask
        // it.
        QTest::newRow("person") << Request::person << true << Reply::cancel << 0 << true;
    }
    void anEndingSessionKeepsWhatTheEditorsHold() {
        QFETCH(Request, request);
        QFETCH(bool, keeps);
        QFETCH(Reply, reply);
        QFETCH(int, keepCalls);
        QFETCH(bool, activated);
        int kept = 0;
        bool wasActivated = false;
        // No quick entry is given, so the reply depends on the editors alone. They always refuse,
        // which leads a session to keepUnsavedEdits.
        TerminationFlow flow({.commitAllEditors = [] { return false; },
                              .keepUnsavedEdits =
                                  [&] {
                                      ++kept;
                                      return keeps;
                                  },
                              .activate = [&] { wasActivated = true; }});
        QCOMPARE(flow.shouldTerminate(request, [] {}), reply);
        QCOMPARE(kept, keepCalls);
        QCOMPARE(wasActivated, activated);
    }

    // The fake hook stores the callback instead of running it, which lets the test choose when the
    // reconciliation ends. The long limit in the second argument keeps the timeout out of the way,
    // so the completion can only come from finish().
    void aFinishedReconciliationLetsItQuit() {
        std::function<void()> finish;
        int terminated = 0;
        TerminationFlow flow({.isReconciling = [] { return true; },
                              .waitForReconciliation = [&](std::function<void()> done) { finish = done; }},
                             60'000);
        QCOMPARE(flow.shouldTerminate(Request::person, [&] { ++terminated; }), Reply::terminateLater);
        QCOMPARE(terminated, 0);
        finish();
        QCOMPARE(terminated, 1);
        finish(); // a late second answer changes nothing
        QCOMPARE(terminated, 1);
    }

    // A reconciliation that never ends (a stuck bus call) must not keep the application from quitting.
    void aStuckReconciliationTimesOut() {
        // Here the callback is held back until after the limit of 50 has passed, so the first
        // completion must come from the timeout.
        std::function<void()> finish;
        int terminated = 0;
        TerminationFlow flow({.isReconciling = [] { return true; },
                              .waitForReconciliation = [&](std::function<void()> done) { finish = done; }},
                             50);
        QCOMPARE(flow.shouldTerminate(Request::person, [&] { ++terminated; }), Reply::terminateLater);
        // Runs the event loop until the timeout has fired, for at most two seconds, which leaves a
        // slow machine ample room beyond the limit.
        QTRY_COMPARE_WITH_TIMEOUT(terminated, 1, 2000);
        // The reconciliation answers after the timeout has already let the application quit; the
        // completion must not run a second time.
        finish();
        QCOMPARE(terminated, 1);
    }

    // With every hook left out, the flow may not count on any of them being set, and with nothing
    // to ask it must agree at once.
    void withoutQuickEntryOrWindowsItQuits() {
        TerminationFlow flow({});
        QCOMPARE(flow.shouldTerminate(Request::person, [] {}), Reply::terminateNow);
    }
};

VARNIK_WIDGET_TEST_MAIN(TerminationTests)
#include "tst_termination.moc"
