/*
 * Tests how AppPreferences reads, repairs, writes and announces settings. Most tests run on a
 * memory backend, where the stored JSON and the number of saves can be inspected directly; the
 * later ones use real files in a temporary folder to check permissions, broken files and the move
 * of older backup settings. Stored values are read when an AppPreferences is constructed, so a
 * test prepares the store and the expected log messages first. To see what a later start would
 * read, it builds a second AppPreferences over the same backend or path.
 */
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Shared/UuidText.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace varnik;

namespace {

const QUuid boardA = QUuid::fromString(QStringLiteral("11111111-1111-1111-1111-111111111111"));

// Keeps a share of the backend next to the preferences, so a test can see what was written and
// open the same store again. The backend must be declared first: members are initialised in that
// order, and the preferences are built from it.
struct Fixture {
    std::shared_ptr<AppPreferencesMemoryBackend> backend;
    AppPreferences preferences;

    explicit Fixture(QJsonObject stored = {})
        : backend(std::make_shared<AppPreferencesMemoryBackend>(std::move(stored)))
        , preferences(backend) {}
    QJsonObject stored() const { return backend->values(); }
};

// Returns no bytes when the file cannot be opened, so a caller cannot tell a missing file from an
// empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folder first, since QFile creates files but not folders. A failed QVERIFY marks
// the test as failed but returns only from this helper. The file is closed on return, so the bytes
// are there for the next reader.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class AppPreferencesTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Defaults are supplied on reading and not stored. The identifier is the exception: it is
    // newly made, and a later start could not find the same one again unless it were written down.
    void emptyStoreReadsTheDefaultsAndWritesOnlyTheIdentifier() {
        Fixture f;
        const AppPreferences& p = f.preferences;
        QCOMPARE(p.appearance(), AppPreferences::Appearance::system);
        QCOMPARE(p.fontSize(), AppPreferences::FontSize::standard);
        QCOMPARE(p.launchDestination(), AppPreferences::LaunchDestination::lastBoard);
        QVERIFY(!p.launchBoardID() && !p.quickEntryFixedBoardID() && !p.defaultBoardID());
        QVERIFY(!p.mainBoardSelectedBoardID() && !p.quickEntryDefaultBoardID() &&
                !p.desktopBoardSelectedBoardID());
        QCOMPARE(p.defaultReminderMinutes(), 540);
        QCOMPARE(p.boardSpacing(), AppPreferences::BoardSpacing::compact);
        QVERIFY(!p.automaticBackupEnabled());
        QVERIFY(!p.automaticBackupBookmark());
        QVERIFY(!p.automaticBackupLastSuccess());
        QCOMPARE(p.automaticBackupRetention(), 7);
        QVERIFY(!p.automaticBackupID().isNull());
        QCOMPARE(p.quickEntryShortcut(), QuickEntryShortcut::defaultShortcut());
        QVERIFY(!p.repairedShortcutPreference());
        QCOMPARE(p.quickEntryDefaultType(), EntryType::todo);
        QVERIFY(!p.desktopBoardAlwaysOnTop() && !p.desktopBoardShowOnLaunch());
        QVERIFY(p.showsMenuBarExtra());
        // Comparing the full list of keys catches any default that slips into the store.
        QCOMPARE(f.stored().keys(), QStringList{QStringLiteral("automaticBackupID")});
        QCOMPARE(f.stored().value(QStringLiteral("automaticBackupID")).toString(),
                 uuidText(p.automaticBackupID()));
        // Creation saves once, for the identifier; later tests take their count of saves after
        // this.
        QCOMPARE(f.backend->saveCount(), 1);
    }

    // A stored value and what creation reads from it; the stored value stays as it was.
    void readRepairs_data() {
        // The stored column is a QJsonValue because the JSON type matters as much as the value.
        // The expected reading is text, so that one table can hold numbers, booleans and
        // enumerations.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("read");
        const auto row = [](const char* name, const char* key, QJsonValue stored, const char* read) {
            QTest::newRow(name) << QString::fromLatin1(key) << stored << QString::fromLatin1(read);
        };
        // A size that is not offered becomes the default 13 and not the nearest one: 25 lies just
        // above the accepted 24 and still reads as 13.
        row("font 17", "fontSize", 17, "13");
        row("font 24", "fontSize", 24, "24");
        row("font 25", "fontSize", 25, "13");
        // Text is not converted to a number, although "24" would name an accepted size.
        row("font as text", "fontSize", QStringLiteral("24"), "13");
        // A day has 1440 minutes, counted from 0, so 1439 is the last one accepted. 1440 and -1
        // fall just outside and read as 540.
        row("reminder 1439", "defaultReminderMinutes", 1439, "1439");
        row("reminder 1440", "defaultReminderMinutes", 1440, "540");
        row("reminder -1", "defaultReminderMinutes", -1, "540");
        // A fraction is refused and not rounded: 600.5 reads as 540, neither 600 nor 601.
        row("reminder 600.5", "defaultReminderMinutes", 600.5, "540");
        row("reminder as text", "defaultReminderMinutes", QStringLiteral("600"), "540");
        row("retention 14", "automaticBackupRetention", 14, "14");
        row("retention 30", "automaticBackupRetention", 30, "30");
        // 14 and 30 are accepted as they stand, but 10 lies between accepted values and falls back
        // to 7.
        row("retention 10", "automaticBackupRetention", 10, "7");
        row("menu extra off", "showsMenuBarExtra", false, "false");
        // The fallback is this setting's own default, which is true; the text "false" therefore
        // does not hide the menu extra.
        row("menu extra as text", "showsMenuBarExtra", QStringLiteral("false"), "true");
        row("type text", "quickEntryDefaultType", QStringLiteral("text"), "text");
        row("type Text", "quickEntryDefaultType", QStringLiteral("Text"), "todo");
        row("appearance dark", "appearance", QStringLiteral("dark"), "dark");
        row("appearance Dark", "appearance", QStringLiteral("Dark"), "system");
        row("spacing comfortable", "boardSpacing", QStringLiteral("comfortable"), "comfortable");
        row("destination upcoming", "launchDestination", QStringLiteral("upcoming"), "upcoming");
        row("destination other", "launchDestination", QStringLiteral("inbox"), "lastBoard");
        row("backups on", "automaticBackupEnabled", true, "true");
        // 1 is not taken for true; only a JSON boolean switches backups on.
        row("backups as number", "automaticBackupEnabled", 1, "false");
    }
    void readRepairs() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, stored);
        QFETCH(QString, read);
        Fixture f(QJsonObject{{key, stored}});
        const AppPreferences& p = f.preferences;
        // One reader for each key used in the table. The lookup by at() throws for a key without a
        // reader, so a new row for another setting needs an entry here as well.
        const std::map<QString, std::function<QString()>> readers{
            {QStringLiteral("fontSize"), [&] { return QString::number(static_cast<int>(p.fontSize())); }},
            {QStringLiteral("defaultReminderMinutes"),
             [&] { return QString::number(p.defaultReminderMinutes()); }},
            {QStringLiteral("automaticBackupRetention"),
             [&] { return QString::number(p.automaticBackupRetention()); }},
            {QStringLiteral("showsMenuBarExtra"), [&] { return QVariant(p.showsMenuBarExtra()).toString(); }},
            {QStringLiteral("automaticBackupEnabled"),
             [&] { return QVariant(p.automaticBackupEnabled()).toString(); }},
            {QStringLiteral("quickEntryDefaultType"), [&] { return rawValue(p.quickEntryDefaultType()); }},
            {QStringLiteral("appearance"), [&] { return AppPreferences::rawValue(p.appearance()); }},
            {QStringLiteral("boardSpacing"), [&] { return AppPreferences::rawValue(p.boardSpacing()); }},
            {QStringLiteral("launchDestination"),
             [&] { return AppPreferences::rawValue(p.launchDestination()); }},
        };
        QCOMPARE(readers.at(key)(), read);
        // The repair lives in memory only: after the fallback has been read, the store still holds
        // the unusable value.
        QCOMPARE(f.stored().value(key), stored);
    }

    void malformedIdentifiersAreRemovedAndLogged_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::newRow("empty") << QJsonValue(QString());
        // QUuid::fromString itself accepts braces, so this row shows that the preferences are
        // stricter than Qt about the form of an identifier.
        QTest::newRow("braces") << QJsonValue(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
        QTest::newRow("number") << QJsonValue(42);
    }
    void malformedIdentifiersAreRemovedAndLogged() {
        QFETCH(QJsonValue, stored);
        // Must come before the fixture, because the message is logged during construction. Qt Test
        // also fails the test if an announced message never arrives.
        QTest::ignoreMessage(QtInfoMsg, "Removed malformed board preference: launchBoardID");
        // The second, well-formed identifier shows that removing one leaves the others in place.
        Fixture f(QJsonObject{{QStringLiteral("launchBoardID"), stored},
                              {QStringLiteral("defaultBoardID"), uuidText(boardA)}});
        QVERIFY(!f.preferences.launchBoardID());
        QVERIFY(!f.stored().contains(QStringLiteral("launchBoardID")));
        QCOMPARE(f.preferences.defaultBoardID(), std::optional<QUuid>(boardA));
    }

    // A well-formed identifier survives creation unchanged; a malformed one is removed and
    // replaced by a new one, which is stored at once.
    void theInstallationIdentifierIsKeptOrRemade() {
        const QUuid id = QUuid::fromString(QStringLiteral("22222222-2222-2222-2222-222222222222"));
        Fixture kept(QJsonObject{{QStringLiteral("automaticBackupID"), uuidText(id)}});
        QCOMPARE(kept.preferences.automaticBackupID(), id);
        QCOMPARE(kept.stored().value(QStringLiteral("automaticBackupID")).toString(), uuidText(id));

        // The log line says "board preference" for this key too, although it names the
        // installation and no board.
        QTest::ignoreMessage(QtInfoMsg, "Removed malformed board preference: automaticBackupID");
        Fixture remade(QJsonObject{{QStringLiteral("automaticBackupID"), QStringLiteral("nope")}});
        QVERIFY(!remade.preferences.automaticBackupID().isNull());
        QCOMPARE(remade.stored().value(QStringLiteral("automaticBackupID")).toString(),
                 uuidText(remade.preferences.automaticBackupID()));
    }

    void storedShortcuts_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("usable");
        // Two modifiers and a letter: the usable shortcut that the "as text" row also stores, in
        // the wrong JSON type.
        const QuickEntryShortcut ctrlAltK{
            .keyCode = Qt::Key_K, .modifiers = QuickEntryShortcut::controlMask | QuickEntryShortcut::altMask};
        QTest::newRow("valid") << QJsonValue(ctrlAltK.toJsonObject()) << true;
        // 75 is Qt::Key_K, the key that usable rows are checked for. The order in which the
        // members are written makes no difference.
        QTest::newRow("members swapped")
            << QJsonValue(QJsonDocument::fromJson(R"({"modifiers":201326592,"keyCode":75})").object())
            << true;
        // Shift alone does not make a usable shortcut.
        QTest::newRow("shift only") << QJsonValue(QJsonObject{
                                           {QStringLiteral("keyCode"), Qt::Key_K},
                                           {QStringLiteral("modifiers"), int(QuickEntryShortcut::shiftMask)}})
                                    << false;
        // Refused although Control is a modifier that the valid row uses too: having a modifier
        // other than Shift is not enough.
        QTest::newRow("ctrl+c") << QJsonValue(QJsonObject{
                                       {QStringLiteral("keyCode"), Qt::Key_C},
                                       {QStringLiteral("modifiers"), int(QuickEntryShortcut::controlMask)}})
                                << false;
        // The content is that of the valid row, but it is stored as a JSON string where an object
        // is expected.
        QTest::newRow("as text") << QJsonValue(QString::fromLatin1(ctrlAltK.toJson())) << false;
        QTest::newRow("missing modifiers")
            << QJsonValue(QJsonObject{{QStringLiteral("keyCode"), 75}}) << false;
    }
    void storedShortcuts() {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, usable);
        // Only the unusable rows log the warning; expecting it for a valid row would fail that
        // row.
        if (!usable)
            QTest::ignoreMessage(QtWarningMsg, "Malformed Quick Entry shortcut; using default configuration");
        Fixture f(QJsonObject{{QStringLiteral("quickEntryShortcut"), stored}});
        AppPreferences& p = f.preferences;
        // The flag records that the default stands in for a stored value that could not be used.
        QCOMPARE(p.repairedShortcutPreference(), !usable);
        if (usable)
            QCOMPARE(p.quickEntryShortcut().keyCode, quint32(Qt::Key_K));
        else
            QCOMPARE(p.quickEntryShortcut(), QuickEntryShortcut::defaultShortcut());
        QCOMPARE(f.stored().value(QStringLiteral("quickEntryShortcut")), stored); // left as it was

        // Assigning its own value writes the shortcut's form and clears the flag, telling no one of a change.
        QSignalSpy changed(&p, &AppPreferences::quickEntryShortcutChanged);
        // Two spies, because the two facts change independently: the shortcut keeps its value
        // throughout, while the flag drops from true to false in the unusable rows and so signals
        // once there.
        QSignalSpy repaired(&p, &AppPreferences::repairedShortcutPreferenceChanged);
        p.setQuickEntryShortcut(p.quickEntryShortcut());
        QCOMPARE(changed.size(), 0);
        QCOMPARE(repaired.size(), usable ? 0 : 1);
        QVERIFY(!p.repairedShortcutPreference());
        // The store now holds the object form in every row, also where it held text or an
        // incomplete object before.
        QCOMPARE(f.stored().value(QStringLiteral("quickEntryShortcut")).toObject(),
                 p.quickEntryShortcut().toJsonObject());
    }

    // An assignment saves even when the value is the same, so that a default can become an
    // explicit stored value; the signal is sent only when the value differs.
    void assignmentsWriteAlwaysAndSignalOnlyChanges() {
        Fixture f;
        AppPreferences& p = f.preferences;
        QSignalSpy appearance(&p, &AppPreferences::appearanceChanged);
        QSignalSpy board(&p, &AppPreferences::defaultBoardIDChanged);
        // Taken after construction, so that the save for the new identifier is not counted.
        const int saves = f.backend->saveCount();

        // The appearance already reads as system, hence no signal, yet the key now appears in the
        // store.
        p.setAppearance(AppPreferences::Appearance::system);
        QCOMPARE(appearance.size(), 0);
        QCOMPARE(f.stored().value(QStringLiteral("appearance")).toString(), QStringLiteral("system"));
        p.setAppearance(AppPreferences::Appearance::dark);
        QCOMPARE(appearance.size(), 1);
        QCOMPARE(f.stored().value(QStringLiteral("appearance")).toString(), QStringLiteral("dark"));

        p.setDefaultBoardID(boardA);
        // The repeated assignment is saved again but not announced, so the spy stays at 1.
        p.setDefaultBoardID(boardA);
        QCOMPARE(board.size(), 1);
        QCOMPARE(f.stored().value(QStringLiteral("defaultBoardID")).toString(), uuidText(boardA));
        // Clearing a board removes its key instead of storing a null.
        p.setDefaultBoardID(std::nullopt);
        QCOMPARE(board.size(), 2);
        QVERIFY(!f.stored().contains(QStringLiteral("defaultBoardID")));

        p.setDefaultReminderMinutes(2000); // written unchecked, read back as the default
        p.setFontSize(AppPreferences::FontSize::size24);
        // Seven assignments, seven saves: two for the appearance, three for the default board, one
        // for the reminder minutes and one for the font size.
        QCOMPARE(f.backend->saveCount(), saves + 7);
        QCOMPARE(f.stored().value(QStringLiteral("fontSize")).toInt(), 24);
        // A second object over the same backend reads the store as the next start would. The range
        // check happens here: 2000 was stored and comes back as 540.
        AppPreferences again(f.backend);
        QCOMPARE(again.defaultReminderMinutes(), 540);
        QCOMPARE(again.fontSize(), AppPreferences::FontSize::size24);
        QCOMPARE(again.appearance(), AppPreferences::Appearance::dark);
    }

    void backupSettingsAreOneSourceOfTruth() {
        Fixture f;
        AppPreferences& p = f.preferences;
        // The same object seen through its backup interface, so what is set through one must show
        // in the other.
        AutomaticBackupSettings& settings = p;
        QSignalSpy lastSuccess(&p, &AppPreferences::automaticBackupLastSuccessChanged);
        AutomaticBackupPreferences values = settings.current();
        const QUuid id = values.backupID;
        values.enabled = true;
        // The device number is the largest unsigned 64-bit value. It fits no signed 64-bit integer
        // and no double holds it exactly, so writing it as an ordinary JSON number would change
        // it.
        values.folder = BackupFolderReference{QStringLiteral("/x/y"), 18446744073709551615ull, 42};
        values.lastSuccess = 0.1 + 0.2;
        values.retention = 30;
        values.backupID = QUuid::createUuid(); // fixed: not taken
        const int saves = f.backend->saveCount();
        QVERIFY(settings.update(values).ok());
        // Four settings change in this update, yet the store is saved once and not once for each.
        QCOMPARE(f.backend->saveCount(), saves + 1);
        QCOMPARE(lastSuccess.size(), 1);
        QVERIFY(p.automaticBackupEnabled());
        // The identifier in the update was ignored; the one made at creation is still in force.
        QCOMPARE(p.automaticBackupID(), id);

        AppPreferences again(f.backend);
        QCOMPARE(again.current().folder->device, 18446744073709551615ull);
        QCOMPARE(*again.automaticBackupLastSuccess(), 0.1 + 0.2);
        QCOMPARE(again.automaticBackupRetention(), 30);
        QCOMPARE(again.automaticBackupID(), id);
    }

    void theFileIsPrivateAndKeepsTypes() {
        QTemporaryDir dir;
        // The folder "varnik" does not exist yet, so the backend has to create it as well as the
        // file.
        const QString path = dir.filePath(QStringLiteral("varnik/preferences.json"));
        {
            // The inner scope destroys these preferences before the file is examined, so what is
            // checked is what they left on disk.
            AppPreferences p(AppPreferencesBackend::jsonFile(path));
            p.setAutomaticBackupLastSuccess(0.1 + 0.2);
            p.setQuickEntryDefaultType(EntryType::text);
            p.setShowsMenuBarExtra(false);
        }
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask strips the file-type bits from st_mode and leaves the permissions: reading and
        // writing for the owner, nothing for group and others.
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &st), 0);
        // The folder needs the execute bit too, without which its owner could not reach the file
        // inside it; 0700 adds that for the owner alone.
        QCOMPARE(st.st_mode & 0777, 0700u);
        // Text, boolean and floating-point values must each come back in their own type, since a
        // value of the wrong type would be read as a default.
        AppPreferences reread(AppPreferencesBackend::jsonFile(path));
        QCOMPARE(*reread.automaticBackupLastSuccess(), 0.1 + 0.2);
        QCOMPARE(reread.quickEntryDefaultType(), EntryType::text);
        QVERIFY(!reread.showsMenuBarExtra());
    }

    void aBrokenFileIsKeptAsideNeverOverwritten_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Cut off after the comma: the readable part would say dark, but nothing is salvaged and
        // the appearance reads as system.
        QTest::newRow("not json") << QByteArray("{\"appearance\": \"dark\",");
        // Valid JSON, but the preferences need an object at the top level.
        QTest::newRow("an array") << QByteArray("[1, 2]");
        // The length is given because the first byte is zero, which would otherwise end the string
        // at once.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3);
    }
    void aBrokenFileIsKeptAsideNeverOverwritten() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("varnik/preferences.json"));
        writeFile(path, bytes);
        // Announced before the preferences are opened, as the file is read during construction.
        // The pattern stops after "broken-" because the rest of the name is not fixed; the search
        // for the file below uses a wildcard for the same reason.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral(
                "^Preferences file could not be used .* kept as preferences\\.json\\.broken-")));
        AppPreferences p(AppPreferencesBackend::jsonFile(path));
        QCOMPARE(p.appearance(), AppPreferences::Appearance::system);
        const QStringList aside = QDir(QFileInfo(path).path())
                                      .entryList({QStringLiteral("preferences.json.broken-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The copy set aside must match byte for byte, so that whatever could not be read can
        // still be recovered by hand.
        QCOMPARE(readFile(QFileInfo(path).path() + QLatin1Char('/') + aside.front()), bytes);
        QVERIFY(QJsonDocument::fromJson(readFile(path)).isObject()); // a fresh file of defaults
    }

    void theOlderBackupSettingsMoveInOnce() {
        QTemporaryDir dir;
        const QString legacy = dir.filePath(QStringLiteral("varnik/automatic-backup.json"));
        // The hexadecimal 2A is in capitals because uuidText's result is compared with this text
        // exactly.
        const QString id = QStringLiteral("00000000-0000-0000-0000-00000000002A");
        writeFile(
            legacy,
            R"({"automaticBackupEnabled":true,"automaticBackupFolder":{"path":"/x","device":"1","inode":"2"},)"
            R"("automaticBackupRetention":14,"automaticBackupID":")" +
                id.toLatin1() + R"("})");
        // The backend already holds a retention of 30 while the old file says 14, which sets up
        // the conflict checked below. It has no value for the other settings, so those come from
        // the old file.
        auto backend = std::make_shared<AppPreferencesMemoryBackend>(
            QJsonObject{{QStringLiteral("automaticBackupRetention"), 30}});
        auto p = AppPreferences::open(backend, legacy);
        // Removing the old file is what makes the move happen once: a later start finds nothing
        // left to bring in.
        QVERIFY(!QFileInfo::exists(legacy));
        QVERIFY(p->automaticBackupEnabled());
        // The old file gives device and inode as text, "1" and "2"; they arrive as the numbers 1
        // and 2.
        QCOMPARE(p->automaticBackupBookmark(), (BackupFolderReference{QStringLiteral("/x"), 1, 2}));
        QCOMPARE(p->automaticBackupRetention(), 30);    // the preferences' own value wins
        QCOMPARE(uuidText(p->automaticBackupID()), id); // the existing backup folder keeps its name

        // An unreadable old file is left where it is.
        writeFile(legacy, "garbage");
        QTest::ignoreMessage(QtWarningMsg, "Old automatic backup settings could not be read; left in place");
        // A new, empty backend, so that nothing moved in above can hide what this second opening
        // does; backups stay off, as by default.
        auto q = AppPreferences::open(std::make_shared<AppPreferencesMemoryBackend>(), legacy);
        QVERIFY(QFileInfo::exists(legacy));
        QVERIFY(!q->automaticBackupEnabled());
    }
};

VARNIK_TEST_MAIN(AppPreferencesTests)
#include "tst_app_preferences.moc"
