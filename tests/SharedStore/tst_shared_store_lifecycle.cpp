/*
 * Runs the steps that turn a legacy store into the shared one, on real files.
 * SharedStoreMigration::prepare copies the legacy file to the group's Store directory and marks
 * it; CloudStorePreparation::prepare then needs that store, keeps a snapshot of it, repairs it,
 * writes a backup and adds a second marker. SharedStoreLocation::configuration runs both for the
 * application, while the widget may only open what is already finished. Failures are injected by a
 * callback that returns an error at one chosen step, after which the tests check which files
 * remain and that a new run succeeds.
 */
#include "Models/Board.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/SharedModelContainer.h"
#include "Persistence/SharedStoreMigration.h"
#include "Services/SharedStore/CloudStorePreparation.h"
#include "Services/SharedStore/SharedStoreLocation.h"
#include "Support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace varnik;

namespace {

// Hashes the bytes of the file, so that even a rewrite that keeps the same rows counts as a
// change. A file that cannot be opened gives an empty array.
QByteArray digest(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// The text for a file that cannot be opened differs from the expected marker contents and from an
// empty file, so a failed comparison shows which case it was.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QDir::Hidden is needed because names with a leading dot are otherwise left out of the list. The
// filter keeps names that contain a dot anywhere: `.migration-notes` stays, while `Store` and
// `BeforeCloudV11` are dropped. A folder that does not exist gives an empty list.
QStringList hiddenFolders(const QString& path) {
    return QDir(path).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral("."));
}

// A legacy store at version 4.0.0 holding one board with one entry.
void makeLegacyStore(const QString& path) {
    // init() creates only the root, so the folder of the legacy store has to be made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto db = Database::open(path, Database::Mode::readWriteCreate);
    QVERIFY(createStoreTables(**db, VarnikSchemaV12::schema()).ok());
    // The entry's `board_pk` of 1 points to the board inserted just before it with `pk` 1. The
    // board is a system board but gets no system identifier, which a later test relies on. The
    // connection closes when this function returns, before a caller takes the file's digest.
    QVERIFY(
        (*db)
            ->exec("INSERT INTO board (pk, id, name, created_at, updated_at, sort_order, is_system) "
                   "VALUES (1, randomblob(16), 'Inbox', 1, 1, 0, 1);"
                   "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, "
                   "is_completed, board_pk) VALUES (randomblob(16), 'todo', 'legacy todo', 1, 1, 0, 0, 1);")
            .ok());
}

// Opens the file read-only, so that counting cannot change a store whose state is being checked.
int countBoards(const QString& storeFile) {
    auto db = Database::open(storeFile, Database::Mode::readOnly);
    return int((*db)->queryInt("SELECT count(*) FROM board").value());
}

} // namespace

class SharedStoreLifecycleTests : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_root;
    QString group() const { return m_root.filePath(QStringLiteral("group")); }
    QString storeDirectory() const { return group() + QStringLiteral("/Store"); }
    QString legacy() const { return m_root.filePath(QStringLiteral("legacy/Primary.store")); }

private Q_SLOTS:
    void init() {
        // Clearing the whole root removes the store, the legacy file and any staging folders of
        // the previous test or row. It has to be made again by hand, because QTemporaryDir creates
        // it only in its constructor.
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_root.path());
    }

    void firstLaunchPublishesAnEmptyStore() {
        // No legacy file exists here, and that is not an error: an empty store is published with
        // the same marker.
        QVERIFY(SharedStoreMigration::prepare(legacy(), storeDirectory()).ok());
        QCOMPARE(contents(storeDirectory() + QStringLiteral("/migration-v1-complete")), QByteArray("1"));
        QVERIFY(QFileInfo::exists(storeDirectory() + QStringLiteral("/Primary.store")));
        QVERIFY(hiddenFolders(group()).isEmpty());
        QCOMPARE(countBoards(storeDirectory() + QStringLiteral("/Primary.store")), 0);
    }

    void legacyStoreIsCopiedUpgradedAndLeftAlone() {
        makeLegacyStore(legacy());
        const QByteArray before = digest(legacy());
        QVERIFY(SharedStoreMigration::prepare(legacy(), storeDirectory()).ok());
        QCOMPARE(digest(legacy()), before);
        // With `existingStoreOnly` the container must find the migrated file; it cannot hide a
        // missing one by creating it.
        auto container = SharedModelContainer::make(
            {.storeURL = storeDirectory() + QStringLiteral("/Primary.store"), .existingStoreOnly = true});
        QVERIFY(container.ok());
        auto entries = (*container)->mainContext().fetch(EntryFetch{});
        QCOMPARE(entries->size(), 1u);
        QCOMPARE(entries->front()->content(), QStringLiteral("legacy todo"));
        // The migration alone gives the board no system identifier, although it is a system board
        // named Inbox.
        QCOMPARE(entries->front()->board()->systemIdentifier(), std::optional<QString>());
    }

    void failedStepLeavesNoStoreDirectoryAndNoStagingFolder_data() {
        QTest::addColumn<int>("step");
        QTest::newRow("copy") << int(SharedStoreMigration::Step::copy);
        QTest::newRow("validate") << int(SharedStoreMigration::Step::validate);
        QTest::newRow("marker") << int(SharedStoreMigration::Step::marker);
        QTest::newRow("move") << int(SharedStoreMigration::Step::move);
    }

    void failedStepLeavesNoStoreDirectoryAndNoStagingFolder() {
        QFETCH(int, step);
        makeLegacyStore(legacy());
        const QByteArray before = digest(legacy());
        // Called with the step at hand; an error makes that step fail, and an empty Status lets it
        // go on. The enum travels through the test data as an int, hence the conversion back for
        // the comparison.
        const auto failAtStep = [step](SharedStoreMigration::Step at) {
            return int(at) == step ? Status(PersistenceError::engine) : Status();
        };
        QVERIFY(!SharedStoreMigration::prepare(legacy(), storeDirectory(), failAtStep).ok());
        // The store directory must appear complete or not at all. Even a failure at the marker or
        // the move, when the copy already exists, may not leave a directory that a later start
        // would take for a store.
        QVERIFY(!QFileInfo::exists(storeDirectory()));
        QVERIFY(hiddenFolders(group()).isEmpty());
        QCOMPARE(digest(legacy()), before);
        // The next launch starts over and succeeds.
        QVERIFY(SharedStoreMigration::prepare(legacy(), storeDirectory()).ok());
    }

    void incompleteOrStaleFoldersAreHandled() {
        QDir().mkpath(storeDirectory());
        const QString staleStaging =
            group() + QStringLiteral("/.migration-00000000-0000-0000-0000-000000000001");
        // Both folder names start with `.migration-`, but only the other one goes on with a UUID.
        // That form is what marks a folder as a staging folder that may be deleted.
        const QString foreign = group() + QStringLiteral("/.migration-notes");
        QDir().mkpath(staleStaging);
        QDir().mkpath(foreign);
        // Without its marker the directory is refused and left as it is.
        auto refused = SharedStoreMigration::prepare(legacy(), storeDirectory());
        QVERIFY(!refused.ok());
        QVERIFY(refused.error().is(SharedStoreError::incompleteStore));
        QVERIFY(QFileInfo::exists(storeDirectory()));

        // The refused directory is removed by hand, because prepare() leaves it alone and would
        // refuse it again.
        QDir(storeDirectory()).removeRecursively();
        QVERIFY(SharedStoreMigration::prepare(legacy(), storeDirectory()).ok());
        QVERIFY(!QFileInfo::exists(staleStaging)); // left by a crash: removed
        QVERIFY(QFileInfo::exists(foreign));       // not ours: kept
    }

    void preparationSnapshotsRepairsBacksUpAndMarksLast() {
        QVERIFY(SharedStoreMigration::prepare(legacy(), storeDirectory()).ok());
        const QString store = storeDirectory() + QStringLiteral("/Primary.store");
        QVERIFY(CloudStorePreparation::prepare(store).ok());
        QCOMPARE(contents(storeDirectory() + QStringLiteral("/cloud-v11-prepared")), QByteArray("11"));
        const QString snapshot = storeDirectory() + QStringLiteral("/BeforeCloudV11");
        // The snapshot is taken before the default boards are added, so it has 0 boards while the
        // live store below has 1. The backup is written afterwards and therefore already contains
        // the Inbox.
        QCOMPARE(countBoards(snapshot + QStringLiteral("/Primary.store")), 0); // as it was before
        QCOMPARE(countBoards(store), 1);                                       // the Inbox
        QVERIFY(contents(snapshot + QStringLiteral("/Migrated.varnikbackup")).contains("\"inbox\""));
        // Checks that group and others have no access. 0x0777 keeps the user, group and other
        // bits, and the inverted set removes the user bits: mode 0700 gives 0x7700, then 0x0700,
        // then 0, whereas mode 0750 would leave 0x0050 and fail.
        QCOMPARE(QFileInfo(snapshot).permissions() & 0x0777 &
                     ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
                 QFileDevice::Permissions());

        const QByteArray before = digest(store);
        QVERIFY(CloudStorePreparation::prepare(store).ok()); // marker present: nothing read or written
        QCOMPARE(digest(store), before);
    }

    void preparationFailuresLeaveTheRightFiles_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("snapshotRemains");
        using S = CloudStorePreparation::Step;
        // The split follows the order of the steps. Up to and including the move, a failure leaves
        // no snapshot; once the snapshot is in place it stays, because it holds the state from
        // before the changes to the live store.
        QTest::newRow("copy") << int(S::copy) << false;
        QTest::newRow("read copy") << int(S::readCopy) << false;
        QTest::newRow("move snapshot") << int(S::moveSnapshot) << false;
        QTest::newRow("open") << int(S::open) << true;
        QTest::newRow("default boards") << int(S::defaultBoards) << true;
        QTest::newRow("repair") << int(S::repair) << true;
        QTest::newRow("backup") << int(S::backup) << true;
        QTest::newRow("marker") << int(S::marker) << true;
    }

    void preparationFailuresLeaveTheRightFiles() {
        QFETCH(int, step);
        QFETCH(bool, snapshotRemains);
        QVERIFY(SharedStoreMigration::prepare(legacy(), storeDirectory()).ok());
        const QString store = storeDirectory() + QStringLiteral("/Primary.store");
        const auto failAtStep = [step](CloudStorePreparation::Step at) {
            return int(at) == step ? Status(PersistenceError::engine) : Status();
        };
        QVERIFY(!CloudStorePreparation::prepare(store, failAtStep).ok());
        QVERIFY(!QFileInfo::exists(storeDirectory() + QStringLiteral("/cloud-v11-prepared")));
        QCOMPARE(QFileInfo::exists(storeDirectory() + QStringLiteral("/BeforeCloudV11/Primary.store")),
                 snapshotRemains);
        // This staging happens inside the store directory, so the leftovers are looked for there
        // and not in the group folder.
        QVERIFY(hiddenFolders(storeDirectory()).isEmpty());

        // The second run has to cope with both situations: no snapshot after the first three rows,
        // and an existing one after the other five.
        QVERIFY(CloudStorePreparation::prepare(store).ok());
        QVERIFY(QFileInfo::exists(storeDirectory() + QStringLiteral("/cloud-v11-prepared")));
    }

    void entriesWithoutABoardJoinTheInbox() {
        QVERIFY(SharedStoreMigration::prepare(legacy(), storeDirectory()).ok());
        const QString store = storeDirectory() + QStringLiteral("/Primary.store");
        {
            // Adds an entry with no board straight through SQL, after the migration and before the
            // preparation. The inner scope closes this connection before prepare() opens the
            // store.
            auto db = Database::open(store, Database::Mode::readWrite);
            QVERIFY(
                (*db)
                    ->exec("INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, "
                           "sort_order, is_completed, board_pk) VALUES (randomblob(16), 'text', 'lost note', "
                           "1, 1, 0, 0, NULL)")
                    .ok());
        }
        QVERIFY(CloudStorePreparation::prepare(store).ok());
        auto container = SharedModelContainer::make({.storeURL = store, .existingStoreOnly = true});
        auto entries = (*container)->mainContext().fetch(EntryFetch{});
        QCOMPARE(entries->size(), 1u);
        QVERIFY(entries->front()->board());
        QCOMPARE(entries->front()->board()->systemIdentifier(),
                 std::optional<QString>(QStringLiteral("inbox")));
        // The backup must hold the entry too, so it has to be written after the repair gave the
        // entry a board.
        QVERIFY(contents(storeDirectory() + QStringLiteral("/BeforeCloudV11/Migrated.varnikbackup"))
                    .contains("lost note"));
    }

    void snapshotWithoutItsStoreIsRefusedEveryTime() {
        QVERIFY(SharedStoreMigration::prepare(legacy(), storeDirectory()).ok());
        // A snapshot folder without Primary.store holds no copy of the earlier state. Going on
        // would change the live store with nothing to return to, so it is refused, unlike the
        // complete snapshot that a failed later step leaves.
        QDir().mkpath(storeDirectory() + QStringLiteral("/BeforeCloudV11"));
        auto refused = CloudStorePreparation::prepare(storeDirectory() + QStringLiteral("/Primary.store"));
        QVERIFY(!refused.ok());
        QVERIFY(refused.error().is(SharedStoreError::incompleteStore));
    }

    void lifecycleOfTheApplicationAndTheWidgetCalls() {
        const std::optional<QString> id = QStringLiteral("org.varnik.lifecycle-test");
        const QString directory = *SharedStoreLocation::groupContainerPath(id) + QStringLiteral("/Store");
        // This folder lies where groupContainerPath puts it and not under m_root, so init() does
        // not clear it and a previous run may have left files there.
        QDir(*SharedStoreLocation::groupContainerPath(id)).removeRecursively();

        // none: the widget is refused; the application migrates, prepares and opens.
        auto widget = SharedStoreLocation::configuration(id, true);
        QVERIFY(!widget.ok() && widget.error().is(SharedStoreError::notPrepared));
        // The second argument is false for the application, which may create and upgrade the
        // store, and true for the widget, which may not. The order of these two calls matters: the
        // widget succeeds only because the application ran first.
        QVERIFY(SharedStoreLocation::configuration(id, false).ok());
        QVERIFY(SharedStoreLocation::configuration(id, true).ok());

        // migrated but not prepared: the widget needs the application first.
        QFile::remove(directory + QStringLiteral("/cloud-v11-prepared"));
        widget = SharedStoreLocation::configuration(id, true);
        QVERIFY(!widget.ok() && widget.error().is(SharedStoreError::cloudMigrationRequired));
        // The application does the missing preparation again, after which only the migration
        // marker is removed for the next case.
        QVERIFY(SharedStoreLocation::configuration(id, false).ok());

        // interrupted migration: both refuse, nothing is deleted.
        QFile::remove(directory + QStringLiteral("/migration-v1-complete"));
        auto app = SharedStoreLocation::configuration(id, false);
        QVERIFY(!app.ok() && app.error().is(SharedStoreError::incompleteStore));
        // The widget reports notPrepared here and not cloudMigrationRequired: without the
        // migration marker, the state of the later preparation does not count.
        widget = SharedStoreLocation::configuration(id, true);
        QVERIFY(!widget.ok() && widget.error().is(SharedStoreError::notPrepared));
        QVERIFY(QFileInfo::exists(directory + QStringLiteral("/Primary.store")));
    }

    void unusableGroupIdentifiersAreRefused_data() {
        QTest::addColumn<std::optional<QString>>("identifier");
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString());
        // A placeholder that was never replaced is not empty, so it needs a check of its own to be
        // refused.
        QTest::newRow("unexpanded") << std::optional<QString>(QStringLiteral("$(TeamID).org.varnik"));
    }

    void unusableGroupIdentifiersAreRefused() {
        QFETCH(std::optional<QString>, identifier);
        // Both kinds of caller must get the same error, since without a usable identifier there is
        // no folder in which to look for a store.
        for (bool existingOnly : {false, true}) {
            auto result = SharedStoreLocation::configuration(identifier, existingOnly);
            QVERIFY(!result.ok());
            QVERIFY(result.error().is(SharedStoreError::appGroupUnavailable));
        }
    }
};

VARNIK_TEST_MAIN(SharedStoreLifecycleTests)
#include "tst_shared_store_lifecycle.moc"
