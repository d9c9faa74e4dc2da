/*
 * Runs restores against seeded stores and compares what the store holds afterwards with the
 * document restored or with what it held before. A test seeds a container, takes a snapshot
 * through stored(), starts the restore, mostly through restoreNow(), and takes a second snapshot.
 * The two callbacks of a restore, one after the recovery copy is written and one just before the
 * save, let a test change the store, fail or cancel at a known point. Tests share the path of the
 * recovery copy, which is removed before each of them, so its absence shows that a refused restore
 * wrote nothing.
 */
#include "BackupFixtures.h"
#include "Fakes/FakeReminderScheduler.h"
#include "Persistence/Database.h"
#include "Services/Backup/BackupError.h"
#include "Services/Backup/BackupFileIO.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/BoardNameLimit.h"
#include "Shared/EntryServiceError.h"
#include "Shared/UuidText.h"
#include "Support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>

using namespace varnik;
using namespace varnik::test;

namespace {

// The document that a restore should leave behind, independent of when it was taken.
BackupDocument comparable(BackupDocument document) {
    // Clears the export time and the application version, which say how a snapshot was made and
    // not what the store holds. Both sides of a comparison must go through this function.
    document.exportedAt = 0;
    document.appVersion = QStringLiteral("unknown");
    return document;
}

// Reads through a new context, so it shows what is saved and not the unsaved edits of the main
// context. Tests rely on this to prove that a refusal left the store alone.
BackupDocument stored(ModelContainer& container) {
    auto context = container.makeContext();
    auto document = BackupService::over(*context).createBackup(0);
    if (!document)
        qFatal("cannot snapshot the store");
    return comparable(*document);
}

// Waits for the restore and returns its one result. The callbacks may be left empty.
Result<BackupRestoreResult> restoreNow(BackupService service, BackupDocument document,
                                       const QString& recovery, std::function<Status()> beforeReplace = {},
                                       std::function<Status()> beforeSave = {}) {
    auto future =
        service.restore(std::move(document), recovery, std::move(beforeReplace), std::move(beforeSave));
    // A cancelled future finishes without a result, and asking for one would then be an error.
    // Tests that cancel therefore call restore() themselves.
    if (!await(future) || future.resultCount() == 0)
        qFatal("restore did not finish");
    return future.result();
}

// The store holds an Inbox, a board "Old" with two entries, one of which the fixture moves to its Inbox.
void seed(ModelContext& context) {
    // Board 1 and entry 12 also occur in the small document, so a restore has records to update.
    // Board 50 does not, so a restore has to remove it.
    auto inbox = std::make_unique<Board>(fixedId(1), QStringLiteral("Inbox"), 0, 0, 0, true);
    inbox->setSystemIdentifier(QStringLiteral("inbox"));
    // The context takes over ownership, and the returned pointer is used to attach entries below.
    Board* inboxBoard = context.insert(std::move(inbox));
    Board* old = context.insert(std::make_unique<Board>(fixedId(50), QStringLiteral("Old"), 0, 0, 1));
    old->setMergedIntoBoardID(std::nullopt);
    for (int id : {10, 51}) {
        Entry* entry =
            context.insert(std::make_unique<Entry>(fixedId(id), EntryType::text, QStringLiteral("old")));
        entry->setBoard(old);
    }
    Entry* kept = context.insert(std::make_unique<Entry>(fixedId(12), EntryType::todo, QStringLiteral("k")));
    kept->setBoard(inboxBoard);
    // Saved at once: snapshots read through other contexts, and a restore refuses a context with
    // pending changes.
    if (!context.save())
        qFatal("cannot seed");
}

// Last changed an hour ago; a link itself, not what it points to.
void setAged(const QString& path) {
    // The first element is the access time, the second the modification time. Both are set to 3600
    // seconds ago, well past the quarter of an hour after which a temporary counts as left behind.
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    // A failed QVERIFY returns from this helper alone. The failure is recorded, but the calling
    // test goes on.
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

} // namespace

// One temporary directory lasts for the whole class, so files beside the recovery copy stay from
// one test to the next. Tests that need a store file make a directory of their own.
class BackupRestoreTests : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The Recovery folder is not created here; a restore has to make it when it is missing.
    QString recoveryPath() const {
        return m_dir.filePath(QStringLiteral("Recovery/BeforeRestore.varnikbackup"));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each of its data rows, so a copy from an
    // earlier restore cannot satisfy or spoil a check.
    void init() { QFile::remove(recoveryPath()); }

    void restoreReplacesTheDataAfterWritingTheRecoveryCopy() {
        auto container = openContainer();
        ModelContext& context = container->mainContext();
        seed(context);
        // Taken before the restore, as this is what the recovery copy must contain.
        const BackupDocument before = stored(*container);
        // The pointer is kept over the restore to show that the board is updated and not replaced
        // by a new object.
        Board* inbox =
            context.fetch(BoardFetch{BoardPredicate::equal(BoardField::id, fixedId(1)), {}, {}})->front();
        // The counter belongs to the process and other tests raise it too, so the check below
        // looks at the difference.
        const int reloads = WidgetRefreshService::reloadRequestCountForTesting();
        FakeReminderScheduler reminders;

        auto result = restoreNow(BackupService::over(context, &reminders), smallDocument(), recoveryPath());
        QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().errorDescription()));
        QCOMPARE(result->recoveryPath, recoveryPath());
        QCOMPARE(result->boards.size(), 2u);
        QCOMPARE(result->boards.front(), inbox); // the same object, updated in place
        QVERIFY(!context.hasChanges());
        QCOMPARE(stored(*container), comparable(smallDocument()));
        // Exactly one request, and for this container: a second one or one for another container
        // would make the lists differ.
        QCOMPARE(reminders.reconcileRequests(), std::vector<ModelContainer*>{container.get()});
        QCOMPARE(WidgetRefreshService::reloadRequestCountForTesting(), reloads + 1);

        auto recovery = BackupFileIO::readNow(recoveryPath());
        QVERIFY(recovery.ok());
        QCOMPARE(comparable(*recovery), before);
        // In Qt's permission flags the two upper digits stand for the owner and the current user,
        // the lower two for the group and others. The folder must thus be open to its owner and
        // closed to everyone else, mode 0700.
        QCOMPARE(QFileInfo(QFileInfo(recoveryPath()).path()).permissions() & 0x7777,
                 QFileDevice::Permissions(0x7700));
    }

    // A restore killed while writing its recovery copy leaves the writer's temporary beside it; the next
    // restore removes it by the automatic backups' rule: exactly that temporary's name, a regular file,
    // unchanged for a quarter of an hour, links not followed. Nothing else beside the copy is touched.
    void restoreRemovesRecoveryTemporariesKilledRestoresLeft() {
        auto container = openContainer();
        seed(container->mainContext());
        const QString dir = QFileInfo(recoveryPath()).path() + QLatin1Char('/');
        // The folder has to exist before the restore so that the leftovers can be placed in it.
        QVERIFY(QDir().mkpath(dir));
        // The file is closed before it is aged, because writing out buffered data later would
        // renew its modification time.
        const auto make = [](const QString& path, bool old) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
            file.close();
            if (old)
                setAged(path);
        };
        // The name of the copy with a dot before it and six letters or digits after it: the form
        // that the cleanup looks for.
        const QString killed = dir + QStringLiteral(".BeforeRestore.varnikbackup.Ab12Cd");
        make(killed, true);
        // The name fits just as well, but the file is new and may belong to a restore still
        // running, so it has to stay.
        const QString inUse = dir + QStringLiteral(".BeforeRestore.varnikbackup.Zz90aa");
        make(inUse, false);
        // Each name misses the form in one way or more: five characters at the end, a hyphen among
        // the six, other letter case, no leading dot, or the temporary of some other file.
        const QStringList foreign = {
            QStringLiteral(".BeforeRestore.varnikbackup.abc12"),
            QStringLiteral(".BeforeRestore.varnikbackup.abc-12"),
            QStringLiteral(".beforerestore.varnikbackup.abcdef"),
            QStringLiteral("BeforeRestore.varnikbackup.abcdef"),
            QStringLiteral(".Varnik-") + uuidText(fixedId(3)) + QStringLiteral(".varnikbackup.abcdef"),
            QStringLiteral(".notes.txt.abcdef"),
        };
        // These are aged too, so nothing but their names can be what keeps them.
        for (const QString& name : foreign)
            make(dir + name, true);
        // The ending has six letters, so the name fits, but a directory is not a regular file.
        const QString folder = dir + QStringLiteral(".BeforeRestore.varnikbackup.Folder");
        QVERIFY(QDir().mkdir(folder));
        const QString outside = m_dir.filePath(QStringLiteral("outside.txt"));
        make(outside, true);
        // Name and age both fit here, and the target is an old regular file. A cleanup that
        // followed links would take this one for a leftover.
        const QString link = dir + QStringLiteral(".BeforeRestore.varnikbackup.Linked");
        QVERIFY(QFile::link(outside, link));
        setAged(link);

        QVERIFY(
            restoreNow(BackupService::over(container->mainContext()), smallDocument(), recoveryPath()).ok());
        QVERIFY(QFileInfo::exists(recoveryPath()));
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(QFileInfo::exists(inUse));
        for (const QString& name : foreign)
            QVERIFY2(QFileInfo::exists(dir + name), qPrintable(name));
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QFileInfo(link).isSymLink());
        // The target must survive as well as the link.
        QVERIFY(QFileInfo::exists(outside));

        // At a start, before any restore, the same rule applies.
        make(killed, true);
        // The count is 1 because the recreated leftover alone qualifies, while the fresh file, the
        // folder, the link and the foreign names are still there.
        QCOMPARE(BackupService::removeStaleRecoveryTemporaries(recoveryPath()), 1);
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(QFileInfo::exists(inUse));
    }

    void restoreCreatesTheInboxAndClearsMerges() {
        auto container = openContainer();
        ModelContext& context = container->mainContext();
        seed(context);
        // Marks the old board as merged into the Inbox, so that the test can see the restore clear
        // the mark.
        context.fetch(BoardFetch{BoardPredicate::equal(BoardField::id, fixedId(50)), {}, {}})
            ->front()
            ->setMergedIntoBoardID(fixedId(1));
        // Without this save the change would be pending and the restore would be refused.
        QVERIFY(context.save().ok());

        BackupDocument document = smallDocument();
        // The document now names no system board, and its first board bears another name. After
        // the restore that board must again be the Inbox, in both identifier and name.
        document.boards[0].systemIdentifier.reset();
        document.boards[0].name = QStringLiteral("Today");
        // This record reuses the id of a board already in the store, so the restore updates that
        // board, including the merge mark that the record does not mention.
        BackupDocument::BoardRecord old;
        old.id = fixedId(50);
        old.name = QStringLiteral("Old");
        old.sortOrder = 2;
        document.boards.push_back(old); // no isArchived: not archived
        auto result = restoreNow(BackupService::over(context), document, recoveryPath());
        QVERIFY(result.ok());
        const BackupDocument after = stored(*container);
        QCOMPARE(after.boards[0].systemIdentifier, std::optional<QString>(QStringLiteral("inbox")));
        QCOMPARE(after.boards[0].name, QStringLiteral("Inbox"));
        QCOMPARE(after.boards[2].id, fixedId(50));
        QCOMPARE(after.boards[2].isArchived, std::optional<bool>(false));
        // The result is kept in a variable because its first board is examined twice.
        auto oldBoard = context.fetch(BoardFetch{BoardPredicate::equal(BoardField::id, fixedId(50)), {}, {}});
        QVERIFY(!oldBoard->front()->mergedIntoBoardID());
        QVERIFY(oldBoard->front()->storedEntries().empty()); // its entries are gone or moved

        // Without any system board the Inbox is created.
        BackupDocument noInbox = smallDocument();
        // Takes the Inbox itself out of the document. Its entries must go with it, since an entry
        // that refers to a missing board makes the document invalid.
        noInbox.boards.erase(noInbox.boards.begin());
        noInbox.entries = {noInbox.entries[1]};
        QVERIFY(restoreNow(BackupService::over(context), noInbox, recoveryPath()).ok());
        const BackupDocument last = stored(*container);
        // The one board left in the document and the newly created Inbox make two; the board with
        // id 50 from the restore before is gone again.
        QCOMPARE(last.boards.size(), 2u);
        QVERIFY(std::any_of(last.boards.begin(), last.boards.end(),
                            [](const auto& b) { return b.systemIdentifier == QStringLiteral("inbox"); }));
    }

    void refusalsChangeNothingAndWriteNothing_data() {
        // The number selects how the test below prepares the store, the container or the document.
        // Domain and code are compared together, as a code identifies an error only within its
        // domain.
        QTest::addColumn<int>("situation");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<qint64>("code");
        const QString backup = QStringLiteral("BackupError");
        QTest::newRow("pending changes") << 0 << backup << qint64(BackupError::pendingChanges);
        QTest::newRow("cloud container") << 1 << backup << qint64(BackupError::cloudRestoreUnsupported);
        QTest::newRow("read-only store")
            << 2 << QStringLiteral("EntryServiceError") << qint64(EntryServiceError::readOnlyStore);
        QTest::newRow("invalid document") << 3 << backup << qint64(BackupError::invalidDocument);
        QTest::newRow("stored data breaks a rule") << 4 << backup << qint64(BackupError::invalidDocument);
    }
    void refusalsChangeNothingAndWriteNothing() {
        QFETCH(int, situation);
        QFETCH(QString, domain);
        QFETCH(qint64, code);
        QTemporaryDir storeDir;
        const QString path = storeDir.filePath(QStringLiteral("Primary.store"));
        {
            // The inner scope closes the writing container before the one under test opens the
            // same file, which matters for the read-only case: that container cannot seed the
            // store itself.
            auto writer = openContainer(path);
            seed(writer->mainContext());
        }
        auto container =
            openContainer(path, situation != 2,
                          situation == 1 ? std::optional<QString>(QStringLiteral("iCloud.x")) : std::nullopt);
        ModelContext& context = container->mainContext();
        BackupDocument document = smallDocument();
        // Edited in the main context and not saved, so the restore meets a change it would
        // otherwise overwrite.
        if (situation == 0)
            context.fetch(BoardFetch{})->front()->setName(QStringLiteral("Edited"));
        // No board with id 77 exists in the document, so the entry refers to nothing.
        if (situation == 3)
            document.entries[1].boardID = fixedId(77);
        // Here the document to restore is sound and the stored data is not. The bad sort order is
        // saved through another context, so the main context has no pending changes and the
        // refusal cannot come from those.
        if (situation == 4) {
            auto other = container->makeContext();
            other->fetch(EntryFetch{})->front()->setSortOrder(-5);
            QVERIFY(other->save().ok());
        }
        // Taken after the preparation, so the bad value of situation 4 counts as part of the state
        // to be kept.
        const BackupDocument before = stored(*container);

        auto result = restoreNow(BackupService::over(context), document, recoveryPath());
        QVERIFY(!result.ok());
        QCOMPARE(result.error().domain(), domain);
        QCOMPARE(result.error().code(), code);
        // A refusal comes before the recovery copy is written, not merely before the data is
        // replaced.
        QVERIFY(!QFile::exists(recoveryPath()));
        QCOMPARE(stored(*container), before);
    }

    void configuredCloudMirroringRefuses() {
        // The configuration is the same default one in both calls; the flag alone decides between
        // refusal and success.
        QVERIFY(BackupService::validateRestoreConfiguration({ModelConfiguration{}}, true)
                    .error()
                    .is(BackupError::cloudRestoreUnsupported));
        QVERIFY(BackupService::validateRestoreConfiguration({ModelConfiguration{}}, false).ok());
        QVERIFY(!BackupService::isCloudBacked(*openContainer()));
        QVERIFY(BackupService::isCloudBacked(*openContainer({}, true, QStringLiteral("iCloud.x"))));
    }

    void aChangeAfterTheRecoveryCopyAbandonsTheRestore_data() {
        QTest::addColumn<bool>("throughContext");
        QTest::newRow("saved by another process") << true;
        // A writer that leaves no history row is seen all the same.
        QTest::newRow("written directly by another connection") << false;
    }
    void aChangeAfterTheRecoveryCopyAbandonsTheRestore() {
        QFETCH(bool, throughContext);
        QTemporaryDir storeDir;
        const QString path = storeDir.filePath(QStringLiteral("Primary.store"));
        auto container = openContainer(path);
        seed(container->mainContext());
        // A second container on the same file has its own connection and so plays the part of
        // another process.
        auto otherProcess = openContainer(path);

        // Passed as the callback that runs between the recovery copy and the replacement, the gap
        // in which a foreign change would be lost without notice.
        const auto changeElsewhere = [&]() -> Status {
            // Plain SQL goes past the contexts and what they record on a save.
            if (!throughContext)
                return otherProcess->database().exec("UPDATE entry SET content = 'changed elsewhere'");
            auto context = otherProcess->makeContext();
            Entry* entry =
                context->fetch(EntryFetch{EntryPredicate::equal(EntryField::id, fixedId(12)), {}, {}})
                    ->front();
            entry->setIsCompleted(true);
            entry->setCompletedAt(100);
            return context->save();
        };
        const BackupDocument before = stored(*container);
        auto result = restoreNow(BackupService::over(container->mainContext()), smallDocument(),
                                 recoveryPath(), changeElsewhere);
        QVERIFY(result.error().is(BackupError::storeChanged));
        // The copy was written before the callback ran, so it holds the data without the foreign
        // change.
        QCOMPARE(comparable(*BackupFileIO::readNow(recoveryPath())), before);
        // The store must differ from the first snapshot: if it were equal, the abandoned restore
        // would have undone the other writer's work.
        QVERIFY(stored(*container) != before); // the other writer's change stays
        QVERIFY(!container->mainContext().hasChanges());
    }

    void aFailedSaveRollsBackAndLeavesTheStoreAsItWas() {
        auto container = openContainer();
        ModelContext& context = container->mainContext();
        seed(context);
        const BackupDocument before = stored(*container);
        FakeReminderScheduler reminders;
        // The failure comes just before the save, when the context already holds the restored
        // data, so the unsaved changes have to be rolled back.
        auto result = restoreNow(BackupService::over(context, &reminders), smallDocument(), recoveryPath(),
                                 {}, [] { return Status(BackupError::storeChanged); });
        QVERIFY(result.error().is(BackupError::storeChanged));
        QVERIFY(!context.hasChanges());
        QCOMPARE(stored(*container), before);
        // Reminders are reconciled after a successful restore alone; after a failure they still
        // match the store.
        QVERIFY(reminders.reconcileRequests().empty());

        // This time the save itself fails, and its error must come back unchanged as the result of
        // the restore.
        container->setSaveFailureHookForTesting(
            [](const ModelContext&) { return std::optional<Error>(BackupError::invalidDocument); });
        QVERIFY(restoreNow(BackupService::over(context), smallDocument(), recoveryPath())
                    .error()
                    .is(BackupError::invalidDocument));
        QVERIFY(!context.hasChanges());
        QCOMPARE(stored(*container), before);

        // With the hook removed, a restore through the same context succeeds, which shows that two
        // rolled-back attempts have left it usable.
        container->setSaveFailureHookForTesting({});
        QVERIFY(restoreNow(BackupService::over(context), smallDocument(), recoveryPath()).ok());
        QCOMPARE(stored(*container), comparable(smallDocument()));
    }

    void hostileFilesAreRefusedBeforeTheStoreIsTouched_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("expected");
        // The rows are derived from this one valid text, so each refusal comes from the damage the
        // row describes.
        const QByteArray valid = *BackupFileIO::encode(smallDocument());
        const auto replaced = [&](const QByteArray& from, const QByteArray& to) {
            QByteArray json = valid;
            json.replace(json.indexOf(from), from.size(), to);
            return json;
        };
        const int invalid = int(BackupError::invalidDocument);
        QTest::newRow("truncated JSON") << valid.left(valid.size() - 3) << invalid;
        QTest::newRow("wrong version") << replaced("\"schemaVersion\":7", "\"schemaVersion\":99")
                                       << int(BackupError::unsupportedVersion);
        // Turns the id of entry 12 into 11, which another entry already has.
        QTest::newRow("duplicate ids") << replaced("00000012-", "00000011-") << invalid;
        QTest::newRow("entry of a missing board")
            << replaced("\"boardID\":\"00000002", "\"boardID\":\"00000009") << invalid;
        // The number is well-formed JSON but exceeds the range of a double.
        QTest::newRow("date 1e400") << replaced("\"createdAt\":14", "\"createdAt\":1e400") << invalid;
        QTest::newRow("date below distant past")
            << replaced("\"createdAt\":14", "\"createdAt\":-63114076801") << invalid;
        QTest::newRow("date above distant future")
            << replaced("\"updatedAt\":15", "\"updatedAt\":63113904000.5") << invalid;
        // Encoding does not check the attachment limits, so a document that breaks them can be
        // written out and has to be caught on the way in.
        BackupDocument oversized = smallDocument();
        oversized.entries[0].attachmentData = oversizedAttachmentBytes();
        QTest::newRow("attachments over the limits") << *BackupFileIO::encode(oversized) << invalid;
        // Four base64 characters add three zero bytes in front. The base64 stays well-formed, so
        // the damage shows when the decoded data is interpreted. The rich text row works the same
        // way.
        QTest::newRow("attachments not a list")
            << replaced("\"attachmentData\":\"", "\"attachmentData\":\"AAAA") << invalid;
        QTest::newRow("rich text that does not decode")
            << replaced("\"richTextData\":\"", "\"richTextData\":\"AAAA") << invalid;
        BackupDocument longName = smallDocument();
        longName.boards[1].name = QString(BoardNameLimit::maximumLength + 1, QLatin1Char('n'));
        QTest::newRow("board name longer than the name field takes")
            << *BackupFileIO::encode(longName) << int(BackupError::textTooLong);
        // Refused where the name passes its bound: the damaged rest is never read.
        const qsizetype name = valid.indexOf("\"name\":\"") + 8;
        // One byte more than six times the limit, six bytes being the longest JSON spelling of a
        // UTF-16 unit, so the name is too long before its tail is reached.
        QTest::newRow("board name past the bound, then a damaged tail")
            << valid.left(name) + QByteArray(BoardNameLimit::maximumLength * 6 + 1, 'n') + "\xff{"
            << int(BackupError::textTooLong);
    }
    void hostileFilesAreRefusedBeforeTheStoreIsTouched() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        auto container = openContainer();
        seed(container->mainContext());
        const BackupDocument before = stored(*container);
        const QString file = m_dir.filePath(QStringLiteral("hostile.varnikbackup"));
        // Writes the bytes as they are, without looking at their content. Rows reuse the same file
        // name, each replacing the file of the one before.
        QVERIFY(BackupFileIO::writeBytes(bytes, file).ok());

        // What the data pane does: read, validate, and only then restore (which validates again).
        Status outcome = Status();
        // Damage to the text is found by the reading, broken rules by the validation. Whichever
        // refuses first supplies the outcome.
        auto document = BackupFileIO::readNow(file);
        if (!document)
            outcome = document.error();
        else if (Status checked = BackupService::validate(*document); !checked)
            outcome = checked;
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.error().domain(), QStringLiteral("BackupError"));
        QCOMPARE(outcome.error().code(), qint64(expected));
        // The text was readable, so the document can also be handed straight to a restore. It must
        // be refused there with the same code, even though a caller skipped the validation.
        if (document) {
            auto result =
                restoreNow(BackupService::over(container->mainContext()), *document, recoveryPath());
            QCOMPARE(result.error().code(), qint64(expected));
        }
        QCOMPARE(stored(*container), before);
        QVERIFY(!QFile::exists(recoveryPath()));
    }

    // A store file is restored by a worker over a connection of its own: the main thread keeps turning its
    // event loop meanwhile, and its context then shows the restored data in the objects it already held.
    void aStoreFileIsRestoredOffTheMainThread() {
        QTemporaryDir storeDir;
        auto container = openContainer(storeDir.filePath(QStringLiteral("Primary.store")));
        ModelContext& context = container->mainContext();
        seed(context);
        // Both pointers are taken before the restore and read after it, so the checks see whether
        // the worker's changes reach objects already in use.
        Board* inbox =
            context.fetch(BoardFetch{BoardPredicate::equal(BoardField::id, fixedId(1)), {}, {}})->front();
        Entry* kept =
            context.fetch(EntryFetch{EntryPredicate::equal(EntryField::id, fixedId(12)), {}, {}})->front();
        // Atomic because the main thread raises the counter while the worker reads it.
        std::atomic<int> ticks{0};
        QTimer timer;
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        // The timer belongs to the main thread and fires only while that thread's event loop
        // turns.
        timer.start();
        QThread* const mainThread = QThread::currentThread();
        std::atomic<bool> onWorker{false};
        std::atomic<bool> mainTurned{false};
        FakeReminderScheduler reminders;

        // Just before the save, the worker waits for the main thread's timer to fire a few more times.
        auto result = restoreNow(BackupService::over(context, &reminders), smallDocument(), recoveryPath(),
                                 {}, [&]() -> Status {
                                     // Runs on whichever thread performs the save, so comparing it
                                     // with the main thread shows where the work is done.
                                     onWorker = QThread::currentThread() != mainThread;
                                     const int from = ticks;
                                     QDeadlineTimer deadline(10000);
                                     // If the count stands at 5, this waits for 8. Were the main
                                     // thread blocked until the restore ended, the count would
                                     // stand still, and the deadline turns that into a failed
                                     // check instead of a hang.
                                     while (ticks < from + 3 && !deadline.hasExpired())
                                         QThread::msleep(1);
                                     mainTurned = ticks >= from + 3;
                                     return {};
                                 });
        QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().errorDescription()));
        QVERIFY(onWorker);
        QVERIFY(mainTurned);
        QCOMPARE(stored(*container), comparable(smallDocument()));
        QCOMPARE(result->boards.size(), 2u);
        QCOMPARE(result->boards.front(), inbox); // the same object, re-read
        // Read through the old pointer without a new fetch: the entry held "k" before, and now
        // shows the restored text.
        QCOMPARE(kept->content(), QStringLiteral("Done"));
        QVERIFY(kept->isCompleted());
        QVERIFY(!context.hasChanges());
        QCOMPARE(context.fetch(EntryFetch{})->size(), 3u);
        QCOMPARE(reminders.reconcileRequests(), std::vector<ModelContainer*>{container.get()});
    }

    // A restore started while the window's context is still taking in an earlier one: both finish, and the
    // store and the context's records hold the later document.
    void aRestoreDuringTheApplyOfAnotherWins() {
        QTemporaryDir storeDir;
        auto container = openContainer(storeDir.filePath(QStringLiteral("Primary.store")));
        ModelContext& context = container->mainContext();
        seed(context);
        Board* old =
            context.fetch(BoardFetch{BoardPredicate::equal(BoardField::id, fixedId(50)), {}, {}})->front();
        // Places 0, 1, 2… in the board, which a restore would otherwise renumber.
        for (Entry* entry : old->storedEntries())
            entry->setSortOrder(entry->id() == fixedId(10) ? 0 : 1);
        // Adds sort orders 2 to 301 after the 0 and 1 given above, so the places run on without a
        // gap. The many records also make the context's refresh long enough to be interrupted.
        for (int n = 0; n < 300; ++n) {
            Entry* entry = context.insert(std::make_unique<Entry>(fixedId(1000 + n), EntryType::todo,
                                                                  QStringLiteral("many %1").arg(n)));
            entry->setBoard(old);
            entry->setSortOrder(2 + n);
        }
        QVERIFY(context.save().ok());
        // Snapshots the large state through a separate context. Restoring the small document first
        // and this one second makes it easy to tell which of them won.
        auto later = BackupService::over(*container->makeContext()).createBackup(now());
        QVERIFY(later.ok());
        // Loads the entries into the context, so that it has records to bring up to date after the
        // first restore.
        QVERIFY(context.fetch(EntryFetch{}).ok());
        // One record per slice, and each turn of the event loop slowed: the first restore's records are
        // still being taken in when the second one commits.
        context.setRefreshSlice({.records = 1});
        QTimer slow;
        // An interval of zero fires on each turn of the event loop, and the sleep then holds up
        // that turn.
        slow.setInterval(0);
        connect(&slow, &QTimer::timeout, [] { QThread::msleep(1); });
        slow.start();

        // Not awaited, because the second restore has to start while this one is still being
        // applied.
        auto first = BackupService::over(context).restore(smallDocument(), recoveryPath());
        QDeadlineTimer deadline(30000);
        // Turns the event loop until the context begins to take in the first restore. A restore
        // that ends early or never gets there also leaves the loop, and the check below then
        // fails.
        while (!context.isRefreshing() && !first.isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents();
        QVERIFY(context.isRefreshing());
        auto second = BackupService::over(context).restore(*later, recoveryPath());
        QVERIFY(await(second, 60000));
        // The restore that was overtaken must finish as well, with a success of its own, and not
        // leave its caller waiting.
        QVERIFY(await(first));
        QVERIFY(first.result().ok());
        QVERIFY(second.result().ok());
        // The rows are written anew, so the document lists them in another order.
        const auto byId = [](BackupDocument document) {
            // Sorting both sides by id takes the row order out of the comparison.
            const auto order = [](const auto& a, const auto& b) { return a.id < b.id; };
            std::sort(document.boards.begin(), document.boards.end(), order);
            std::sort(document.entries.begin(), document.entries.end(), order);
            return document;
        };
        QCOMPARE(byId(stored(*container)), byId(comparable(*later)));
        QVERIFY(!context.hasChanges());
        // Maps each entry to its text and the name of its board, for example "many 0/Old". A
        // record with the right text but an outdated board would thus show up too.
        const auto texts = [](ModelContext& c) {
            std::map<QUuid, QString> shown;
            const auto entries = c.fetch(EntryFetch{});
            for (const Entry* entry : *entries)
                shown[entry->id()] = entry->content() + QLatin1Char('/') + entry->board()->name();
            return shown;
        };
        // A new context reads from the store, so it gives the standard for what the long-lived
        // context should show.
        auto fresh = container->makeContext();
        QCOMPARE(texts(context), texts(*fresh));
    }

    // Whatever stops a restore of a store file before its commit, the store keeps exactly what it held.
    void aStoppedRestoreLeavesTheStoreFileAsItWas_data() {
        QTest::addColumn<int>("stop");
        QTest::newRow("cancelled at once") << 0;
        QTest::newRow("cancelled just before the save") << 1;
        QTest::newRow("failure just before the save") << 2;
        QTest::newRow("refused once the copy is written") << 3;
        QTest::newRow("failed save") << 4;
    }
    void aStoppedRestoreLeavesTheStoreFileAsItWas() {
        QFETCH(int, stop);
        QTemporaryDir storeDir;
        const QString path = storeDir.filePath(QStringLiteral("Primary.store"));
        auto container = openContainer(path);
        ModelContext& context = container->mainContext();
        seed(context);
        const BackupDocument before = stored(*container);
        // The callback for stop 1 has to cancel a future that exists only once restore() has
        // returned it. Sharing one object lets the callback be made first and the future be put in
        // afterwards.
        auto future = std::make_shared<QFuture<Result<BackupRestoreResult>>>();
        std::function<Status()> beforeReplace;
        std::function<Status()> beforeSave;
        if (stop == 1)
            beforeSave = [future] {
                // The callback reports success after cancelling, so nothing but the cancellation
                // can stop the save.
                future->cancel();
                return Status();
            };
        if (stop == 2)
            beforeSave = [] { return Status(BackupError::storeChanged); };
        // This callback runs after the recovery copy is written, so the refusal comes with a copy
        // already in place.
        if (stop == 3)
            beforeReplace = [] { return Status(BackupError::pendingChanges); };
        // The trigger is part of the store's schema and not of one connection, so the worker meets
        // it on its own connection as soon as it inserts an entry.
        if (stop == 4) // the store refuses the worker's save
            QVERIFY(container->database()
                        .exec("CREATE TRIGGER refuse BEFORE INSERT ON entry BEGIN SELECT RAISE(ABORT, "
                              "'refused'); END")
                        .ok());
        FakeReminderScheduler reminders;
        *future = BackupService::over(context, &reminders)
                      .restore(smallDocument(), recoveryPath(), beforeReplace, beforeSave);
        // Cancelled from the main thread as soon as the restore has been started.
        if (stop == 0)
            future->cancel();
        QVERIFY(await(*future));
        // The two ways of stopping look different to the caller: a cancelled restore finishes
        // without a result, a failed one holds a result with its error.
        if (stop <= 1) {
            QCOMPARE(future->resultCount(), 0);
        } else {
            QCOMPARE(future->resultCount(), 1);
            QVERIFY(!future->result().ok());
        }
        QVERIFY(!context.hasChanges());
        // No reminders are reconciled, because the stored entries are the same as before.
        QVERIFY(reminders.reconcileRequests().empty());
        if (stop == 4)
            QVERIFY(container->database().exec("DROP TRIGGER refuse").ok());
        QCOMPARE(stored(*container), before);
    }

    // The same promise for a container opened without a path: a cancel that arrives right after
    // the call must still come before the write. The future then finishes, so a waiting caller is
    // released, but it has no result to read.
    void cancellingBeforeTheWriteHoldsNoResultAndChangesNothing() {
        auto container = openContainer();
        seed(container->mainContext());
        const BackupDocument before = stored(*container);
        auto future = BackupService::over(container->mainContext()).restore(smallDocument(), recoveryPath());
        future.cancel();
        QVERIFY(await(future));
        QCOMPARE(future.resultCount(), 0);
        QCOMPARE(stored(*container), before);
    }
};

// As the test class is declared in a source file, its generated meta-object code is included below
// it.
VARNIK_TEST_MAIN(BackupRestoreTests)
#include "tst_backup_restore.moc"
