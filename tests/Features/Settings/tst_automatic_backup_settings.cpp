/*
 * Checks the automatic backup settings by their values, with no widget built. A path becomes a
 * folder reference and goes into AutomaticBackupPreferences; from there AutomaticBackupReactions
 * compares it with the values seen last and decides whether to ask for a check, and
 * AutomaticBackupRows turns it into the texts and enabled states to show. The folders are mostly
 * temporary directories, which must live as long as a test needs them to be found. The last tests
 * cover refused folders, where the kind of error selects the sentence.
 */
#include "Features/Settings/AutomaticBackupReactions.h"
#include "Features/Settings/AutomaticBackupRows.h"
#include "Services/Backup/AutomaticBackupFolder.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <unistd.h>

using namespace varnik;

namespace {

// Ends the whole program on failure: QVERIFY returns without a value, so it cannot be used in a
// function that has to return one.
BackupFolderReference referenceTo(const QString& path) {
    const auto reference = AutomaticBackupFolder::reference(path);
    if (!reference)
        qFatal("cannot reference %s", qPrintable(path));
    return *reference;
}

} // namespace

class AutomaticBackupSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reactionsFireOnChangeButNotOnFirstShow() {
        int checks = 0;
        AutomaticBackupReactions reactions([&checks] { ++checks; });
        QTemporaryDir dir;
        AutomaticBackupPreferences values;
        values.enabled = true;
        values.folder = referenceTo(dir.path());
        // The first call has nothing to compare with and just records the values, so opening the
        // settings with backups switched on starts no check.
        reactions.observe(values);
        QCOMPARE(checks, 0);
        reactions.observe(values); // redrawn, nothing changed
        QCOMPARE(checks, 0);
        values.retention = 30; // the retention asks for nothing
        // Were the last success to count as a change, each finished backup would ask for another
        // check.
        values.lastSuccess = 1000;
        reactions.observe(values);
        QCOMPARE(checks, 0);
        values.enabled = false; // switching off asks too; the service ends that check at once
        reactions.observe(values);
        QCOMPARE(checks, 1);
        QTemporaryDir other;
        // The folder counts even with the switch now off, so the total goes from 1 to 2.
        values.folder = referenceTo(other.path());
        reactions.observe(values);
        QCOMPARE(checks, 2);
    }

    void rowsWithoutAFolder() {
        // Default preferences hold no folder: the switch stays disabled until one is chosen, while
        // choosing is possible and the retention already reads 7.
        const auto rows = AutomaticBackupRows::of({}, false, std::nullopt);
        QVERIFY(!rows.switchEnabled);
        QVERIFY(!rows.folderName);
        QVERIFY(!rows.lastSuccess);
        QVERIFY(rows.chooseFolderEnabled);
        QCOMPARE(rows.retention, 7);
    }

    void rowsWithAFolderAndARun() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Backups")));
        AutomaticBackupPreferences values;
        values.enabled = true;
        values.folder = referenceTo(dir.filePath(QStringLiteral("Backups")));
        // Seconds since the start of 2001 in UTC, which gives 2026-05-09; read as Unix time the
        // same number would fall in 1995 and the year check below would fail.
        values.lastSuccess = 800'000'000;
        values.retention = 14;
        const auto rows = AutomaticBackupRows::of(values, true, QStringLiteral("failed"), QTimeZone::utc());
        QVERIFY(rows.switchEnabled && rows.switchOn);
        QCOMPARE(rows.folderName, QStringLiteral("Backups"));
        QVERIFY(rows.lastSuccess && !rows.lastSuccess->isEmpty());
        QVERIFY(rows.lastSuccess->contains(QStringLiteral("2026")));
        // While a backup runs the folder cannot be changed, though the switch stays enabled.
        QVERIFY(!rows.chooseFolderEnabled);
        QVERIFY(rows.showsRunning);
        QCOMPARE(rows.errorMessage, QStringLiteral("failed"));
        QCOMPARE(rows.retention, 14);
    }

    // The last success in the locale's short time, as the rows write times: hours and minutes, no seconds
    // (2026-05-09 06:13:20 UTC), also where the locale's own short form carries seconds.
    void lastSuccessWithoutSeconds_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("time");
        QTest::newRow("C") << QLocale::c() << "06:13";
        QTest::newRow("American English") << QLocale(QLocale::English, QLocale::UnitedStates) << "6:13";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "06:13";
    }
    void lastSuccessWithoutSeconds() {
        QFETCH(QLocale, locale);
        QFETCH(QString, time);
        // Holds the default locale from before the test. It is put back right after the rows are
        // made and before the checks, because a failing check returns at once and would leave the
        // later tests in the wrong locale.
        const QLocale before;
        QLocale::setDefault(locale);
        AutomaticBackupPreferences values;
        values.lastSuccess = 800'000'000;
        const auto rows = AutomaticBackupRows::of(values, false, std::nullopt, QTimeZone::utc());
        QLocale::setDefault(before);
        QVERIFY(rows.lastSuccess);
        QVERIFY2(rows.lastSuccess->contains(time), qPrintable(*rows.lastSuccess));
        // The moment chosen has 20 seconds, so a time written with them would contain 06:13:20 and
        // fail here.
        QVERIFY2(!rows.lastSuccess->contains(time + QStringLiteral(":20")), qPrintable(*rows.lastSuccess));
    }

    void folderThatIsGoneIsNotShown() {
        AutomaticBackupPreferences values;
        {
            QTemporaryDir dir;
            // The directory is deleted with `dir` at the closing brace, leaving a reference to a
            // folder that no longer exists.
            values.folder = referenceTo(dir.path());
        }
        const auto rows = AutomaticBackupRows::of(values, false, std::nullopt);
        QVERIFY(!rows.folderName);
        // The switch goes by whether a folder is stored, the name by whether it can still be
        // found.
        QVERIFY(rows.switchEnabled);
    }

    void folderChoices_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("sentence");
        const QString refused = AutomaticBackupRows::folderRefusedMessage();
        const QString system =
            QStringLiteral("Backups cannot be saved in a system folder. Choose a folder in "
                           "your home folder or on an external drive.");
        QTest::newRow("folder") << "folder" << true << QString();
        QTest::newRow("file") << "file" << false << refused;
        // No branch of the test matches this kind, so the path is never created.
        QTest::newRow("missing (removed drive)") << "missing" << false << refused;
        QTest::newRow("link to a folder") << "link" << false << refused;
        // A link is refused either way, but its target decides the sentence: one to /usr/share
        // gets the system folder message, not the general one.
        QTest::newRow("link to a system folder") << "system link" << false << system;
        QTest::newRow("read-only folder") << "readonly" << false << refused;
    }
    void folderChoices() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("choice"));
        if (kind == "folder" || kind == "readonly") {
            QVERIFY(QDir().mkdir(path));
            if (kind == "readonly") {
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                // Permission bits do not stop the superuser, for whom the folder would be writable
                // after all, so no refusal can be expected.
                if (::geteuid() == 0)
                    QSKIP("the superuser writes into read-only folders");
            }
        } else if (kind == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == "link") {
            QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("real"))));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), path));
        } else if (kind == "system link") {
            QVERIFY(QFile::link(QStringLiteral("/usr/share"), path));
        }
        const Status checked = AutomaticBackupRows::checkFolder(path);
        QTEST(bool(checked), "accepted");
        if (!checked)
            QTEST(checked.error().errorDescription(), "sentence");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void refusalSentences_data() {
        QTest::addColumn<int>("situation");
        QTest::newRow("system folder") << 0;
        QTest::newRow("unusable folder") << 1;
    }
    void refusalSentences() {
        QFETCH(int, situation);
        // Choosing the root itself, and a folder that is no folder.
        const auto chosen = AutomaticBackupFolder::reference(situation == 0 ? QStringLiteral("/")
                                                                            : QStringLiteral("/dev/null"));
        // Both paths are refused already when the reference is made, without checkFolder; that
        // error is what folderRefusal turns into a sentence.
        QVERIFY(!chosen);
        const QString expected =
            situation == 0
                ? QStringLiteral("Backups cannot be saved in a system folder. Choose a folder in your home "
                                 "folder or on an external drive.")
                : AutomaticBackupRows::folderRefusedMessage();
        QCOMPARE(AutomaticBackupRows::folderRefusal(chosen.error()), expected);
    }
};

VARNIK_TEST_MAIN(AutomaticBackupSettingsTest)
#include "tst_automatic_backup_settings.moc"
