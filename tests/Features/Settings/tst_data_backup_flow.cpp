/*
 * Runs a DataBackupFlow against hand-set services and checks the step, the status sentence and the
 * failure flag it ends with. A call such as exportBackup() or importBackup() makes the flow ask
 * for a file through a signal; the test answers with exportFileChosen() or importFileChosen() and,
 * for an import, goes on from the confirming step with confirmReplace() or cancelConfirmation().
 * The services read the fields of FakeServices at the moment of each call, so a test can change an
 * answer halfway and see which later check notices it. Futures that are ready at once carry the
 * ordinary cases, while promises held by the test keep the flow in its exporting or reading step.
 * Only the bad-file cases go through the real reader.
 */
#include "Backup/BackupFixtures.h"
#include "Features/Settings/DataBackupFlow.h"
#include "Services/Backup/BackupError.h"
#include "Services/Backup/BackupFileIO.h"
#include "Shared/BoardNameLimit.h"
#include "Support/FifoProbe.h"
#include "Support/ForeignFile.h"
#include "Support/TestSupport.h"

#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <unistd.h>

using namespace varnik;
using namespace varnik::test;

namespace {

// One character over the limit is the smallest text that has to be refused. The name goes to the
// second board, so smallDocument() must keep at least two boards.
BackupDocument withLongBoardName() {
    BackupDocument document = smallDocument();
    document.boards[1].name = QString(BoardNameLimit::maximumLength + 1, QLatin1Char('n'));
    return document;
}

using Step = DataBackupFlow::Step;

// The sentences are compared whole, so a change of wording in the flow has to be made here too.
// This one answers both for draft text and for files still being attached.
const QString draftRefusal = QStringLiteral("Save or cancel your Quick Entry draft before using a backup.");
const QString editsRefusal =
    QStringLiteral("Your open edits could not be saved. Resolve the save error before using a backup.");
// Expected where reading fails for a reason that has no BackupError sentence of its own: a missing
// file, a folder, a pipe or a device.
const QString readFallback =
    QStringLiteral("Could not read this backup. Your current data has not been changed.");

// Stand-ins for the store, the windows and Quick Entry: each answer is set by the test, each call counted.
struct FakeServices {
    // Present but empty by default, which lets the preflight pass; tests put text or an attaching
    // flag in it to be refused.
    std::optional<DataBackupServices::QuickEntryDraft> draft = DataBackupServices::QuickEntryDraft{};
    bool mainCommits = true;
    bool desktopCommits = true;
    bool cloud = false;
    int mainCommitCalls = 0;
    int desktopCommitCalls = 0;
    QStringList exported;
    // When set, it takes precedence over exportOutcome: the export then lasts until the test
    // finishes the promise itself.
    std::shared_ptr<QPromise<Status>> exportPromise;
    Status exportOutcome;
    // Succeeds for whatever path it is given, so the /tmp names used in the tests need not exist
    // on disk.
    std::function<QFuture<Result<BackupDocument>>(const QString&)> read = [](const QString&) {
        return QtFuture::makeReadyFuture(Result<BackupDocument>(smallDocument()));
    };
    std::optional<Status> restoreOutcome; // none: the restore succeeds
    // Between the recovery copy and the replacement, as the core runs it.
    std::function<void()> whileCopying;
    int restores = 0;
    int didRestoreCalls = 0;

    // The lambdas that answer from fields capture this object, so it has to outlive the flow built
    // from it. For the same reason a field changed after this call still takes effect.
    DataBackupServices services() {
        DataBackupServices s;
        s.quickEntryDraft = [this] { return draft; };
        s.commitMainEditors = [this] {
            ++mainCommitCalls;
            return mainCommits;
        };
        s.commitDesktopEditors = [this] {
            ++desktopCommitCalls;
            return desktopCommits;
        };
        s.isCloudBacked = [this] { return cloud; };
        // The path is noted before the answer is chosen, so an empty list proves that the flow did
        // not get as far as writing.
        s.exportTo = [this](const QString& path) {
            exported << path;
            if (exportPromise)
                return exportPromise->future();
            return QtFuture::makeReadyFuture(exportOutcome);
        };
        s.read = [this](const QString& path) { return read(path); };
        // The real validation, not a set answer: a document handed over by the fake reader has to
        // satisfy it as well.
        s.validate = [](const BackupDocument& document) { return BackupService::validate(document); };
        // Keeps the order the flow depends on: the recovery copy, then beforeReplace as the last
        // chance to stop, then the replacement. The call is counted on entry, so restores is 1
        // even when the restore fails afterwards.
        s.restore = [this](BackupDocument document, std::function<Status()> beforeReplace) {
            ++restores;
            if (whileCopying)
                whileCopying();
            Status status = restoreOutcome.value_or(Status());
            // A preset failure skips beforeReplace, as a restore that failed before the
            // replacement would. Otherwise the error beforeReplace returns becomes the result of
            // the whole restore.
            if (status)
                status = beforeReplace();
            Result<BackupRestoreResult> result =
                status ? Result<BackupRestoreResult>(BackupRestoreResult{QStringLiteral("/recovery"), {}})
                       : Result<BackupRestoreResult>(status.error());
            Q_UNUSED(document);
            return QtFuture::makeReadyFuture(std::move(result));
        };
        s.didRestore = [this](const BackupRestoreResult&) { ++didRestoreCalls; };
        return s;
    }
};

// Runs the flow until it is idle again (continuations run on this thread).
void settle(DataBackupFlow& flow) {
    // Accepts idle and the steps in which the flow waits for a person, so only working steps such
    // as exporting are waited out. On a timeout the macro by default returns from this helper
    // alone, and the calling test goes on to its own checks.
    QTRY_VERIFY(flow.step() == Step::idle || flow.step() == Step::confirming ||
                flow.step() == Step::choosingExportFile || flow.step() == Step::choosingImportFile);
}

// Import as far as the replace confirmation.
void reachConfirmation(DataBackupFlow& flow) {
    // The flow has to ask for a file before it is given one. The chosen path reaches the default
    // fake reader, which hands over smallDocument().
    flow.importBackup();
    flow.importFileChosen(QStringLiteral("/tmp/b.varnikbackup"));
    QTRY_COMPARE(flow.step(), Step::confirming);
}

} // namespace

// Each test that runs a flow creates its own FakeServices first and the flow after it. No count or
// answer carries over between tests, and the flow is destroyed before the object its services
// point to.
class DataBackupFlowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void proposedNameTakesTheDateInUtc() {
        // 00:30 in UTC+2 is still the previous day in UTC.
        const QDateTime local(QDate(2025, 3, 2), QTime(0, 30), QTimeZone(2 * 3600));
        // Taking two hours off 00:30 on 2 March gives 22:30 on 1 March, and that day goes into the
        // name.
        QCOMPARE(DataBackupFlow::proposedExportName(local),
                 QStringLiteral("Varnik Backup 2025-03-01.varnikbackup"));
    }

    // The desktopCalls column pins the order of the checks: draft first, then the main window,
    // then the desktop board. A refusal ends the preflight, so the desktop editors are asked 0
    // times after a draft or main window refusal and once when they are the ones that refuse.
    void preflight_data() {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("attaching");
        QTest::addColumn<bool>("mainCommits");
        QTest::addColumn<bool>("desktopCommits");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("desktopCalls");
        QTest::newRow("nothing pending: goes on") << QString() << false << true << true << QString() << 1;
        // Spaces, a line break and a tab count as no draft, so the text has to be trimmed before
        // it is tested for emptiness.
        QTest::newRow("draft of blanks")
            << QStringLiteral(" \n\t ") << false << true << true << QString() << 1;
        QTest::newRow("draft with text")
            << QStringLiteral("milk") << false << true << true << draftRefusal << 0;
        // There is no text here: the attaching flag alone is enough for a refusal.
        QTest::newRow("attaching files") << QString() << true << true << true << draftRefusal << 0;
        QTest::newRow("main window refuses") << QString() << false << false << true << editsRefusal << 0;
        QTest::newRow("desktop board refuses") << QString() << false << true << false << editsRefusal << 1;
    }
    void preflight() {
        QFETCH(QString, draft);
        QFETCH(bool, attaching);
        QFETCH(QString, refusal);
        FakeServices fake;
        fake.draft = DataBackupServices::QuickEntryDraft{draft, attaching};
        QFETCH(bool, mainCommits);
        QFETCH(bool, desktopCommits);
        fake.mainCommits = mainCommits;
        fake.desktopCommits = desktopCommits;
        DataBackupFlow flow(fake.services());
        QSignalSpy panel(&flow, &DataBackupFlow::exportFileRequested);
        flow.exportBackup();
        // The row's refusal decides the rest. Empty means one request for a file, no sentence and
        // a busy flow that waits for the panel; otherwise there is no panel, the sentence is shown
        // as a failure and the flow is free again. No waiting is needed, as the preflight finishes
        // inside exportBackup().
        QCOMPARE(panel.size(), refusal.isEmpty() ? 1 : 0);
        QCOMPARE(flow.status(), refusal);
        QCOMPARE(flow.failed(), !refusal.isEmpty());
        QCOMPARE(flow.isBusy(), refusal.isEmpty());
        QTEST(fake.desktopCommitCalls, "desktopCalls");
    }

    // A failed first export leaves a sentence and the failed flag behind. The second export is
    // given up in its panel and must leave both as they were, so that closing a panel does not
    // wipe out a message the user may not have read.
    void cancelledPanelOnlyClearsBusy() {
        FakeServices fake;
        fake.exportOutcome = Error(QStringLiteral("Disk"), 5, QStringLiteral("disk"));
        DataBackupFlow flow(fake.services());
        flow.exportBackup();
        flow.exportFileChosen(QStringLiteral("/tmp/a.varnikbackup"));
        settle(flow);
        const QString before = flow.status();
        flow.exportBackup();
        // No path stands for a panel closed without a choice.
        flow.exportFileChosen(std::nullopt);
        QCOMPARE(flow.step(), Step::idle);
        QCOMPARE(flow.status(), before);
        QVERIFY(flow.failed());
    }

    // The preflight passes when the panel is requested and has to run again when the file is
    // chosen, because the user can go on typing while the panel is open. A check made only at the
    // start would let this export through.
    void draftTypedWhileThePanelIsOpenStopsTheExport() {
        FakeServices fake;
        DataBackupFlow flow(fake.services());
        flow.exportBackup();
        // Reaches the flow although its services already exist, since they look the draft up on
        // each call.
        fake.draft = DataBackupServices::QuickEntryDraft{QStringLiteral("typed meanwhile")};
        flow.exportFileChosen(QStringLiteral("/tmp/a.varnikbackup"));
        QVERIFY(fake.exported.isEmpty());
        QCOMPARE(flow.status(), draftRefusal);
        QCOMPARE(flow.step(), Step::idle);
    }

    // A BackupError is reported with its own description. An error from another domain gets the
    // general sentence, and its own text, here "full", is not shown.
    void exportOutcomes_data() {
        QTest::addColumn<Status>("outcome");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("failed");
        QTest::newRow("success") << Status() << QStringLiteral("Backup exported.") << false;
        QTest::newRow("backup error") << Status(BackupError::tooLarge)
                                      << ErrorTraits<BackupError>::description(BackupError::tooLarge) << true;
        QTest::newRow("other error") << Status(Error(QStringLiteral("Disk"), 28, QStringLiteral("full")))
                                     << QStringLiteral(
                                            "Could not export the backup. Check the selected location "
                                            "and try again.")
                                     << true;
    }
    void exportOutcomes() {
        QFETCH(Status, outcome);
        FakeServices fake;
        fake.exportOutcome = outcome;
        DataBackupFlow flow(fake.services());
        flow.exportBackup();
        flow.exportFileChosen(QStringLiteral("/tmp/a.varnikbackup"));
        settle(flow);
        // One entry exactly: the chosen path is passed on unchanged and written once.
        QCOMPARE(fake.exported, QStringList{QStringLiteral("/tmp/a.varnikbackup")});
        QTEST(flow.status(), "status");
        QTEST(flow.failed(), "failed");
        QVERIFY(!flow.isBusy());
    }

    // The promise is in the test's hands, so the flow stays in exporting until finish() is called.
    // Cancelling reaches the worker through the future, and the flow returns to idle only when the
    // worker has ended.
    void exportCanBeCancelled() {
        FakeServices fake;
        fake.exportPromise = std::make_shared<QPromise<Status>>();
        fake.exportPromise->start();
        DataBackupFlow flow(fake.services());
        flow.exportBackup();
        flow.exportFileChosen(QStringLiteral("/tmp/a.varnikbackup"));
        QCOMPARE(flow.step(), Step::exporting);
        QVERIFY(flow.canCancel());
        flow.cancel();
        // The worker notices and stops without a result.
        QVERIFY(fake.exportPromise->isCanceled());
        // Finished without addResult(): the flow has to recognise the cancelled future before it
        // asks for a result, since there is none to take. The empty status shows that a cancelled
        // export counts neither as done nor as failed.
        fake.exportPromise->finish();
        QTRY_COMPARE(flow.step(), Step::idle);
        QVERIFY(flow.status().isEmpty());
    }

    // Choosing a file only reads it; nothing is replaced until the confirmation is answered. The
    // flow stays busy meanwhile, and cancelling drops the document it was keeping in
    // pendingImport().
    void importConfirmsWithTheDocumentsCounts() {
        FakeServices fake;
        DataBackupFlow flow(fake.services());
        QSignalSpy confirmation(&flow, &DataBackupFlow::confirmationRequested);
        reachConfirmation(flow);
        QVERIFY(flow.isBusy());
        QCOMPARE(confirmation.size(), 1);
        const BackupDocument document = smallDocument();
        // The message is the signal's second argument. The expected counts come from a fresh
        // smallDocument(), which has to give as many boards and entries as the one the fake reader
        // returned.
        QCOMPARE(
            confirmation.first().at(1).toString(),
            QStringLiteral("Importing this backup will replace your current boards, text entries and todos "
                           "with %1 boards and %2 entries. A local recovery backup will be saved first.")
                .arg(document.boards.size())
                .arg(document.entries.size()));
        flow.cancelConfirmation();
        QCOMPARE(flow.step(), Step::idle);
        QVERIFY(!flow.pendingImport());
        QVERIFY(flow.status().isEmpty());
        QCOMPARE(fake.restores, 0);
    }

    // With each commit answer true, beforeReplace lets the replacement happen. didRestore has to
    // run once, and the imported document is let go afterwards.
    void restoreSucceeds() {
        FakeServices fake;
        DataBackupFlow flow(fake.services());
        reachConfirmation(flow);
        flow.confirmReplace();
        settle(flow);
        QCOMPARE(flow.step(), Step::idle);
        QCOMPARE(fake.restores, 1);
        QCOMPARE(fake.didRestoreCalls, 1);
        QCOMPARE(flow.status(),
                 QStringLiteral("Backup restored. A recovery copy of the previous data is kept locally."));
        QVERIFY(!flow.failed());
        QVERIFY(!flow.pendingImport());
    }

    // The checks made by confirmReplace() pass, then the main window begins to refuse while the
    // copy is being made. Only the second look, taken in beforeReplace, can catch that. It answers
    // with the pendingChanges sentence instead of the one the preflight uses for open edits.
    void editMadeDuringTheRecoveryCopyStopsTheReplacement() {
        FakeServices fake;
        fake.whileCopying = [&fake] { fake.mainCommits = false; };
        DataBackupFlow flow(fake.services());
        reachConfirmation(flow);
        flow.confirmReplace();
        settle(flow);
        QCOMPARE(fake.didRestoreCalls, 0);
        QCOMPARE(flow.status(), ErrorTraits<BackupError>::description(BackupError::pendingChanges));
        QVERIFY(flow.failed());
    }

    // Here the draft appears while the confirmation is open. confirmReplace() refuses before it
    // calls restore, hence a count of 0, and pendingImport() is emptied too, so a new attempt
    // starts again from choosing a file.
    void restoreRefusedBeforeItStarts() {
        FakeServices fake;
        DataBackupFlow flow(fake.services());
        reachConfirmation(flow);
        fake.draft = DataBackupServices::QuickEntryDraft{QStringLiteral("draft")};
        flow.confirmReplace();
        QCOMPARE(fake.restores, 0);
        QCOMPARE(flow.step(), Step::idle);
        QCOMPARE(flow.status(), draftRefusal);
        QVERIFY(!flow.pendingImport());
    }

    // The same split as for exports: a BackupError keeps its own description, and other errors
    // share one sentence, which tells the user that the previous data is still there.
    void restoreErrors_data() {
        QTest::addColumn<Status>("outcome");
        QTest::addColumn<QString>("status");
        QTest::newRow("cloud store") << Status(BackupError::cloudRestoreUnsupported)
                                     << ErrorTraits<BackupError>::description(
                                            BackupError::cloudRestoreUnsupported);
        QTest::newRow("other") << Status(Error(QStringLiteral("SQLite"), 5, QStringLiteral("busy")))
                               << QStringLiteral(
                                      "Could not restore the backup. Your previous data has been retained.");
    }
    void restoreErrors() {
        QFETCH(Status, outcome);
        FakeServices fake;
        // The fake fails before beforeReplace, so the sentence checked comes from the restore's
        // own error.
        fake.restoreOutcome = outcome;
        DataBackupFlow flow(fake.services());
        reachConfirmation(flow);
        flow.confirmReplace();
        settle(flow);
        QTEST(flow.status(), "status");
        QVERIFY(flow.failed());
        QCOMPARE(fake.didRestoreCalls, 0);
        QCOMPARE(flow.step(), Step::idle);
    }

    // The cloud answer affects one direction only. importBackup() does not even ask for a file,
    // while exportBackup() goes on to its panel as usual.
    void cloudStoreRefusesImportButNotExport() {
        FakeServices fake;
        fake.cloud = true;
        DataBackupFlow flow(fake.services());
        QVERIFY(!flow.canImport());
        QSignalSpy open(&flow, &DataBackupFlow::importFileRequested);
        flow.importBackup();
        QCOMPARE(open.size(), 0);
        QSignalSpy save(&flow, &DataBackupFlow::exportFileRequested);
        flow.exportBackup();
        QCOMPARE(save.size(), 1);
    }

    // The files a user might pick by mistake, read by the real reader: each gives its sentence, no
    // confirmation, and the flow is ready again.
    void badBackupFiles_data() {
        // The kind is a key that badBackupFiles() turns into a file, a folder or a special path.
        // Files that open but hold the wrong thing get a BackupError sentence; those that cannot
        // be read as an ordinary file get the fallback.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        const QString invalid = ErrorTraits<BackupError>::description(BackupError::invalidDocument);
        QTest::newRow("not a backup") << "text" << invalid;
        QTest::newRow("truncated") << "truncated" << invalid;
        QTest::newRow("newer version")
            << "newer" << ErrorTraits<BackupError>::description(BackupError::unsupportedVersion);
        QTest::newRow("600 MB") << "huge" << ErrorTraits<BackupError>::description(BackupError::tooLarge);
        QTest::newRow("removed after it was chosen") << "missing" << readFallback;
        QTest::newRow("a folder") << "folder" << readFallback;
        QTest::newRow("board name longer than the name field takes")
            << "long name" << ErrorTraits<BackupError>::description(BackupError::textTooLong);
        QTest::newRow("a named pipe") << "pipe" << readFallback;
        QTest::newRow("a device") << "device" << readFallback;
    }
    void badBackupFiles() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chosen.varnikbackup"));
        // The altered files start from a valid encoding, so each one is wrong in a single respect.
        const auto bytes = BackupFileIO::encode(smallDocument());
        QVERIFY(bytes);
        QFile file(path);
        test::FifoProbe pipe;
        // A pipe and a device bring their own paths; the other kinds use the path in the temporary
        // folder, which does not exist yet.
        const QString chosen = kind == "pipe"     ? pipe.path()
                               : kind == "device" ? test::characterDevice()
                                                  : path;
        QVERIFY2(!chosen.isEmpty(), "this machine has no character device to choose");
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind != "missing" && chosen == path) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The newer version is made by replacing text in the encoded bytes, so the pattern
            // must match what the encoder writes. If it stopped matching, the file would remain a
            // good backup and the test would fail by waiting in the confirming step.
            if (kind == "text")
                file.write("Shopping list\nmilk\n");
            else if (kind == "truncated")
                file.write(bytes->left(bytes->size() / 2));
            else if (kind == "newer")
                file.write(QByteArray(*bytes).replace("\"schemaVersion\":7", "\"schemaVersion\":99"));
            else if (kind == "long name")
                file.write(*BackupFileIO::encode(withLongBoardName()));
            else if (kind == "huge")
                QVERIFY(file.resize(600LL * 1024 * 1024)); // sparse: nothing is written to disk
            // Closing writes out what is still buffered, so the reader sees the complete file.
            file.close();
        }
        FakeServices fake;
        // Replaces the default reader, so opening, size checks and decoding are those of
        // BackupFileIO.
        fake.read = [](const QString& chosen) { return BackupFileIO::read(chosen); };
        DataBackupFlow flow(fake.services());
        QSignalSpy confirmation(&flow, &DataBackupFlow::confirmationRequested);
        flow.importBackup();
        flow.importFileChosen(chosen);
        // Only idle will do here. A file accepted by mistake would leave the flow in confirming,
        // and the wait would run out after 30 seconds instead of passing.
        QTRY_COMPARE_WITH_TIMEOUT(flow.step(), Step::idle, 30000);
        QTEST(flow.status(), "status");
        QVERIFY(flow.failed());
        QCOMPARE(confirmation.size(), 0);
        QCOMPARE(fake.restores, 0);
    }

    // The counterpart of exportCanBeCancelled() for the reading step: the promise ends without a
    // document, so the flow goes to idle with no confirmation and no sentence.
    void readingCanBeCancelled() {
        FakeServices fake;
        auto promise = std::make_shared<QPromise<Result<BackupDocument>>>();
        promise->start();
        // The lambda shares ownership of the promise, so it stays alive as long as the fake can be
        // asked to read.
        fake.read = [promise](const QString&) { return promise->future(); };
        DataBackupFlow flow(fake.services());
        flow.importBackup();
        flow.importFileChosen(QStringLiteral("/tmp/b.varnikbackup"));
        QCOMPARE(flow.step(), Step::reading);
        flow.cancel();
        promise->finish();
        QTRY_COMPARE(flow.step(), Step::idle);
        QVERIFY(flow.status().isEmpty());
        QCOMPARE(fake.restores, 0);
    }
};

// The class is defined in this source file, so its moc output has to be included below it.
VARNIK_TEST_MAIN(DataBackupFlowTest)
#include "tst_data_backup_flow.moc"
