#include "App/AppTestSupport.h"
#include "App/TerminationFlow.h"
#include "AppState/QuickEntryControl.h"

#include <QSignalSpy>

using namespace varnik;
using Reply = TerminationFlow::Reply;

Q_DECLARE_METATYPE(TerminationFlow::Reply)

namespace {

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
    void decisions_data() {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("draftSaves");
        QTest::addColumn<bool>("draftKept");
        QTest::addColumn<bool>("editorsAllow");
        QTest::addColumn<bool>("reconciling");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("quickEntryCalls");
        QTest::addColumn<bool>("editorsCommitted");
        QTest::addColumn<bool>("activated");
        QTest::newRow("nothing pending") << "" << true << true << true << false << Reply::terminateNow
                                         << QStringList{"hide"} << true << false;
        QTest::newRow("blank draft is neither saved nor shown")
            << " \n\t " << false << false << true << false << Reply::terminateNow << QStringList{"hide"}
            << true << false;
        QTest::newRow("draft saved, panel hidden")
            << "milk" << true << true << true << false << Reply::terminateNow << QStringList{"save", "hide"}
            << true << false;
        QTest::newRow("draft cannot be saved: kept for the next start, quit goes on")
            << "milk" << false << true << true << false << Reply::terminateNow
            << QStringList{"save", "keep", "hide"} << true << false;
        QTest::newRow("draft can be neither saved nor kept: panel forward, cancelled, editors untouched")
            << "milk" << false << false << true << false << Reply::cancel
            << QStringList{"save", "keep", "show"} << false << false;
        QTest::newRow("editor refuses: activated and cancelled")
            << "" << true << true << false << false << Reply::cancel << QStringList{"hide"} << true << true;
        QTest::newRow("reconciliation running: later")
            << "" << true << true << true << true << Reply::terminateLater << QStringList{"hide"} << true
            << false;
    }

    void decisions() {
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
        TerminationFlow flow({.quickEntry = &quickEntry,
                              .commitAllEditors =
                                  [&] {
                                      committed = true;
                                      return editorsAllow;
                                  },
                              .activate = [&] { wasActivated = true; },
                              .isReconciling = [&] { return reconciling; },
                              .waitForReconciliation = [](auto) {}});
        QCOMPARE(flow.shouldTerminate([] {}), reply);
        QCOMPARE(quickEntry.calls, quickEntryCalls);
        QCOMPARE(committed, editorsCommitted);
        QCOMPARE(wasActivated, activated);
    }

    void aFinishedReconciliationLetsItQuit() {
        std::function<void()> finish;
        int terminated = 0;
        TerminationFlow flow({.isReconciling = [] { return true; },
                              .waitForReconciliation = [&](std::function<void()> done) { finish = done; }},
                             60'000);
        QCOMPARE(flow.shouldTerminate([&] { ++terminated; }), Reply::terminateLater);
        QCOMPARE(terminated, 0);
        finish();
        QCOMPARE(terminated, 1);
        finish(); // a late second answer changes nothing
        QCOMPARE(terminated, 1);
    }

    // A reconciliation that never ends (a stuck bus call) must not keep the application from quitting.
    void aStuckReconciliationTimesOut() {
        std::function<void()> finish;
        int terminated = 0;
        TerminationFlow flow({.isReconciling = [] { return true; },
                              .waitForReconciliation = [&](std::function<void()> done) { finish = done; }},
                             50);
        QCOMPARE(flow.shouldTerminate([&] { ++terminated; }), Reply::terminateLater);
        QTRY_COMPARE_WITH_TIMEOUT(terminated, 1, 2000);
        finish();
        QCOMPARE(terminated, 1);
    }

    void withoutQuickEntryOrWindowsItQuits() {
        TerminationFlow flow({});
        QCOMPARE(flow.shouldTerminate([] {}), Reply::terminateNow);
    }
};

VARNIK_WIDGET_TEST_MAIN(TerminationTests)
#include "tst_termination.moc"
