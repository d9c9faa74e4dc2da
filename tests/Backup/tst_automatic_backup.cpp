/*
 * Checks automatic backups against a real file system: when a run is due, what it writes, which
 * files it deletes and which folders it accepts. Most tests build a Fixture, bring the backup
 * subfolder or the settings into some state, run the service with a fixed time, wait for the run
 * to end, and then look at the directory, the error message and the recorded last success. The
 * fixture and the service share one settings object, so a change made through it is what the next
 * run sees. File dates are set explicitly, because pruning and the removal of temporaries go by
 * them.
 */
#include "BackupFixtures.h"
#include "Services/Backup/AutomaticBackupFolder.h"
#include "Services/Backup/AutomaticBackupService.h"
#include "Services/Backup/BackupFileIO.h"
#include "Shared/UuidText.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace varnik;
using namespace varnik::test;

namespace {

// Most tests pass this as the current time, so due checks do not depend on the wall clock. It
// counts from the app's own reference date; setModified adds referenceDateOffset to reach Unix
// seconds.
constexpr Timestamp t0 = 800'000'000;

// Sets access and modification time alike. AT_SYMLINK_NOFOLLOW dates a link itself, so a test can
// age a link without changing its target.
void setModified(const QString& path, Timestamp t) {
    timespec times[2];
    const double unix = t + referenceDateOffset;
    // The cast drops fractions, so dates less than a second apart can become equal.
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unix);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

// The one byte written is no valid backup, so a file made here can be counted or pruned only by
// its name, kind and date.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// The same n gives the same name each time, so a test can rebuild a path instead of storing it.
QString backupName(int n) {
    return QStringLiteral("Varnik-") + uuidText(fixedId(n)) + QStringLiteral(".varnikbackup");
}

// Lists by name, so the result can be compared with a literal list. QDir::System brings in links
// whose target is gone, and directories are left out. A missing folder gives an empty list, which
// is how tests see that nothing was written.
QStringList backupFiles(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return !AutomaticBackupFolder::isBackupFileName(n); }),
                names.end());
    return names;
}

// Member order matters: the container and settings must exist before the service that takes them,
// and root before the path built from it. Destruction runs the other way, so the service goes
// before the store, and the temporary directory goes last.
struct Fixture {
    QTemporaryDir root;
    std::shared_ptr<ModelContainer> container = openContainer();
    std::shared_ptr<AutomaticBackupSettings> settings = AutomaticBackupSettings::inMemory();
    AutomaticBackupService service{settings, container};
    QString chosen = root.filePath(QStringLiteral("Chosen"));

    Fixture() {
        QDir().mkpath(chosen);
        // This one saved board is what a backup read back from the fixture is expected to hold.
        Board* inbox = container->mainContext().insert(
            std::make_unique<Board>(fixedId(1), QStringLiteral("Inbox"), 0, 0, 0, true));
        inbox->setSystemIdentifier(QStringLiteral("inbox"));
        if (!container->mainContext().save())
            qFatal("cannot seed");
        // update() gets the whole set of values, so each change starts from current(). That keeps
        // the other fields, such as backupID, from which the subfolder's name is made.
        AutomaticBackupPreferences values = settings->current();
        values.enabled = true;
        (void)settings->update(values);
        // Must follow mkpath: choosing records which folder it is, and a folder that does not
        // exist is refused.
        if (!service.chooseFolder(chosen))
            qFatal("cannot choose the folder");
    }
    // Only computes the path, so tests that plant files there create it first. It is built on the
    // fixture's own folder, not the one in the settings, and still names the old place after
    // another folder is chosen.
    QString subfolder() const {
        return chosen + QLatin1Char('/') + AutomaticBackupFolder::subfolderName(settings->current().backupID);
    }
    // Passing nullopt makes the next run due whatever time it is given.
    void setLastSuccess(std::optional<Timestamp> t) {
        AutomaticBackupPreferences values = settings->current();
        values.lastSuccess = t;
        (void)settings->update(values);
    }
    void setRetention(int n) {
        AutomaticBackupPreferences values = settings->current();
        values.retention = n;
        (void)settings->update(values);
    }
    // True means only that the run ended. A failed or skipped run ends too, so the outcome has to
    // be read from errorMessage, lastSuccess and the files.
    bool run(Timestamp now) { return await(service.runIfDue(now)); }
};

} // namespace

class AutomaticBackupTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dueRule_data() {
        QTest::addColumn<std::optional<Timestamp>>("lastSuccess");
        QTest::addColumn<bool>("due");
        QTest::newRow("never") << std::optional<Timestamp>() << true;
        QTest::newRow("86,399 s ago") << std::optional<Timestamp>(t0 - 86'399) << false;
        // The limit itself counts as due: a success exactly 86,400 s old allows a new run, one of
        // 86,399 s does not.
        QTest::newRow("86,400 s ago") << std::optional<Timestamp>(t0 - 86'400) << true;
        QTest::newRow("just now") << std::optional<Timestamp>(t0) << false;
        // A last success in the future counts as due. Otherwise a clock set back would hold
        // backups off until the old time came round again.
        QTest::newRow("clock set back") << std::optional<Timestamp>(t0 + 60) << true;
    }
    // Puts each row to the rule alone and then to a whole run, so the service is shown to follow
    // the rule it exposes.
    void dueRule() {
        QFETCH(std::optional<Timestamp>, lastSuccess);
        QFETCH(bool, due);
        QCOMPARE(AutomaticBackupService::isDue(lastSuccess, t0), due);

        Fixture f;
        f.setLastSuccess(lastSuccess);
        QVERIFY(f.run(t0));
        QCOMPARE(backupFiles(f.subfolder()).size(), due ? 1 : 0);
        // A run that was due records the time it was given, not the wall clock; a skipped one
        // leaves the earlier value alone.
        QCOMPARE(f.settings->current().lastSuccess, due ? std::optional<Timestamp>(t0) : lastSuccess);
        QVERIFY(!f.service.errorMessage());
    }

    void aRunWritesAPrivateValidBackupOnce() {
        Fixture f;
        QSignalSpy running(&f.service, &AutomaticBackupService::isRunningChanged);
        // runIfDue returns a future while the work is still going on, which is what lets the next
        // call meet a run in progress.
        auto first = f.service.runIfDue(t0);
        auto second = f.service.runIfDue(t0); // arrives while the first runs: ends at once
        QVERIFY(second.isFinished());
        QVERIFY(await(first));
        // One signal for the start and one for the end; the call that ended at once adds none.
        QCOMPARE(running.size(), 2);
        const QStringList files = backupFiles(f.subfolder());
        QCOMPARE(files.size(), 1);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(f.subfolder()).constData(), &st), 0);
        // The mask drops the file type bits of st_mode. Only the owner may enter the folder, and
        // below, only the owner may read or write the file.
        QCOMPARE(st.st_mode & 0777, 0700u);
        const QString file = f.subfolder() + QLatin1Char('/') + files.front();
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        auto document = BackupFileIO::readNow(file);
        QVERIFY(document.ok());
        QCOMPARE(document->boards.size(), 1u);

        // Disabled or without a folder nothing happens.
        f.setLastSuccess(std::nullopt);
        // Copied after the last success was cleared, so writing it back keeps the run due. Then
        // only the switch, and after it the missing folder, can be what stops the run.
        AutomaticBackupPreferences values = f.settings->current();
        values.enabled = false;
        (void)f.settings->update(values);
        QVERIFY(f.run(t0));
        values.enabled = true;
        values.folder.reset();
        (void)f.settings->update(values);
        QVERIFY(f.run(t0));
        QCOMPARE(backupFiles(f.subfolder()).size(), 1);
    }

    void pruningKeepsTheNewestAndNeverTouchesForeignFiles() {
        Fixture f;
        QVERIFY(QDir().mkpath(f.subfolder()));
        for (int i = 1; i <= 10; ++i) {
            const QString path = f.subfolder() + QLatin1Char('/') + backupName(i);
            touch(path);
            // The dates run from t0 - 10,000 for file 1 to t0 - 1,000 for file 10.
            setModified(path, t0 - 1000 * (11 - i)); // 10 is the newest of them
        }
        const QString dir = f.subfolder() + QLatin1Char('/');
        // Near misses that differ from a backup's name in one way each: no UUID, an upper-case
        // extension, a lower-case first letter, braces round the UUID, and a wholly unrelated
        // name.
        const QStringList foreign = {
            QStringLiteral("Varnik-not-a-uuid.varnikbackup"),
            QStringLiteral("Varnik-") + uuidText(fixedId(70)) + QStringLiteral(".VARNIKBACKUP"),
            QStringLiteral("varnik-") + uuidText(fixedId(71)) + QStringLiteral(".varnikbackup"),
            QStringLiteral("Varnik-{") + uuidText(fixedId(72)) + QStringLiteral("}.varnikbackup"),
            QStringLiteral("notes.txt"),
        };
        for (const QString& name : foreign) {
            touch(dir + name);
            // Far older than the planted backups, so a foreign file mistaken for a backup would be
            // among the first to go.
            setModified(dir + name, t0 - 1e6);
        }
        QVERIFY(QDir().mkdir(dir + backupName(80))); // a folder named like a backup
        const QString outside = f.root.filePath(QStringLiteral("outside.varnikbackup"));
        touch(outside);
        // Pruning must neither count this link as a backup nor reach through it to the file
        // outside.
        QVERIFY(QFile::link(outside, dir + backupName(81))); // a link named like a backup
        // Its target, backup 1, is pruned by the run, so this link ends up dangling. That is why
        // it is checked with isSymLink, since exists() follows the link and would say no.
        QVERIFY(QFile::link(dir + backupName(1), dir + backupName(82)));
        touch(f.chosen + QLatin1Char('/') + backupName(83)); // outside the subfolder

        QVERIFY(f.run(t0));
        QVERIFY(!f.service.errorMessage());
        // Seven backups are kept: the one the run writes and the six newest planted ones, 5 to 10.
        // Files 1 to 4 are deleted.
        QStringList expected = {backupName(5), backupName(6), backupName(7),
                                backupName(8), backupName(9), backupName(10)};
        const QStringList left = backupFiles(f.subfolder());
        QCOMPARE(left.size(), 9); // 7 backups, and the two links
        for (const QString& name : expected)
            QVERIFY2(left.contains(name), qPrintable(name));
        for (const QString& name : foreign)
            QVERIFY2(QFileInfo::exists(dir + name), qPrintable(name));
        QVERIFY(QFileInfo(dir + backupName(80)).isDir());
        QVERIFY(QFileInfo(dir + backupName(81)).isSymLink());
        QVERIFY(QFileInfo(dir + backupName(82)).isSymLink());
        QVERIFY(QFileInfo::exists(outside));
        QVERIFY(QFileInfo::exists(f.chosen + QLatin1Char('/') + backupName(83)));
    }

    void aRunRemovesOnlyTheTemporariesKilledWritesLeft() {
        Fixture f;
        QVERIFY(QDir().mkpath(f.subfolder()));
        const QString dir = f.subfolder() + QLatin1Char('/');
        // A backup write killed half-way: the file size limit stops the writing process with SIGXFSZ.
        const pid_t child = ::fork();
        // The child must end inside this block. If it went on, it would run the rest of the tests
        // too, and its destructors would delete the directory the parent is using. Reaching _exit
        // means the write was not stopped, which the signal check below reports.
        if (child == 0) {
            // SIGXFSZ dumps core by default, and this keeps the child from leaving a core file.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            // 4,096 bytes against a payload of 1,048,576: the limit is hit long before the
            // document is complete. It is set after the fork, so the parent can still write larger
            // files.
            const rlimit small{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &small);
            BackupDocument big = smallDocument();
            big.entries[0].richTextData = QByteArray(1 << 20, 'x');
            (void)BackupFileIO::writeNow(big, dir + backupName(1), false);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
        // Temporaries begin with a dot and are listed only with QDir::Hidden. Finding a single
        // file, with a temporary's name, shows that the final name does not appear before the
        // write is complete.
        const QStringList leftBehind = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(leftBehind.size(), 1);
        const QString killed = dir + leftBehind.front();
        QVERIFY(AutomaticBackupFolder::isTemporaryFileName(leftBehind.front()));
        // Taken from the real clock rather than t0, because the file in use below gets its date
        // from the real clock too.
        const Timestamp hourAgo = varnik::now() - 3600;
        setModified(killed, hourAgo);

        const QString uuid = uuidText(fixedId(2));
        const QString inUse =
            dir + QStringLiteral(".Varnik-") + uuid + QStringLiteral(".varnikbackup.Ab12Cd");
        touch(inUse); // changed just now: a write may be under way
        // All are old enough to be removed, so only their names protect them: a suffix of five
        // characters, a dash in the suffix, no UUID, a lower-case first letter, no leading dot,
        // and an unrelated name.
        const QStringList foreign = {
            QStringLiteral(".Varnik-") + uuid + QStringLiteral(".varnikbackup.abc12"),
            QStringLiteral(".Varnik-") + uuid + QStringLiteral(".varnikbackup.abc-12"),
            QStringLiteral(".Varnik-not-a-uuid.varnikbackup.abcdef"),
            QStringLiteral(".varnik-") + uuid + QStringLiteral(".varnikbackup.abcdef"),
            QStringLiteral("Varnik-") + uuid + QStringLiteral(".varnikbackup.abcdef"),
            QStringLiteral(".notes.txt.abcdef"),
        };
        for (const QString& name : foreign) {
            touch(dir + name);
            setModified(dir + name, hourAgo);
        }
        const QString folder =
            dir + QStringLiteral(".Varnik-") + uuid + QStringLiteral(".varnikbackup.Folder");
        QVERIFY(QDir().mkdir(folder));
        const QString outside = f.root.filePath(QStringLiteral("outside.txt"));
        touch(outside);
        setModified(outside, hourAgo);
        // "Linked" has six letters, so the name fits a temporary's, and the link itself is dated
        // an hour back. Being a link is all that keeps it.
        const QString link = dir + QStringLiteral(".Varnik-") + uuid + QStringLiteral(".varnikbackup.Linked");
        QVERIFY(QFile::link(outside, link));
        setModified(link, hourAgo);
        const QString notOurs =
            f.chosen + QStringLiteral("/.Varnik-") + uuid + QStringLiteral(".varnikbackup.AAAAAA");
        touch(notOurs); // beside the subfolder, not in it
        setModified(notOurs, hourAgo);

        QVERIFY(f.run(t0));
        QVERIFY(!f.service.errorMessage());
        QCOMPARE(backupFiles(f.subfolder()).size(), 1);
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(QFileInfo::exists(inUse));
        for (const QString& name : foreign)
            QVERIFY2(QFileInfo::exists(dir + name), qPrintable(name));
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(outside));
        QVERIFY(QFileInfo::exists(notOurs));
    }

    void pruneOrder() {
        QTemporaryDir dir;
        const auto add = [&](int n, Timestamp modified) {
            const QString path = dir.filePath(backupName(n));
            touch(path);
            setModified(path, modified);
        };
        add(1, t0 - 5000); // the file just written, older than the rest
        add(2, t0);
        add(3, t0); // equal dates: the larger name goes first
        add(4, t0 - 10);
        // The third argument is kept whatever its date, so file 1 takes one of the two places.
        // Files 2 and 3 share the newest date, 3 goes first by its larger name, and 4 is older,
        // which leaves 2.
        QVERIFY(AutomaticBackupFolder::prune(dir.path(), 2, backupName(1)).ok());
        QCOMPARE(backupFiles(dir.path()), (QStringList{backupName(1), backupName(2)}));
        // A count of 0 works like 1. File 2 is the protected one now, so file 1 goes.
        QVERIFY(AutomaticBackupFolder::prune(dir.path(), 0, backupName(2)).ok()); // keeps at least one
        QCOMPARE(backupFiles(dir.path()), QStringList{backupName(2)});
    }

    void aFolderThatChangedIdentityMustBeChosenAgain() {
        Fixture f;
        // Renaming instead of deleting keeps the old folder's inode in use, so the new folder at
        // this path cannot be given the same one.
        QVERIFY(QDir().rename(f.chosen, f.root.filePath(QStringLiteral("Moved"))));
        QVERIFY(QDir().mkpath(f.chosen)); // same path, another folder
        // The second round shows that a failed run does not quietly adopt the new folder.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(f.run(t0));
            QCOMPARE(f.service.errorMessage(),
                     std::optional<QString>(AutomaticBackupService::failureMessage()));
            QVERIFY(QDir(f.chosen).isEmpty());
            QVERIFY(!f.settings->current().lastSuccess);
        }
        // Choosing again records the new identity and clears the message at once, before any run.
        QVERIFY(f.service.chooseFolder(f.chosen).ok());
        QVERIFY(!f.service.errorMessage());
        QVERIFY(f.run(t0));
        QCOMPARE(backupFiles(f.subfolder()).size(), 1);

        // A folder that is gone altogether fails the same way.
        QVERIFY(QDir(f.chosen).removeRecursively());
        // The run above succeeded at t0, so without this the next one would be skipped as not due
        // and report no error.
        f.setLastSuccess(std::nullopt);
        QVERIFY(f.run(t0));
        QVERIFY(f.service.errorMessage());
        QVERIFY(!f.service.chooseFolder(f.chosen).ok());
    }

    // The chosen folder is resolved once, when it is chosen: a link is followed then and never again. A
    // system folder, named or reached through a link, is refused and the earlier choice kept.
    void choosingResolvesTheFolderOnceAndRefusesSystemFolders_data() {
        QTest::addColumn<QString>("target"); // empty: a folder of the test's own
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the root through a link") << "/" << true << false;
        QTest::newRow("the root") << "/" << false << false;
        QTest::newRow("/etc") << "/etc" << false << false;
        // The refusal covers folders below a system folder, and it judges where the link leads,
        // not where it lies.
        QTest::newRow("below /usr through a link") << "/usr/share" << true << false;
        QTest::newRow("/var") << "/var" << false << false;
        QTest::newRow("/proc") << "/proc" << false << false;
        QTest::newRow("a folder of one's own through a link") << "" << true << true;
        QTest::newRow("the home folder") << QDir::homePath() << false << true;
    }
    void choosingResolvesTheFolderOnceAndRefusesSystemFolders() {
        QFETCH(QString, target);
        QFETCH(bool, throughLink);
        QFETCH(bool, accepted);
        Fixture f;
        const auto before = f.settings->current().folder;
        if (target.isEmpty()) {
            target = f.root.filePath(QStringLiteral("Real"));
            QVERIFY(QDir().mkpath(target));
        }
        const QString link = f.root.filePath(QStringLiteral("Link"));
        if (throughLink)
            QVERIFY(QFile::link(target, link));
        const Status chosen = f.service.chooseFolder(throughLink ? link : target);
        QCOMPARE(chosen.ok(), accepted);
        if (!accepted) {
            QVERIFY(chosen.error().is(AutomaticBackupFolder::FolderError::systemFolder));
            QCOMPARE(f.settings->current().folder, before);
            return;
        }
        // The stored path is the canonical one, with no links left in it.
        QCOMPARE(f.settings->current().folder->path, QFileInfo(target).canonicalFilePath());
        // The rows without a link end here, which also keeps the home folder row from writing a
        // backup there.
        if (!throughLink)
            return;
        // The link now leads elsewhere: the run still writes where the chosen folder was.
        const QString elsewhere = f.root.filePath(QStringLiteral("Elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(elsewhere, link));
        QVERIFY(f.run(t0));
        QVERIFY(!f.service.errorMessage());
        QVERIFY(QDir(elsewhere).isEmpty());
        QCOMPARE(backupFiles(QFileInfo(target).canonicalFilePath() + QLatin1Char('/') +
                             AutomaticBackupFolder::subfolderName(f.settings->current().backupID))
                     .size(),
                 1);
    }

    void aSubfolderReplacedByALinkFailsTheRun() {
        Fixture f;
        const QString target = f.root.filePath(QStringLiteral("Elsewhere"));
        QVERIFY(QDir().mkpath(target));
        // The fixture has not created the subfolder yet, so the link can take its name.
        QVERIFY(QFile::link(target, f.subfolder()));
        QVERIFY(f.run(t0));
        QVERIFY(f.service.errorMessage());
        QVERIFY(QDir(target).isEmpty());
        // A failed run must also reset this flag, or later calls would end at once as if a run
        // were still going on.
        QVERIFY(!f.service.isRunning());
    }

    void choosingAnotherFolderDuringARunRecordsNoSuccess() {
        Fixture f;
        const QString other = f.root.filePath(QStringLiteral("Other"));
        QVERIFY(QDir().mkpath(other));
        auto run = f.service.runIfDue(t0);
        QVERIFY(f.service.chooseFolder(other).ok());
        QVERIFY(await(run));
        QCOMPARE(backupFiles(f.subfolder()).size(), 1); // the running backup finished in the old folder
        // The finished backup lies in a folder no longer chosen. Recording it as a success would
        // hold off the first backup in the new folder by a day.
        QVERIFY(!f.settings->current().lastSuccess);
        QVERIFY(f.run(t0 + 1));
        QCOMPARE(backupFiles(other + QLatin1Char('/') +
                             AutomaticBackupFolder::subfolderName(f.settings->current().backupID))
                     .size(),
                 1);
        QCOMPARE(f.settings->current().lastSuccess, std::optional<Timestamp>(t0 + 1));
    }

    void theOlderSettingsFileIsReadWithItsTypes() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("automatic-backup.json"));
        const auto writeFile = [&](const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
        // A missing file gives no value at all, not a set of defaults.
        QVERIFY(!AutomaticBackupSettings::readLegacyFile(path));

        // The device number is 2^64 - 1 and is stored as text, because a JSON number read as a
        // double cannot hold it exactly.
        writeFile(
            R"({"automaticBackupEnabled":true,"automaticBackupFolder":{"path":"/x/y",)"
            R"("device":"18446744073709551615","inode":"42"},"automaticBackupLastSuccess":0.30000000000000004,)"
            R"("automaticBackupRetention":30,"automaticBackupID":"00000000-0000-0000-0000-00000000002A"})");
        auto read = AutomaticBackupSettings::readLegacyFile(path);
        QVERIFY(read);
        QVERIFY(read->enabled);
        QCOMPARE(read->folder, (BackupFolderReference{QStringLiteral("/x/y"), 18446744073709551615ull, 42}));
        QCOMPARE(*read->lastSuccess, 0.1 + 0.2);
        QCOMPARE(read->retention, 30);
        QCOMPARE(uuidText(read->backupID), QStringLiteral("00000000-0000-0000-0000-00000000002A"));

        // Unusable values fall back one at a time while the file is still accepted: retention 9
        // becomes 7, the malformed identifier becomes null, and a folder without device and inode
        // is dropped.
        writeFile(
            R"({"automaticBackupRetention":9,"automaticBackupID":"{bad}","automaticBackupFolder":{"path":"/x"}})");
        read = AutomaticBackupSettings::readLegacyFile(path);
        QVERIFY(read);
        QCOMPARE(read->retention, 7);
        QVERIFY(read->backupID.isNull());
        QVERIFY(!read->folder);

        writeFile("not json");
        QVERIFY(!AutomaticBackupSettings::readLegacyFile(path));
    }

    void startArmsTheTimerOnceAndChecksAtOnce() {
        Fixture f;
        f.service.start();
        f.service.start();
        QVERIFY(f.service.isStarted());
        // start() hands back no future, so the test turns the event loop until the file appears,
        // then waits for the run to end before the fixture is destroyed.
        QTRY_COMPARE(backupFiles(f.subfolder()).size(), 1);
        QTRY_VERIFY(!f.service.isRunning());
    }
};

VARNIK_TEST_MAIN(AutomaticBackupTests)
#include "tst_automatic_backup.moc"
