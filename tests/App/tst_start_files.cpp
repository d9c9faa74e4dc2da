// The small files the application reads as it starts. Something else in the place of one (a named pipe, a
// device, a link where the file is the application's own, a file far past its bound) must neither stall the
// start nor fill memory: it is never opened (a pipe) or read past the bound, it is set aside and logged, and
// the start goes on from the defaults.
#include "App/ApplicationIcon.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesBackend.h"
#include "Features/QuickEntry/QuickEntryKeptDraft.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Platform/Autostart/AutostartEntry.h"
#include "Platform/NotificationState.h"
#include "Platform/NotificationStateFile.h"
#include "Services/Backup/AutomaticBackupSettings.h"
#include "Support/ForeignFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <sys/stat.h>

using namespace varnik;
using varnik::test::ForeignFile;

namespace {

// One file read at start: where it lives, what a good one holds, and how the start reads it.
struct StartFile {
    const char* name;
    const char* relativePath;
    QByteArray good;
    // Links are followed only where the person may well have made one (the autostart entry).
    bool followsLinks = false;
    // Reads the file as the start does: true when nothing of it was taken (the defaults hold).
    std::function<bool(const QString& path)> startsFromDefaults;
};

QByteArray goodNotificationState() {
    NotificationState state;
    state.authorization = NotificationAuthorizationStatus::authorized;
    return encodeNotificationState(state);
}

const std::vector<StartFile>& startFiles() {
    static const std::vector<StartFile> files = {
        {"preferences", "config/varnik/preferences.json", R"({"appearance": "dark"})", false,
         [](const QString& path) {
             const AppPreferences preferences(AppPreferencesBackend::jsonFile(path));
             return preferences.appearance() == AppPreferences::Appearance::system;
         }},
        {"older backup settings", "config/varnik/automatic-backup.json",
         R"({"automaticBackupEnabled": true})", false,
         [](const QString& path) { return !AutomaticBackupSettings::readLegacyFile(path); }},
        {"window frames", "data/varnik/window-frames.json", R"({"main": [10, 20, 300, 400]})", false,
         [](const QString& path) {
             return !WindowFrameStore::jsonFile(path)->frame(QStringLiteral("main"));
         }},
        {"kept draft", "data/varnik/quick-entry-draft.json", R"({"content": "kept at quit"})", false,
         [](const QString& path) {
             QuickEntryState state([] { return static_cast<ModelContext*>(nullptr); },
                                   QuickEntryPreferences{});
             return !QuickEntryKeptDraft::restore(state, path);
         }},
        {"notification state", "data/varnik/notifications.jsonl", goodNotificationState(), false,
         [](const QString& path) {
             NotificationStateFile file(path);
             const auto state = file.readIfChanged();
             if (!state || !*state)
                 qFatal("the notification state did not read");
             return (*state)->authorization == NotificationAuthorizationStatus::notDetermined;
         }},
        {"autostart entry", "config/autostart/varnik.desktop",
         "[Desktop Entry]\nType=Application\nExec=/bin/sh\n", true,
         [](const QString& path) {
             return AutostartEntry(path, QStringLiteral("/bin/sh")).state() == AutostartEntry::State::absent;
         }},
    };
    return files;
}

} // namespace

class StartFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void somethingElseInPlaceIsSetAside_data() {
        QTest::addColumn<int>("file");
        ForeignFile::addColumn();
        for (std::size_t i = 0; i < startFiles().size(); ++i) {
            const QString prefix = QString::fromLatin1(startFiles()[i].name) + QStringLiteral(": ");
            for (const auto& [row, kind] : ForeignFile::kinds())
                QTest::newRow(qPrintable(prefix + QLatin1String(row))) << int(i) << int(kind);
        }
    }
    void somethingElseInPlaceIsSetAside() {
        QFETCH(int, file);
        QFETCH(int, kind);
        const StartFile& start = startFiles()[std::size_t(file)];
        QTemporaryDir home;
        const QString path = home.filePath(QLatin1String(start.relativePath));
        ForeignFile foreign(ForeignFile::Kind(kind), path, start.good);
        const bool readThrough = foreign.kind() == ForeignFile::Kind::linkToGoodFile && start.followsLinks;
        if (!readThrough)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                                   "could not be used \\(.*\\); kept as .*\\.broken-")));

        QCOMPARE(start.startsFromDefaults(path), !readThrough);

        QVERIFY(!foreign.pipeWasOpened());
        const QStringList aside = foreign.keptAside();
        if (readThrough) {
            QVERIFY(aside.isEmpty());
            return;
        }
        QCOMPARE(aside.size(), 1);
        QVERIFY2(foreign.isWhatWasPut(aside.front()), qPrintable(aside.front()));
        // Whatever the start wrote in its place is a file of its own.
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode));
    }

    // The icon's copy is the application's cache: whatever is in its place is replaced by the picture.
    void theIconCopyReplacesWhateverIsInItsPlace_data() {
        ForeignFile::addColumn();
        ForeignFile::addRows();
    }
    void theIconCopyReplacesWhateverIsInItsPlace() {
        QFETCH(int, kind);
        QTemporaryDir home;
        const QString copies = home.filePath(QStringLiteral("cache/varnik"));
        ForeignFile foreign(ForeignFile::Kind(kind), copies + QStringLiteral("/varnik.svg"), "<svg/>");
        const QString icon = ApplicationIcon::forNotifications({}, copies);
        QVERIFY(!foreign.pipeWasOpened());
        const QFileInfo copy(QUrl(icon).toLocalFile());
        QVERIFY(copy.isFile() && !copy.isSymLink());
        QFile resource(QStringLiteral(":/icons/varnik.svg"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(copy.size(), resource.size());
    }
};

QTEST_MAIN(StartFilesTest)
#include "tst_start_files.moc"
