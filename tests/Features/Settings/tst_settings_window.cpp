/*
 * Opens the real settings window and its panes over an in-memory store and works them through
 * clicks, keys and file dialogs. Fixture owns the preferences, managers and store and hands them
 * out as SettingsServices, so it has to be created before any window or pane that uses it.
 * DataPane adds automatic backups and answers the dialogs the Data pane opens, which lets a test
 * run a whole export, import or folder choice. The tests then look up widgets by object name and
 * compare what they show with what the preferences or services hold. Tests that change the
 * application's font, locale or appearance put it back through a scope guard, so that a failed
 * check does not affect the tests after it.
 */
#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/SceneSupport.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/HotKeyManager.h"
#include "AppState/LaunchAtLoginManager.h"
#include "AppState/StoreHub.h"
#include "Backup/BackupFixtures.h"
#include "Features/Common/SymbolView.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Features/Settings/CloudSettingsPane.h"
#include "Features/Settings/DataBackupFlow.h"
#include "Features/Settings/DataSettingsPane.h"
#include "Features/Settings/NotificationSettingsPane.h"
#include "Features/Settings/SettingsCaptionView.h"
#include "Features/Settings/SettingsWindow.h"
#include "Models/Board.h"
#include "Persistence/PersistenceError.h"
#include "Services/Backup/AutomaticBackupService.h"
#include "Services/BoardService.h"
#include "Services/CloudSyncStatusService.h"
#include "Support/KeyboardTyping.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using namespace varnik;

namespace {

// Everything the settings window works on, over an in-memory store with the Inbox and two boards.
struct Fixture {
    AppPreferences preferences{std::make_shared<AppPreferencesMemoryBackend>()};
    HotKeyManager hotkey{nullptr};
    // This field and the counter below stand before loginItem, so they are initialised before the
    // manager that reads them is constructed.
    LaunchAtLoginManager::LoginItemStatus status = LaunchAtLoginManager::LoginItemStatus::notRegistered;
    int statusReads = 0;
    // Reads come from the status field and are counted. Registering and unregistering report
    // success but leave the field alone, so only a test changes the status.
    LaunchAtLoginManager loginItem{{.readStatus =
                                        [this] {
                                            ++statusReads;
                                            return status;
                                        },
                                    .registerItem = [] { return Status(); },
                                    .unregisterItem = [] { return Status(); }}};
    AppWindowCoordinator windows{QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory()};
    CloudSyncStatusService cloud{std::nullopt, false};
    std::shared_ptr<ModelContainer> container = test::openContainer();
    StoreHub store;
    Board* work = nullptr;

    // The default boards are created first and Work after them, so the store holds the Inbox and
    // one more. A failed check returns from the constructor only, which leaves work null.
    Fixture() {
        ModelContext& context = container->mainContext();
        store.setContext(container, context);
        const BoardService boards{context};
        QVERIFY(boards.initializeDefaultBoards(now(), true));
        auto created = boards.createBoard(QStringLiteral("Work"), now());
        QVERIFY(created);
        work = *created;
    }

    // The services refer to the fixture's own objects and stay valid only as long as it lives.
    // Without a store the pointer is null, the state in which the window drops its Data tab.
    SettingsServices services(bool withStore = true) {
        return {.preferences = preferences,
                .hotkey = hotkey,
                .loginItem = loginItem,
                .windows = windows,
                .store = withStore ? &store : nullptr,
                .cloudSync = &cloud};
    }
};

// What follows an outcome in the Data pane's status line.
enum class Later {
    folderAccepted,
    automaticBackupWritten,
    exportPanelCancelled,
    importPanelCancelled,
    confirmationCancelled
};

// The Data pane with automatic backups over the fixture's store, shown, and the file panels it opens answered
// as a person answers them.
struct DataPane {
    // Declared before the pane because the pane is given a pointer to it; being destroyed in
    // reverse order, the pane goes first.
    AutomaticBackupService backups;
    DataSettingsPane pane;
    QLabel* status = nullptr;

    // The backup service wants a shared pointer, but the preferences belong to the fixture. The
    // empty deleter keeps the pointer from destroying them.
    explicit DataPane(Fixture& f)
        : backups(std::shared_ptr<AutomaticBackupSettings>(&f.preferences, [](AutomaticBackupSettings*) {}),
                  f.container)
        , pane(withBackups(f.services(), backups)) {
        pane.show();
        status = pane.findChild<QLabel*>(QStringLiteral("backupStatus"));
    }

    // "Choose Backup Folder…" and `path` chosen in its panel.
    void chooseFolder(const QString& path) {
        // The click has to return while the panel is still open, since answer() looks for it right
        // afterwards.
        pane.findChild<QPushButton*>(QStringLiteral("chooseBackupFolder"))->click();
        answer("backupFolderDialog", path);
    }
    // "Import Backup…" and `path` chosen: the replace confirmation opens.
    void importFile(const QString& path) {
        // Reading goes on after the panel has closed, so the confirmation has to be waited for.
        pane.flow().importBackup();
        answer("importDialog", path);
        QTRY_COMPARE(pane.flow().step(), DataBackupFlow::Step::confirming);
    }
    // The replace confirmation closed with its button titled `title`.
    void closeConfirmation(const QString& title) {
        auto* box = pane.findChild<QDialog*>(QStringLiteral("replaceConfirmation"));
        QVERIFY(box);
        // A closed dialog can remain a child of the pane for a while. Without its name it cannot
        // be found in place of the next confirmation.
        box->setObjectName(QString());
        QPushButton* chosen = nullptr;
        // Chosen by its title, as a person would, so the wording of the buttons is checked along
        // the way.
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text() == title)
                chosen = button;
        }
        QVERIFY(chosen);
        chosen->click();
        // Covers both answers: a cancelled import is over quickly, while a replacement has to run
        // to its end.
        QTRY_VERIFY(!pane.flow().isBusy());
    }
    // The open panel named `name` closed with `path` chosen, or cancelled when it is empty.
    void answer(const char* name, const QString& path) {
        // Searched from the window the pane stands in, not from the pane itself.
        auto* dialog = pane.window()->findChild<QFileDialog*>(QLatin1String(name));
        QVERIFY(dialog);
        // Cleared for the same reason as in closeConfirmation(): a test may open the same panel a
        // second time.
        dialog->setObjectName(QString());
        if (path.isEmpty()) {
            dialog->reject();
        } else if (dialog->fileMode() == QFileDialog::Directory) {
            // For a folder the signal is sent by hand with the path exactly as given, so the
            // dialog's own handling of the choice plays no part. The dialog is then closed by
            // rejecting it, which sends no second choice.
            Q_EMIT dialog->fileSelected(path);
            dialog->reject();
        } else {
            dialog->selectFile(path);
            // done() is protected in QFileDialog but public in QDialog, hence the cast; being
            // virtual, it still runs the derived version. Calling it directly closes the panel as
            // accepted without passing through accept().
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        }
    }

private:
    // Takes a copy, fills in the backup service and returns it, so that the pane can be built in
    // the initialiser list.
    static SettingsServices withBackups(SettingsServices services, AutomaticBackupService& backups) {
        services.automaticBackups = &backups;
        return services;
    }
};

// Reads the titles from left to right, so a comparison checks the order of the tabs too.
QStringList tabTitles(const SettingsWindow& window) {
    const auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("settingsTabs"));
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabsWithAndWithoutTheStore() {
        Fixture f;
        SettingsWindow withStore(f.services());
        QCOMPARE(tabTitles(withStore), QStringList({"General", "Quick Entry", "Notifications",
                                                    "Desktop Board", "Cloud Sync", "Data"}));
        // The same fixture with a null store: the window has to open all the same and lose only
        // the Data tab.
        SettingsWindow withoutStore(f.services(false));
        QCOMPARE(tabTitles(withoutStore),
                 QStringList({"General", "Quick Entry", "Notifications", "Desktop Board", "Cloud Sync"}));
        // Without a store the shortcut controls are off and the board pickers offer only their fallbacks.
        QVERIFY(!withoutStore.findChild<QWidget*>(QStringLiteral("shortcutRecorder"))->isEnabled());
        auto* defaultBoard = withoutStore.findChild<QComboBox*>(QStringLiteral("defaultBoard"));
        // The single entry is the fallback; with no store there are no boards to list.
        QCOMPARE(defaultBoard->count(), 1);
        QVERIFY(!defaultBoard->isEnabled());
    }

    // The Data pane's flows see the real Quick Entry draft: while files are still being read into an
    // otherwise empty draft, a backup does not start (a restore would drop what is being attached).
    void backupsWaitWhileQuickEntryAttachesFiles() {
        // The promise keeps the attaching open for as long as the test needs. The first export is
        // refused in that time; once the reading ends with nothing attached, the same flow lets
        // the second one through.
        Fixture f;
        QTemporaryDir kept;
        // The draft is given a file in a temporary folder, so the test does not touch a draft the
        // user may have.
        QuickEntryWindow quickEntry(f.store, f.preferences, nullptr,
                                    kept.filePath(QStringLiteral("draft.json")));
        QPromise<Result<QList<EntryAttachment>>> reading;
        // The loader passed here ignores the URL and returns the promise's future, so the file
        // need not exist.
        quickEntry.state().attachFiles({QUrl::fromLocalFile(QStringLiteral("/tmp/slow.txt"))},
                                       [&reading](const QList<QUrl>&) { return reading.future(); });
        QVERIFY(quickEntry.state().isAttachingFiles());
        SettingsServices services = f.services();
        services.quickEntry = &quickEntry;
        // Built by the pane's own function, so the refusal depends on the real connection between
        // the flow and the Quick Entry window.
        DataBackupFlow flow(DataSettingsPane::backupServices(services));
        QSignalSpy panel(&flow, &DataBackupFlow::exportFileRequested);
        flow.exportBackup();
        QCOMPARE(panel.count(), 0);
        QCOMPARE(flow.status(),
                 QStringLiteral("Save or cancel your Quick Entry draft before using a backup."));
        reading.start();
        // An empty list is a success that attaches nothing. The draft is therefore still empty,
        // and only the end of the reading can be what lets the next export start.
        reading.addResult(Result<QList<EntryAttachment>>(QList<EntryAttachment>{}));
        reading.finish();
        QTRY_VERIFY(!quickEntry.state().isAttachingFiles());
        flow.exportBackup();
        QCOMPARE(panel.count(), 1);
    }

    // Once set, the status line keeps its sentence and symbol through every later action that sets none: a
    // backup folder accepted, an automatic backup written, a file panel or the replace confirmation
    // cancelled. The sentence is a restore's, or a refused folder's (a link that leads to a folder of the
    // system is refused with the system-folder sentence).
    void theStatusLineKeepsItsSentence_data() {
        // The later action is kept as an int, so the enum needs no registration as a meta type.
        QTest::addColumn<bool>("refusedFolder");
        QTest::addColumn<int>("later");
        const QList<std::pair<const char*, Later>> laters{
            {"a backup folder accepted", Later::folderAccepted},
            {"an automatic backup written", Later::automaticBackupWritten},
            {"the export panel cancelled", Later::exportPanelCancelled},
            {"the import panel cancelled", Later::importPanelCancelled},
            {"the replace confirmation cancelled", Later::confirmationCancelled}};
        // Both sentences are combined with each later action, which gives 2 × 5 = 10 rows.
        for (const bool refusedFolder : {false, true}) {
            for (const auto& [name, later] : laters) {
                QTest::addRow("%s, then %s", refusedFolder ? "a folder refused" : "a backup restored", name)
                    << refusedFolder << int(later);
            }
        }
    }
    void theStatusLineKeepsItsSentence() {
        QFETCH(bool, refusedFolder);
        QFETCH(int, later);
        Fixture f;
        DataPane data(f);
        DataSettingsPane& pane = data.pane;
        DataBackupFlow& flow = pane.flow();
        auto* symbol = pane.findChild<SymbolView*>(QStringLiteral("backupStatusSymbol"));
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(folder));
        const QString saved = dir.filePath(QStringLiteral("saved.varnikbackup"));
        // The export comes first in every row because its file is what the import cases read, both
        // for the restore and for the confirmation cancelled later.
        flow.exportBackup();
        data.answer("exportDialog", saved);
        QTRY_VERIFY(!flow.isBusy());
        // If the file is missing, the failure message is the sentence the pane itself shows.
        QVERIFY2(QFile::exists(saved), qPrintable(data.status->text()));

        QString sentence;
        QColor color;
        if (refusedFolder) {
            // The link lies in the temporary folder and its own path looks harmless; only
            // following it leads to /usr/share. A check of the path as typed would accept it.
            const QString link = dir.filePath(QStringLiteral("system"));
            QVERIFY(QFile::link(QStringLiteral("/usr/share"), link));
            data.chooseFolder(link);
            sentence = QStringLiteral("Backups cannot be saved in a system folder. Choose a folder in "
                                      "your home folder or on an external drive.");
            // Red goes with a failure, and the green below with a success. The symbol is compared
            // again at the end, so a kept sentence with the wrong colour also fails.
            color = QColor(0xff, 0x3b, 0x30);
        } else {
            data.importFile(saved);
            data.closeConfirmation(QStringLiteral("Replace Current Data"));
            sentence =
                QStringLiteral("Backup restored. A recovery copy of the previous data is kept locally.");
            color = QColor(0x34, 0xc7, 0x59);
        }
        // Waited for, as the outcome may reach the pane after the dialog has closed.
        QTRY_COMPARE(data.status->text(), sentence);
        QVERIFY(data.status->isVisibleTo(&pane));
        QCOMPARE(symbol->symbolColor(), color);

        // Each case is carried through to its end, so that the checks below see the pane at rest.
        switch (Later(later)) {
        case Later::folderAccepted:
            data.chooseFolder(folder);
            // Makes sure that the folder really was accepted; otherwise an unchanged sentence
            // would prove nothing.
            QCOMPARE(f.preferences.current().folder.has_value(), true);
            break;
        case Later::automaticBackupWritten:
            data.chooseFolder(folder);
            f.preferences.setAutomaticBackupEnabled(true);
            // Both conditions are needed: the success has been recorded and the service has
            // stopped working. Only then is the missing error message a final answer.
            QTRY_VERIFY(f.preferences.current().lastSuccess.has_value() && !data.backups.isRunning());
            QVERIFY(!data.backups.errorMessage());
            break;
        case Later::exportPanelCancelled:
            flow.exportBackup();
            // An empty path makes answer() reject the panel.
            data.answer("exportDialog", {});
            break;
        case Later::importPanelCancelled:
            flow.importBackup();
            data.answer("importDialog", {});
            break;
        case Later::confirmationCancelled:
            // Goes as far as the confirmation a second time, so the sentence has to outlast the
            // reading of a file as well as the cancelling.
            data.importFile(saved);
            data.closeConfirmation(QStringLiteral("Cancel"));
            break;
        }
        QVERIFY(!flow.isBusy());
        QVERIFY2(data.status->isVisibleTo(&pane), "the status line went");
        QCOMPARE(data.status->text(), sentence);
        QCOMPARE(symbol->symbolColor(), color);
    }

    // Opened again, the window is on the General tab and has re-read the login item. Hidden, it keeps the
    // size it was given; closed, it is a new settings window, at its own size however small it was left.
    void opensSizedOnTheGeneralTabAndReReadsTheLoginItem_data() {
        // 1 by 1 asks for less than the window allows, so the window ends up at its minimum size;
        // 700 by 500 is a size it can really take.
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QSize>("resized");
        QTest::newRow("hidden: the size it was given") << false << QSize(700, 500);
        QTest::newRow("closed at its minimum: a new window's size") << true << QSize(1, 1);
        QTest::newRow("closed larger: a new window's size") << true << QSize(700, 500);
    }

    // The window is moved to another pane and another size, then put away and shown again. Hiding
    // and closing differ only in the size that comes back; the General tab and the fresh reading
    // of the login item are expected either way.
    void opensSizedOnTheGeneralTabAndReReadsTheLoginItem() {
        QFETCH(bool, closed);
        QFETCH(QSize, resized);
        Fixture f;
        SettingsWindow window(f.services());
        window.show();
        QCOMPARE(window.size(), SettingsWindow::defaultSize);
        QCOMPARE(window.selectedPane(), SettingsTab::Pane::general);
        window.selectPane(SettingsTab::Pane::data);
        window.resize(resized);
        // Measured after the resize instead of taken from the row, since the minimum size can
        // change what was asked for.
        const QSize left = window.size();
        // Without this the size comparison after reopening could not tell a kept size from a reset
        // one.
        QVERIFY(left != SettingsWindow::defaultSize);
        if (closed)
            QVERIFY(window.close());
        else
            window.hide();
        // Taken after the first showing, so only reads caused by the second one count.
        const int reads = f.statusReads;
        f.status = LaunchAtLoginManager::LoginItemStatus::enabled;
        window.show();
        QCOMPARE(window.selectedPane(), SettingsTab::Pane::general);
        QCOMPARE(window.size(), closed ? SettingsWindow::defaultSize : left);
        // More than before, without an exact number: how often the window reads is left open as
        // long as it does so again.
        QVERIFY(f.statusReads > reads);
        QCOMPARE(f.loginItem.status(), LaunchAtLoginManager::LoginItemStatus::enabled);
        QVERIFY(window.minimumWidth() >= 480 && window.minimumHeight() >= 360);
    }

    // A whole path typed into a chooser opens as a chosen file does, also through a hidden folder (the
    // recovery backup lies under ~/.local/share), which the chooser's list leaves out.
    void aTypedPathOpensAsAChosenOne_data() {
        // The path is relative; fromHome decides whether it is placed under the home folder and
        // typed with "~/", or under a temporary folder and typed in full.
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("fromHome");
        const QString recovery = QStringLiteral(".local/share/Varnik/Recovery/BeforeRestore.varnikbackup");
        QTest::newRow("Import Backup…, the recovery backup in a hidden folder")
            << QStringLiteral("importDialog") << recovery << false << false;
        QTest::newRow("Import Backup…, the recovery backup from ~")
            << QStringLiteral("importDialog") << recovery << false << true;
        QTest::newRow("Import Backup…, a backup in a plain folder")
            << QStringLiteral("importDialog") << QStringLiteral("Backups/Varnik Backup.varnikbackup") << false
            << false;
        QTest::newRow("Choose Backup Folder…, a hidden folder")
            << QStringLiteral("backupFolderDialog") << QStringLiteral(".local/share/Varnik/Automatic") << true
            << false;
        QTest::newRow("Choose Backup Folder…, a folder from ~")
            << QStringLiteral("backupFolderDialog") << QStringLiteral("Backups/Automatic") << true << true;
    }

    // Creates the file or folder, types its path into the chooser and expects the chooser to
    // report the absolute path. For a row from home, "~/Backups/Automatic" is typed and homePath()
    // followed by "/Backups/Automatic" has to come back, so the tilde must have been resolved.
    void aTypedPathOpensAsAChosenOne() {
        QFETCH(QString, chooser);
        QFETCH(QString, path);
        QFETCH(bool, folder);
        QFETCH(bool, fromHome);
        QTemporaryDir temporary;
        QVERIFY(temporary.isValid());
        const QString base = fromHome ? test::homePath() : temporary.path();
        const QString whole = base + QLatin1Char('/') + path;
        const QString typed = fromHome ? QStringLiteral("~/") + path : whole;
        // For a folder row the whole path is created; for a file only the folders above it, and
        // the file follows below.
        QVERIFY(QDir().mkpath(folder ? whole : QFileInfo(whole).absolutePath()));
        if (!folder) {
            QFile file(whole);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The content does not matter here, as the test ends with the choice being reported.
            file.write("{}");
        }
        Fixture f;
        DataPane data(f);
        if (folder)
            data.pane.findChild<QPushButton*>(QStringLiteral("chooseBackupFolder"))->click();
        else
            data.pane.flow().importBackup();
        auto* dialog = data.pane.window()->findChild<QFileDialog*>(chooser);
        QVERIFY(dialog);
        QSignalSpy chosen(dialog, &QFileDialog::fileSelected);
        // The name Qt gives the text field in its own file dialog, so this works only with that
        // dialog and not with one drawn by the desktop.
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        QPushButton* accept = nullptr;
        // Found by its role, since the title of the button may differ between choosing a file and
        // choosing a folder.
        for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
            if (dialog->findChild<QDialogButtonBox*>()->buttonRole(button) == QDialogButtonBox::AcceptRole)
                accept = qobject_cast<QPushButton*>(button);
        }
        QVERIFY(accept);
        // Typed a key at a time into the focused field, which the chooser follows in its list as it goes.
        dialog->activateWindow();
        // A field cannot hold the keyboard focus in a window that is not active, so this comes
        // before the focus is set.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, typed);
        // The button follows the typed text and may lag behind the last key, so it is waited for;
        // clicking it while disabled would do nothing.
        QTRY_VERIFY2(accept->isEnabled(), qPrintable(accept->text() + QStringLiteral(" stays disabled")));
        accept->click();
        // Exactly one report: accepting must not announce the same path twice.
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(chosen.constFirst().constFirst().toString(), whole);
    }

    // The open Cloud Sync pane shows and hides its problem caption when only the reported error changes.
    void theCloudPaneFollowsTheErrorAlone_data() {
        // The rows name two ways for the error to come back while the status stays unavailable:
        // through a new reply from the account, or through an event that involves no query.
        QTest::addColumn<bool>("fromTheAccount");
        QTest::newRow("the account query fails again") << true;
        QTest::newRow("a mirroring event fails") << false;
    }
    // Rows whose title the settings draw after a symbol in the symbol's own colour.
    void rowTitlesCarryTheirSymbols_data() {
        // Each row names a pane, a title in it, and the symbol with its colour expected beside
        // that title.
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("color");
        QTest::newRow("notification status") << "notifications"
                                             << "Notifications"
                                             << "bell.fill" << QColor(0xaf, 0x52, 0xde);
        QTest::newRow("sync status") << "cloud"
                                     << "Sync Status"
                                     << "icloud.fill" << QColor(0x0a, 0x84, 0xff);
    }
    void rowTitlesCarryTheirSymbols() {
        QFETCH(QString, pane);
        QFETCH(QString, title);
        Fixture f;
        // Only the pane asked for is built, and it need not be shown: its labels and symbols exist
        // from construction.
        std::unique_ptr<QWidget> shown;
        if (pane == QLatin1String("notifications"))
            shown = std::make_unique<NotificationSettingsPane>(f.services());
        else
            shown = std::make_unique<CloudSettingsPane>(f.cloud);
        QLabel* label = nullptr;
        for (QLabel* candidate : shown->findChildren<QLabel*>()) {
            if (candidate->text() == title)
                label = candidate;
        }
        QVERIFY(label);
        // The symbol stands in the title beside the text, not elsewhere in the pane.
        QVERIFY(label->parentWidget() != shown.get());
        // Searched under the label's own parent, so a symbol of another row cannot be taken for
        // this one.
        const auto* symbol = label->parentWidget()->findChild<SymbolView*>();
        QVERIFY(symbol);
        QTEST(symbol->symbolName(), "symbol");
        QTEST(symbol->symbolColor(), "color");
    }

    // The buttons whose titles are drawn in the accent colour, in either palette and after a switch between
    // them: the title's pixels are blue, where a plain title is grey, black or white.
    void accentTitles_data() {
        // Three buttons in two appearances, 6 rows in all. The names in the first column are
        // object names, not titles.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            const char* suffix = dark ? ", dark" : ", light";
            QTest::addRow("Reset Window Position%s", suffix) << "resetDesktopPosition" << dark;
            QTest::addRow("Export Backup%s", suffix) << "exportBackup" << dark;
            QTest::addRow("Import Backup%s", suffix) << "importBackup" << dark;
        }
    }
    // The window is built in the opposite appearance and then switched, so a colour fixed at
    // construction would show up here as the wrong one. Counting pixels checks what is really
    // drawn, not just what the palette says.
    void accentTitles() {
        QFETCH(QString, button);
        QFETCH(bool, dark);
        test::useAppearance(!dark);
        // Runs on an early return as well, so a failed check does not leave the dark appearance
        // behind.
        const auto restore = qScopeGuard([] { test::useAppearance(false); });
        Fixture f;
        SettingsWindow window(f.services());
        auto* shown = window.findChild<QPushButton*>(button);
        QVERIFY(shown);
        test::useAppearance(dark);
        // Lets events posted by the switch reach the button before its picture is taken.
        QCoreApplication::processEvents();
        const QImage drawn = shown->grab().toImage();
        int blue = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                // A grey, black or white pixel has equal blue and red, a difference of 0. A blue
                // such as (10, 132, 255) gives 245 and counts. The margin of 80 leaves out faint
                // tints at the edges of the letters.
                blue += pixel.blue() - pixel.red() > 80 ? 1 : 0;
            }
        }
        QVERIFY2(blue >= 20, qPrintable(QStringLiteral("%1 blue pixels in the title").arg(blue)));
    }

    // The status is unavailable after each of the replies and only the error comes and goes. A
    // pane that listened for changes of status alone would leave its caption in the old state.
    void theCloudPaneFollowsTheErrorAlone() {
        QFETCH(bool, fromTheAccount);
        // Holds the reply of the latest query, so the test decides when and what the account
        // answers. It stands before the service, whose lambda refers to it.
        std::function<void(std::optional<qint64>, std::optional<Error>)> answer;
        CloudSyncStatusService cloud(std::nullopt, true,
                                     [&answer](auto reply) { answer = std::move(reply); });
        CloudSettingsPane pane(cloud);
        pane.show();
        const auto* caption = pane.findChild<SettingsCaptionView*>();
        QVERIFY(caption);
        // Has to be set up before the message arrives. It also demands the warning: Qt Test fails
        // the test if an ignored message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unavailable; code")));
        cloud.refresh();
        answer(std::nullopt, Error(PersistenceError::busy)); // unavailable, with an account error
        QVERIFY(caption->isVisible());
        // A new query replaces the stored reply, so each answer must follow its own refresh().
        cloud.refresh();
        answer(4, std::nullopt); // still unavailable, the error is gone
        QCOMPARE(cloud.status(), CloudSyncStatusService::Status::unavailable);
        QVERIFY(!caption->isVisible());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unavailable; code")));
        if (fromTheAccount) {
            cloud.refresh();
            answer(std::nullopt, Error(PersistenceError::busy));
        } else {
            // No query is involved: the event reports the error by itself, and running the event
            // loop lets a queued update reach the pane.
            cloud.cloudEvent(true, 12);
            QCoreApplication::processEvents();
        }
        QCOMPARE(cloud.status(), CloudSyncStatusService::Status::unavailable);
        QVERIFY(caption->isVisible());
    }

    // Checks both directions: a click on a button changes the pane, and selectPane() moves the
    // checked button. Then, at the smallest window size, no button may be squeezed or cut off.
    void paneButtonsSwitchThePanes() {
        Fixture f;
        // A large desktop font: the buttons then need more than the window's own minimum width.
        const QFont font = QGuiApplication::font();
        QFont large = font;
        // Scaled from the current font, so the test grows with the machine's setting: 10 points
        // become 16.
        large.setPointSizeF(font.pointSizeF() * 1.6);
        QGuiApplication::setFont(large);
        const auto restore = qScopeGuard([&] { QGuiApplication::setFont(font); });
        // Built after the font is set, so its minimum size has to take the larger buttons into
        // account.
        SettingsWindow window(f.services());
        window.show();
        // Buttons are named by a fixed prefix followed by the pane's name; the loop further down
        // finds them all by the same prefix.
        const auto button = [&](const char* pane) {
            return window.findChild<QToolButton*>(QStringLiteral("settingsTab-") + QLatin1String(pane));
        };
        QTest::mouseClick(button("data"), Qt::LeftButton);
        QCOMPARE(window.selectedPane(), SettingsTab::Pane::data);
        QVERIFY(button("data")->isChecked() && !button("general")->isChecked());
        window.selectPane(SettingsTab::Pane::quickEntry);
        QVERIFY(button("quickEntry")->isChecked() && !button("data")->isChecked());
        // At the window's narrowest every button is whole.
        window.resize(window.minimumSize());
        // Gives the layout a turn of the event loop to place the buttons before they are measured.
        QTest::qWait(0);
        for (const QToolButton* each :
             window.findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^settingsTab-")))) {
            // A width equal to the hint means that the title is neither squeezed nor stretched.
            QCOMPARE(each->width(), each->sizeHint().width());
            // right() is the last column that belongs to the button: one that starts at 0 and is
            // 100 wide gives 99. Being smaller than the window's width therefore means that it
            // ends inside.
            QVERIFY(each->geometry().left() >= 0 && each->geometry().right() < window.width());
        }
    }

    // The default reminder time is typed as a person writes a time, with the keys a keyboard sends (Shift
    // alone before ":"): after a click or Home the digits fill the hours, then the minutes; a whole time
    // typed over the selected field replaces it.
    void typedDefaultReminderTime_data() {
        // A step is either one of the two commands "Home" and "select all" or text to be typed.
        // The result is in minutes after midnight, so 18:30 is 18 × 60 + 30 = 1110.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("expected");
        // The two locales write the time differently, and the same keys must give the same result
        // in both: 18:30 has to be understood even where times are normally shown with AM and PM.
        for (const char* locale : {"en_GB", "en_US"}) {
            // The return type is written out because a plain lambda would drop the reference, and
            // the caller has to stream its values into the row itself.
            const auto row = [locale](const char* name) -> QTestData& {
                return QTest::newRow(
                    qPrintable(QLatin1String(locale) + QStringLiteral(": ") + QLatin1String(name)));
            };
            row("Home, the hours") << locale << QStringList{"Home", "7"} << 7 * 60;
            // No separator is typed: the first two digits fill the hours, and 45 has to land in
            // the minutes.
            row("Home, hours and minutes") << locale << QStringList{"Home", "0745"} << 7 * 60 + 45;
            row("all selected, a whole time") << locale << QStringList{"select all", "18:30"} << 18 * 60 + 30;
            row("all selected, a colon") << locale << QStringList{"select all", "07:45"} << 7 * 60 + 45;
            row("all selected, a dot") << locale << QStringList{"select all", "7.45"} << 7 * 60 + 45;
        }
    }
    void typedDefaultReminderTime() {
        QFETCH(QString, locale);
        QFETCH(QStringList, steps);
        QFETCH(int, expected);
        // A default-constructed QLocale is the current default, so this remembers what the guard
        // puts back.
        const QLocale previous;
        // Set before the window exists, as widgets take their locale when they are created.
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        Fixture f;
        SettingsWindow window(f.services());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.selectPane(SettingsTab::Pane::notifications);
        auto* field = window.findChild<QTimeEdit*>(QStringLiteral("defaultReminderTime"));
        QVERIFY(field && field->isVisible());
        // The starting value of 540 minutes differs from the result of each row, so a field that
        // ignored the keys could not pass.
        QCOMPARE(field->time(), QTime(9, 0));
        // Clicked in the inner text field, as a mouse would hit it. The click gives it the focus
        // but may leave the cursor in any section, which is why the steps begin with Home or a
        // selection.
        QTest::mouseClick(field->findChild<QLineEdit*>(), Qt::LeftButton);
        for (const QString& step : steps) {
            if (step == QLatin1String("Home"))
                QTest::keyClick(field, Qt::Key_Home);
            else if (step == QLatin1String("select all"))
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            else
                test::typeAsKeyboard(field, step);
        }
        // Neither Enter nor a change of focus comes before this check: the typed time has to be
        // stored as soon as it is complete.
        QCOMPARE(f.preferences.defaultReminderMinutes(), expected);
        // What the field shows is what is stored.
        QCOMPARE(field->time(), QTime(expected / 60, expected % 60));
    }

    // Both preferences start on Work. Archiving that board must take it out of the picker and move
    // both preferences to the Inbox, so that new entries do not go to a board the user has put
    // away.
    void archivingABoardMakesItsPreferencesFallBack() {
        Fixture f;
        f.preferences.setDefaultBoardID(f.work->id());
        f.preferences.setQuickEntryFixedBoardID(f.work->id());
        SettingsWindow window(f.services());
        auto* destination = window.findChild<QComboBox*>(QStringLiteral("destinationBoard"));
        QCOMPARE(destination->count(), 3); // Last Used Board, Inbox, Work
        QCOMPARE(destination->currentText(), QStringLiteral("Work"));

        ModelContext& context = f.container->mainContext();
        QVERIFY(BoardService{context}.setArchived(true, *f.work, now()));
        // The window learns of the change in its own time, so the shorter list is waited for
        // first. The preferences are read after that, when the fallback has been applied.
        QTRY_COMPARE(destination->count(), 2);
        // Both now name the Inbox, the fallback board.
        QVERIFY(f.preferences.quickEntryFixedBoardID() &&
                f.preferences.quickEntryFixedBoardID() != f.work->id());
        // The Inbox's identifier is not at hand here. Both preferences agreeing on a board other
        // than Work, together with the title shown in the picker, identifies it.
        QCOMPARE(f.preferences.defaultBoardID(), f.preferences.quickEntryFixedBoardID());
        QCOMPARE(destination->currentText(), QStringLiteral("Inbox"));
    }
};

VARNIK_WIDGET_TEST_MAIN(SettingsWindowTest)
#include "tst_settings_window.moc"
