#include "App/AppCommands.h"
#include "App/AppLaunchOptions.h"
#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/ContentView.h"
#include "App/MainWindow.h"
#include "App/MainWindowContent.h"
#include "App/MenuBarController.h"
#include "App/VarnikApp.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Fakes/FakeNotificationCenter.h"
#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardPane.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/QuickEntry/QuickEntryKeptDraft.h"
#include "Features/QuickEntry/QuickEntryPanel.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "RichText/AttributedString.h"
#include "Services/BoardService.h"
#include "Services/CloudSyncStatusService.h"
#include "Services/Reminders/ScheduleClock.h"
#include "Services/SearchCorpusCache.h"
#include "Shared/AttachmentError.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

using namespace varnik;

namespace {

QWidget* settingsWindow() {
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (shown->objectName() == QStringLiteral("settings"))
            return shown;
    }
    return nullptr;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList enabledTrayItems(MenuBarController& menuBar) {
    menuBar.menuNeedsUpdate();
    QStringList enabled;
    for (QAction* item : menuBar.menu().actions()) {
        if (!item->isSeparator() && item->isEnabled())
            enabled.append(item->text());
    }
    return enabled;
}

VarnikApp::Options options(const QString& storePath, FakeNotificationCenter& center,
                           std::shared_ptr<WindowFrameStore> frames = WindowFrameStore::inMemory()) {
    return test::launchOptions(storePath, center, std::move(frames));
}

// The application launched on a store of its own in the test home's `folder`, its main window shown and
// active.
struct LaunchedApp {
    FakeNotificationCenter center;
    std::shared_ptr<WindowFrameStore> frames;
    VarnikApp app;
    MainWindow* window = nullptr;

    // With the window frames an earlier run kept in `keptFrames`, when given.
    explicit LaunchedApp(const QString& folder, std::shared_ptr<WindowFrameStore> keptFrames = nullptr)
        : frames(keptFrames ? std::move(keptFrames) : WindowFrameStore::inMemory())
        , app(options(prepared(folder), center, frames)) {
        app.finishLaunching();
        window = app.mainWindow();
        if (window) {
            window->show();
            if (!QTest::qWaitForWindowActive(window))
                qWarning("the main window did not become active");
        }
    }
    static QString prepared(const QString& folder) {
        QDir().mkpath(test::homePath(folder));
        return test::homePath(folder + QStringLiteral("/Primary.store"));
    }
};

// Notes whether Ctrl+F reached the object it watches.
struct KeySpy : QObject {
    bool sawCtrlF = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            sawCtrlF = sawCtrlF || (key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier);
        }
        return false;
    }
};

} // namespace

Q_DECLARE_METATYPE(varnik::EntryType)

class AppStartupTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuBarItemsFollowTheInstalledActions() {
        MenuBarController menuBar;
        QCOMPARE(enabledTrayItems(menuBar), QStringList());
        int quits = 0;
        menuBar.setActions({{MenuBarController::Action::quit, [&] { ++quits; }}});
        QCOMPARE(enabledTrayItems(menuBar), QStringList{"Quit Varnik"});
        menuBar.performAction(5);
        menuBar.performAction(1); // no action installed
        menuBar.performAction(42);
        QCOMPARE(quits, 1);
        menuBar.setVisible(true);
        QSystemTrayIcon* item = menuBar.statusItem();
        menuBar.setVisible(true);
        QCOMPARE(menuBar.statusItem(), item);
        QCOMPARE(item->toolTip(), QStringLiteral("Varnik"));
        menuBar.setVisible(false);
        QVERIFY(!menuBar.isVisible());
    }

    // A store that cannot be opened: the application runs, says so, and leaves the file exactly as it was.
    void aStoreThatCannotOpenShowsDataUnavailable() {
        const QString path = test::homePath(QStringLiteral("broken/Primary.store"));
        QDir().mkpath(test::homePath(QStringLiteral("broken")));
        QByteArray garbage(8192, '\x5a');
        garbage.prepend("not a store at all ");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        FakeNotificationCenter center;
        VarnikApp app(options(path, center));
        QVERIFY(!app.hasStore());
        QVERIFY(!app.remoteStore());
        QVERIFY(!app.automaticBackups());
        QVERIFY(!app.quickEntry());
        QCOMPARE(app.cloudSync().status(), CloudSyncStatusService::Status::notConfigured);
        QVERIFY(center.delegate()); // the notification handler is installed all the same
        app.finishLaunching();

        MainWindow* window = app.mainWindow();
        QVERIFY(window);
        QVERIFY(!window->content());
        auto* unavailable = window->findChild<QWidget*>(QStringLiteral("dataUnavailable"));
        QVERIFY(unavailable);
        QCOMPARE(unavailable->findChild<QLabel*>(QStringLiteral("contentUnavailableTitle"))->text(),
                 QStringLiteral("Data unavailable"));
        QVERIFY(unavailable->findChild<QLabel*>(QStringLiteral("contentUnavailableDescription"))
                    ->text()
                    .startsWith(QStringLiteral("Varnik could not open its data. Your existing notes have not "
                                               "been deleted.")));
        QVERIFY(!window->command(QStringLiteral("quickEntry"))->isEnabled());
        QVERIFY(!window->command(QStringLiteral("newTodo"))->isEnabled());
        QVERIFY(!window->command(QStringLiteral("find"))->isEnabled());
        QVERIFY(window->command(QStringLiteral("about"))->isEnabled());
        QCOMPARE(enabledTrayItems(app.menuBar()), QStringList({"Open Main App", "Settings…", "Quit Varnik"}));

        // Links need the data: they are ignored, and nothing is written.
        app.handle(LaunchArguments::parse({QStringLiteral("varnik://board/inbox")}));
        QCOMPARE(contents(path), garbage);
        QCOMPARE(QDir(test::homePath(QStringLiteral("broken"))).entryList(QDir::Files),
                 QStringList{"Primary.store"});
    }

    void firstStartCreatesTheInboxAndShowsIt() {
        const QString path = test::homePath(QStringLiteral("fresh/Primary.store"));
        QDir().mkpath(test::homePath(QStringLiteral("fresh")));
        FakeNotificationCenter center;
        VarnikApp app(options(path, center));
        QVERIFY(app.hasStore());
        QVERIFY(app.remoteStore());
        QVERIFY(app.automaticBackups());
        const auto inbox = BoardService{app.store().context()}.inboxBoard();
        QVERIFY(inbox.ok() && *inbox);
        const QUuid inboxID = (*inbox)->id();
        QCOMPARE(app.preferences().defaultBoardID(), std::optional(inboxID));
        app.finishLaunching();

        MainWindow* window = app.mainWindow();
        QVERIFY(window && window->content());
        // The default size on a first start, no larger than the screen (the test screen is 800 x 600).
        QCOMPARE(window->size(),
                 MainWindow::defaultSize.boundedTo(window->screen()->availableGeometry().size()));
        ContentView& content = window->content()->contentView();
        QCOMPARE(content.state().selection(), std::optional(SidebarSelection::board(inboxID)));
        QVERIFY(content.boardPane());
        QCOMPARE(enabledTrayItems(app.menuBar()),
                 QStringList({"Quick Entry", "Open Inbox", "Show Desktop Board", "Open Main App", "Settings…",
                              "Quit Varnik"}));
        QVERIFY(app.quickEntry());

        // A clicked reminder without an entry only brings the main window forward and clears the request.
        app.notificationOpened(std::nullopt);
        QVERIFY(!app.windows().hasNotificationOpenRequest());

        // A replaced interface context is announced and keeps the selection.
        QSignalSpy replaced(&app.windows(), &WindowNavigator::dataReplaced);
        app.refreshed(app.store().context());
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(content.state().selection(), std::optional(SidebarSelection::board(inboxID)));
    }

    // Being told to end (logout, shutdown, Ctrl+C, a closed terminal) runs the quit steps in the event loop:
    // the Quick Entry draft is saved before the application ends.
    void terminationSignalsRunTheQuitSteps_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void terminationSignalsRunTheQuitSteps() {
        QFETCH(int, signal);
        const QString path = test::homePath(QStringLiteral("signals/Primary.store"));
        QDir().mkpath(test::homePath(QStringLiteral("signals")));
        FakeNotificationCenter center;
        VarnikApp app(options(path, center));
        app.finishLaunching();
        int terminated = 0;
        app.delegate().terminate = [&] { ++terminated; };
        auto* quickEntry = dynamic_cast<QuickEntryWindow*>(app.quickEntry());
        QVERIFY(quickEntry);
        const QString text = QStringLiteral("Sent before %1").arg(signal);
        quickEntry->state().setContent(text);
        QCOMPARE(::raise(signal), 0);
        QTRY_COMPARE(terminated, 1);
        QVERIFY(quickEntry->state().content().isEmpty());
        auto entries = app.store().context().fetch(EntryFetch{});
        QVERIFY(entries.ok());
        QVERIFY(std::any_of(entries->begin(), entries->end(),
                            [&text](const Entry* entry) { return entry->content() == text; }));
    }

    // The session manager's request to save before logout keeps the draft as quitting would.
    void theSessionEndKeepsWhatQuittingWould() {
        const QString path = test::homePath(QStringLiteral("session/Primary.store"));
        QDir().mkpath(test::homePath(QStringLiteral("session")));
        FakeNotificationCenter center;
        VarnikApp app(options(path, center));
        app.finishLaunching();
        auto* quickEntry = dynamic_cast<QuickEntryWindow*>(app.quickEntry());
        QVERIFY(quickEntry);
        quickEntry->state().setContent(QStringLiteral("Before logout"));
        QVERIFY(app.delegate().saveForSessionEnd());
        QVERIFY(quickEntry->state().content().isEmpty());
        auto entries = app.store().context().fetch(EntryFetch{});
        QVERIFY(std::any_of(entries->begin(), entries->end(), [](const Entry* entry) {
            return entry->content() == QStringLiteral("Before logout");
        }));
    }

    // A draft that cannot be saved (two todo lines with a file): a quit the person asks for (Ctrl+Q, the
    // tray's Quit) is refused, the panel comes forward with the draft and its error, and nothing is kept
    // behind their back; an ending session (SIGTERM) cannot be refused and keeps the draft for the next
    // start.
    void aDraftThatCannotBeSavedRefusesTheQuitThePersonAsksFor_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("quits");
        QTest::newRow("Ctrl+Q") << "quit command" << false;
        QTest::newRow("the tray's Quit") << "tray" << false;
        QTest::newRow("SIGTERM") << "signal" << true;
    }
    void aDraftThatCannotBeSavedRefusesTheQuitThePersonAsksFor() {
        QFETCH(QString, how);
        QFETCH(bool, quits);
        const QString folder = QStringLiteral("refused-quit-") + QTest::currentDataTag();
        const QString draftPath = QuickEntryKeptDraft::defaultPath();
        QuickEntryKeptDraft::discard(draftPath);
        LaunchedApp launched(folder);
        VarnikApp& app = launched.app;
        int terminated = 0;
        app.delegate().terminate = [&] { ++terminated; };
        auto* quickEntry = dynamic_cast<QuickEntryWindow*>(app.quickEntry());
        QVERIFY(quickEntry);
        const QString text = QStringLiteral("Buy milk\nCall the bank");
        quickEntry->state().setContent(text);
        quickEntry->state().setAttachments(
            {EntryAttachment{QUuid::createUuid(), QStringLiteral("list.txt"), QByteArray("milk")}});
        QVERIFY(quickEntry->state().hasAttachmentConflict());

        if (how == QStringLiteral("quit command"))
            app.commands().command(QStringLiteral("quit"))->trigger();
        else if (how == QStringLiteral("tray"))
            app.menuBar().performAction(int(MenuBarController::Action::quit));
        else
            QCOMPARE(::raise(SIGTERM), 0);

        if (quits) {
            QTRY_COMPARE(terminated, 1);
            QVERIFY(QFile::exists(draftPath));
            QuickEntryKeptDraft::discard(draftPath);
            return;
        }
        QTRY_VERIFY(quickEntry->panel() && quickEntry->panel()->isVisible());
        QCOMPARE(terminated, 0);
        QCOMPARE(quickEntry->state().content(), text);
        QCOMPARE(quickEntry->state().attachments().size(), 1);
        QCOMPARE(quickEntry->state().errorMessage(),
                 std::optional(Error(AttachmentError::multipleTodos).errorDescription()));
        QVERIFY(!QFile::exists(draftPath));
        const auto entries = app.store().context().fetch(EntryFetch{});
        QVERIFY(std::none_of(entries->begin(), entries->end(), [](const Entry* entry) {
            return entry->content() == QStringLiteral("Buy milk");
        }));
    }

    // A save that already waits for another process's lock when the session ends gives way at once, so the
    // ending does not first sit out the wait: the Quick Entry draft is kept for the next start and the
    // application ends.
    void aSaveWaitingOnTheLockGivesWayToTheSessionEnd() {
        const QString draftPath = QuickEntryKeptDraft::defaultPath();
        QuickEntryKeptDraft::discard(draftPath);
        LaunchedApp launched(QStringLiteral("lock-at-session-end"));
        VarnikApp& app = launched.app;
        int terminated = 0;
        app.delegate().terminate = [&] { ++terminated; };
        auto* quickEntry = dynamic_cast<QuickEntryWindow*>(app.quickEntry());
        QVERIFY(quickEntry);
        auto holder = Database::open(app.modelContainer()->database().path(), Database::Mode::readWrite);
        QVERIFY(holder.ok());
        QVERIFY((*holder)->exec("BEGIN EXCLUSIVE").ok());
        // Far longer than the test may take: only the ending can cut it short.
        constexpr int lockWaitMilliseconds = 60000;
        app.modelContainer()->database().setLockWait(lockWaitMilliseconds);
        const QString text = QStringLiteral("Typed while another process writes");
        quickEntry->state().setContent(text);
        // The session ends while the save waits on the main thread.
        std::thread session([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(::getpid(), SIGTERM);
        });
        QElapsedTimer waited;
        waited.start();
        const bool saved = quickEntry->state().save();
        const qint64 elapsed = waited.elapsed();
        session.join();
        QVERIFY(!saved);
        QVERIFY2(elapsed < lockWaitMilliseconds / 2,
                 qPrintable(QStringLiteral("the save waited %1 ms after the session ended").arg(elapsed)));
        QTRY_COMPARE(terminated, 1);
        QVERIFY((*holder)->exec("ROLLBACK").ok());
        QVERIFY(contents(draftPath).contains(text.toUtf8()));
        QuickEntryKeptDraft::discard(draftPath);
    }

    // What the first frame does not need waits for the main window's first frame, and then happens: reading
    // the store for the next change of due states, the tray item, the Desktop Board that opens with the
    // application (behind the main window), the copy of the entries that searches scan.
    void startUpWorkWaitsForTheFirstFrame() {
        const QString path = test::homePath(QStringLiteral("clock/Primary.store"));
        QDir().mkpath(test::homePath(QStringLiteral("clock")));
        FakeNotificationCenter center;
        VarnikApp::Options launch = options(path, center);
        launch.preferences->setDesktopBoardShowOnLaunch(true);
        VarnikApp app(std::move(launch));
        ModelContext& context = app.store().context();
        const auto inbox = BoardService{context}.inboxBoard();
        QVERIFY(inbox.ok() && *inbox);
        // Due in half a minute: before the next midnight but in the last half minute of a day.
        const Timestamp due = std::floor(now()) + 30;
        auto todo = std::make_unique<Entry>(QUuid::createUuid());
        todo->setTypeRawValue(QStringLiteral("todo"));
        todo->setContent(QStringLiteral("Call back"));
        todo->setDueDate(due);
        todo->setBoard(*inbox);
        context.insert(std::move(todo));
        QVERIFY(context.save().ok());

        QSignalSpy searchCopy(&SearchCorpusCache::of(context), &SearchCorpusCache::copyReady);
        app.finishLaunching();
        ScheduleClock* clock = ScheduleClock::shared();
        QVERIFY(clock);
        QVERIFY2(!clock->armedTarget(), "nothing read before the first frame");
        QVERIFY(!app.menuBar().isVisible());
        QVERIFY(!app.windows().desktopWindow());
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));
        QTRY_COMPARE(clock->armedTarget().value_or(0),
                     std::min(due, ScheduleClock::nextMidnight(now(), QTimeZone::systemTimeZone())));
        QVERIFY(app.menuBar().isVisible());
        QWidget* desktop = app.windows().desktopWindow();
        QVERIFY(desktop && desktop->isVisible());
        QTRY_VERIFY(app.mainWindow()->isActiveWindow());
        QTRY_COMPARE(searchCopy.count(), 1);
    }

    void findReachesTheFocusedEditableText_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("reachesTheText");
        QTest::newRow("editable text") << false << true;
        QTest::newRow("read-only text") << true << false;
    }
    void findReachesTheFocusedEditableText() {
        QFETCH(bool, readOnly);
        QFETCH(bool, reachesTheText);
        LaunchedApp launched(QStringLiteral("find"));
        MainWindow* window = launched.window;
        QVERIFY(window && window->content() && window->isActiveWindow());

        // An editor's own find answers Ctrl+F; the menu's Find must hand the key on instead of taking it.
        auto* text = new QTextEdit(window->content());
        text->setReadOnly(readOnly);
        text->show();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        KeySpy spy;
        text->installEventFilter(&spy);
        QAction* find = window->command(QStringLiteral("find"));
        QVERIFY(find->isEnabled());
        find->trigger();
        QCOMPARE(spy.sawCtrlF, reachesTheText);
    }

    // A new entry asked for where no board is shown opens the default board with the entry started and taking
    // the keys: what is typed then, with Return, is stored there.
    void newEntryFromAPaneWithoutABoard_data() {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("command");
        QTest::addColumn<EntryType>("type");
        QTest::newRow("Upcoming, New Todo")
            << QStringLiteral("upcoming") << QStringLiteral("newTodo") << EntryType::todo;
        QTest::newRow("Completed, New Text")
            << QStringLiteral("completed") << QStringLiteral("newText") << EntryType::text;
        QTest::newRow("search, New Todo")
            << QStringLiteral("search") << QStringLiteral("newTodo") << EntryType::todo;
        QTest::newRow("archived boards, New Text")
            << QStringLiteral("archived") << QStringLiteral("newText") << EntryType::text;
    }
    void newEntryFromAPaneWithoutABoard() {
        QFETCH(QString, pane);
        QFETCH(QString, command);
        QFETCH(EntryType, type);
        LaunchedApp launched(QStringLiteral("new-") + pane);
        MainWindow* window = launched.window;
        QVERIFY(window && window->content() && window->isActiveWindow());
        ContentView& content = window->content()->contentView();
        AppWindowCoordinator& windows = launched.app.windows();
        if (pane == QLatin1String("upcoming"))
            windows.openUpcoming();
        else if (pane == QLatin1String("completed"))
            windows.openCompleted();
        else if (pane == QLatin1String("search"))
            windows.showSearch();
        else
            windows.openArchived();
        QTRY_VERIFY(!content.boardPane());

        window->command(command)->trigger();
        QTRY_VERIFY(content.boardPane());
        QTRY_VERIFY(content.boardPane()->content().controller().state().isComposing());
        const auto editor = [&content]() -> RichTextEditor* {
            QWidget* composer = content.boardPane() ? content.boardPane()->content().composer() : nullptr;
            return composer ? composer->findChild<RichTextEditor*>() : nullptr;
        };
        QTRY_VERIFY(editor());
        QTRY_VERIFY(editor()->textView().hasFocus());
        const QString text = QStringLiteral("from ") + pane;
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        const auto inbox = BoardService{launched.app.store().context()}.inboxBoard();
        QVERIFY(inbox.ok() && *inbox);
        const auto stored = [&] {
            auto entries = launched.app.store().context().fetch(EntryFetch{});
            return entries.ok() && std::any_of(entries->begin(), entries->end(), [&](const Entry* entry) {
                       return entry->content() == text && entry->type() == type && entry->board() == *inbox;
                   });
        };
        QTRY_VERIFY(stored());
    }

    // Ctrl+W (File > Close Window) closes, and Ctrl+M (Window > Minimize) minimises, the window it is pressed
    // in, whichever window of the application that is. The Quick Entry panel only hides with Escape or
    // Cancel: there both keep the panel and its draft.
    void windowKeysActOnTheWindowTheyArePressedIn_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("acts");
        for (const auto& [key, name] :
             {std::pair{int(Qt::Key_W), "Ctrl+W"}, std::pair{int(Qt::Key_M), "Ctrl+M"}}) {
            QTest::addRow("%s in Settings", name) << "settings" << key << true;
            QTest::addRow("%s in the Desktop Board", name) << "desktop" << key << true;
            QTest::addRow("%s in the main window", name) << "main" << key << true;
            QTest::addRow("%s in Quick Entry", name) << "quick entry" << key << false;
        }
    }
    void windowKeysActOnTheWindowTheyArePressedIn() {
        QFETCH(QString, window);
        QFETCH(int, key);
        QFETCH(bool, acts);
        LaunchedApp launched(QStringLiteral("window-keys-") +
                             QString(QTest::currentDataTag()).replace(' ', '-'));
        VarnikApp& app = launched.app;
        auto* quickEntry = dynamic_cast<QuickEntryWindow*>(app.quickEntry());
        QVERIFY(quickEntry);
        QPointer<QWidget> target;
        if (window == QStringLiteral("settings")) {
            app.openSettings();
            target = settingsWindow();
        } else if (window == QStringLiteral("desktop")) {
            app.openWindow(AppWindowKind::desktop);
            target = app.windows().desktopWindow();
        } else if (window == QStringLiteral("main")) {
            target = launched.window;
        } else {
            quickEntry->show();
            quickEntry->state().setContent(QStringLiteral("Kept"));
            target = quickEntry->panel();
        }
        QVERIFY(target);
        QVERIFY(QTest::qWaitForWindowActive(target));
        QWidget* keys = target->focusWidget() ? target->focusWidget() : target.data();
        QTest::keyClick(keys, Qt::Key(key), Qt::ControlModifier);
        if (!acts) {
            QVERIFY(target->isVisible() && !target->isMinimized());
            QCOMPARE(quickEntry->state().content(), QStringLiteral("Kept"));
            return;
        }
        if (key == Qt::Key_W)
            QTRY_VERIFY(!target || !target->isVisible());
        else
            QTRY_VERIFY(target->isMinimized());
    }

    // A window asked for while the Quick Entry panel shows, by any path (Ctrl+, , the tray's "Settings…",
    // "Open Main App" and "Show Desktop Board", a varnik:// link), comes in front of it with the keyboard,
    // whether it was open already or not; the panel steps down from the always-on-top layer. The panel has
    // just taken the keyboard and nothing was typed into it, as when the person goes straight to the tray.
    void aWindowAskedForWhileQuickEntryShowsComesInFront_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("open");
        for (const bool open : {true, false}) {
            const char* state = open ? "open already" : "not open yet";
            QTest::addRow("Ctrl+, , Settings %s", state) << "Ctrl+," << open;
            QTest::addRow("the tray's Settings, %s", state) << "tray settings" << open;
            QTest::addRow("Open Main App, %s", state) << "tray main" << open;
            QTest::addRow("Show Desktop Board, %s", state) << "tray desktop" << open;
            QTest::addRow("a link, the main window %s", state) << "link" << open;
        }
    }
    void aWindowAskedForWhileQuickEntryShowsComesInFront() {
        QFETCH(QString, path);
        QFETCH(bool, open);
        LaunchedApp launched(QStringLiteral("asked-for-") +
                             QString(QTest::currentDataTag())
                                 .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-")));
        VarnikApp& app = launched.app;
        auto* quickEntry = dynamic_cast<QuickEntryWindow*>(app.quickEntry());
        QVERIFY(quickEntry);
        const bool settings = path == QStringLiteral("Ctrl+,") || path == QStringLiteral("tray settings");
        const bool desktop = path == QStringLiteral("tray desktop");
        const auto asked = [&]() -> QWidget* {
            if (settings)
                return settingsWindow();
            if (desktop)
                return app.windows().desktopWindow();
            return app.mainWindow();
        };
        if (open) {
            if (settings)
                app.openSettings();
            else if (desktop)
                app.openWindow(AppWindowKind::desktop);
            QVERIFY(asked() && QTest::qWaitForWindowActive(asked()));
        } else if (!settings && !desktop) {
            launched.window->close();
            QTRY_VERIFY(!app.mainWindow() || !app.mainWindow()->isVisible());
        }
        quickEntry->show();
        QuickEntryPanel* panel = quickEntry->panel();
        QVERIFY(QTest::qWaitForWindowActive(panel));
        const auto onTop = [panel] {
            return panel->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        };
        QVERIFY(onTop());

        if (path == QStringLiteral("Ctrl+,"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Comma, Qt::ControlModifier);
        else if (path == QStringLiteral("tray settings"))
            app.menuBar().performAction(int(MenuBarController::Action::settings));
        else if (path == QStringLiteral("tray main"))
            app.menuBar().performAction(int(MenuBarController::Action::main));
        else if (desktop)
            app.menuBar().performAction(int(MenuBarController::Action::desktop));
        else
            app.handle(LaunchArguments::parse({QStringLiteral("varnik://board/inbox")}));

        QTRY_VERIFY(asked() && asked()->isVisible());
        QPointer<QWidget> window = asked();
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY(!onTop());
        QVERIFY(panel->isVisible());
    }

    // A window maximised, full screen or normal, by the application or by the window manager (which gives
    // the window its new size before it says that the state changed), then minimised and brought forward by
    // every path that brings that window forward, comes back in that state at the frame it had. What is kept
    // of it is its normal frame with the state apart, so the next start opens the main window and the
    // Desktop Board as they were left, and every window leaving the state goes back to its normal frame.
    void aWindowBroughtForwardComesBackAsItWasLeft_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("byWindowManager");
        const std::pair<const char*, Qt::WindowState> states[] = {{"maximised", Qt::WindowMaximized},
                                                                  {"full screen", Qt::WindowFullScreen},
                                                                  {"normal", Qt::WindowNoState}};
        const std::pair<const char*, const char*> paths[] = {
            {"main", "a second start"},
            {"main", "a link"},
            {"main", "the tray's Open Main App"},
            {"main", "the tray's Inbox"},
            {"main", "a notification's Open"},
            {"settings", "Ctrl+,"},
            {"settings", "the tray's Settings"},
            {"desktop", "Window > Show Desktop Board"},
            {"desktop", "the tray's Show Desktop Board"},
        };
        for (const bool byWindowManager : {false, true}) {
            for (const auto& [window, path] : paths) {
                for (const auto& [name, state] : states)
                    QTest::addRow("%s %s by the %s, by %s", window, name,
                                  byWindowManager ? "window manager" : "application", path)
                        << window << path << int(state) << byWindowManager;
            }
        }
    }
    void aWindowBroughtForwardComesBackAsItWasLeft() {
        QFETCH(QString, window);
        QFETCH(QString, path);
        QFETCH(int, state);
        QFETCH(bool, byWindowManager);
        const Qt::WindowStates left(state);
        const QString folder = QStringLiteral("brought-back-") +
                               QString(QTest::currentDataTag())
                                   .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"));
        const auto statesOf = [](const QWidget& widget) { return widget.windowState() & ~Qt::WindowActive; };
        // The window manager changes a state through the platform window, which tells the widget afterwards.
        const auto setStates = [byWindowManager](QWidget& widget, Qt::WindowStates states) {
            if (byWindowManager)
                widget.windowHandle()->setWindowStates(states);
            else
                widget.setWindowState(states);
        };
        const auto target = [&window](VarnikApp& app) -> QWidget* {
            if (window == QStringLiteral("settings"))
                return settingsWindow();
            if (window == QStringLiteral("desktop"))
                return app.windows().desktopWindow();
            return app.mainWindow();
        };
        const auto open = [&window](VarnikApp& app) {
            if (window == QStringLiteral("settings"))
                app.openSettings();
            else if (window == QStringLiteral("desktop"))
                app.openWindow(AppWindowKind::desktop);
        };
        // The name its frame is kept under between runs; Settings keeps its frame only while it lives.
        const QString name = window == QStringLiteral("main")      ? QStringLiteral("Varnik.MainWindow")
                             : window == QStringLiteral("desktop") ? QStringLiteral("Varnik.DesktopBoard")
                                                                   : QString();
        std::shared_ptr<WindowFrameStore> frames;
        QRect normalFrame;
        {
            LaunchedApp launched(folder);
            VarnikApp& app = launched.app;
            frames = launched.frames;
            open(app);
            QPointer<QWidget> shown = target(app);
            QVERIFY(shown && QTest::qWaitForWindowExposed(shown));
            normalFrame = shown->geometry();
            // Kept as it is, before the window closes.
            if (!name.isEmpty())
                QTRY_COMPARE(frames->frame(name), std::optional<QRect>(normalFrame));
            setStates(*shown, left);
            QTRY_COMPARE(statesOf(*shown), left);
            const QRect frame = shown->geometry();
            setStates(*shown, shown->windowState() | Qt::WindowMinimized);
            QTRY_VERIFY(shown->isMinimized());

            if (path == QStringLiteral("a second start"))
                app.handle(LaunchArguments::parse({}));
            else if (path == QStringLiteral("a link"))
                app.handle(LaunchArguments::parse({QStringLiteral("varnik://board/inbox")}));
            else if (path == QStringLiteral("the tray's Open Main App"))
                app.menuBar().performAction(int(MenuBarController::Action::main));
            else if (path == QStringLiteral("the tray's Inbox"))
                app.menuBar().performAction(int(MenuBarController::Action::inbox));
            else if (path == QStringLiteral("a notification's Open"))
                app.notificationOpened(std::nullopt);
            else if (path == QStringLiteral("Ctrl+,"))
                app.commands().command(QStringLiteral("settings"))->trigger();
            else if (path == QStringLiteral("the tray's Settings"))
                app.menuBar().performAction(int(MenuBarController::Action::settings));
            else if (path == QStringLiteral("Window > Show Desktop Board"))
                app.commands().command(QStringLiteral("showDesktopBoard"))->trigger();
            else
                app.menuBar().performAction(int(MenuBarController::Action::desktop));

            QCOMPARE(target(app), shown.data());
            QTRY_VERIFY(!shown->isMinimized());
            QCOMPARE(statesOf(*shown), left);
            QTRY_COMPARE(shown->geometry(), frame);
            if (window == QStringLiteral("settings")) {
                // Kept for as long as the window lives: closed and opened again, then back to normal.
                shown->close();
                open(app);
                QTRY_VERIFY(shown->isVisible());
                QTRY_COMPARE(statesOf(*shown), left);
                setStates(*shown, Qt::WindowNoState);
                QTRY_COMPARE(shown->geometry(), normalFrame);
                return;
            }
            QTRY_COMPARE(frames->frame(name), std::optional<QRect>(normalFrame));
            QTRY_COMPARE(frames->state(name), left);
        } // quit
        LaunchedApp again(folder, frames);
        open(again.app);
        QPointer<QWidget> reopened = target(again.app);
        QVERIFY(reopened && QTest::qWaitForWindowExposed(reopened));
        QTRY_COMPARE(statesOf(*reopened), left);
        setStates(*reopened, Qt::WindowNoState);
        QTRY_COMPARE(reopened->geometry(), normalFrame);
    }

    // The Edit menu opened with Alt+E and walked with the keys acts on the text that had the focus, every
    // time it opens: Down goes from Cut to Copy, and Return on Copy copies the selected words.
    void editMenuByKeysKeepsTheFocusedText() {
        LaunchedApp launched(QStringLiteral("edit-keys"));
        MainWindow* window = launched.window;
        QVERIFY(window && window->content() && window->isActiveWindow());
        auto* editor = new RichTextEditor({}, window->content());
        editor->setText(AttributedString(QStringLiteral("some words")));
        editor->show();
        editor->setFocused(true);
        QTextEdit& text = editor->textView();
        QTRY_VERIFY(text.hasFocus());
        text.selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("clipped"));
        auto* menu =
            qobject_cast<QMenu*>(window->command(QStringLiteral("undo"))->associatedObjects().value(0));
        QVERIFY(menu);
        const QStringList commands{"cut", "copy", "paste", "selectAll"};
        const auto enabled = [&] {
            QStringList names;
            for (const QString& name : commands) {
                if (window->command(name)->isEnabled())
                    names.append(name);
            }
            return names;
        };

        for (int round = 1; round <= 2; ++round) {
            QTest::keyClick(&text, Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY2(menu->isVisible(), qPrintable(QString::number(round)));
            QCOMPARE(menu->activeAction(), window->command(QStringLiteral("cut")));
            QTest::keyClick(menu, Qt::Key_Down);
            QCOMPARE(enabled(), commands);
            QCOMPARE(menu->activeAction(), window->command(QStringLiteral("copy")));
            QTest::keyClick(menu, Qt::Key_Escape);
            QTest::keyClick(window->menuBar(), Qt::Key_Escape);
            QTRY_VERIFY(text.hasFocus());
            QVERIFY(text.textCursor().hasSelection());
            QCOMPARE(enabled(), commands);
        }

        // Opened with the mouse after the keys, the menu is still enabled for the text.
        menu->popup(window->mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(enabled(), commands);
        menu->close();
        QTRY_VERIFY(text.hasFocus());

        QTest::keyClick(&text, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("some words"));
        QTRY_VERIFY(text.hasFocus());
        QVERIFY(editor->isFocused());
    }

    // Undo and Redo name what Ctrl+Z and Ctrl+Shift+Z do where the focus is: in an editor, its own typing;
    // elsewhere, the window's last change.
    void undoFollowsTheFocusedText() {
        LaunchedApp launched(QStringLiteral("edit-undo"));
        MainWindow* window = launched.window;
        QVERIFY(window && window->content() && window->isActiveWindow());
        int windowUndos = 0;
        window->undoManager().registerUndo(this, [&windowUndos] { ++windowUndos; });
        window->undoManager().setActionName(QStringLiteral("Change Attachments"));
        QAction* undo = window->command(QStringLiteral("undo"));
        QAction* redo = window->command(QStringLiteral("redo"));
        auto* button = new QPushButton(QStringLiteral("Elsewhere"), window->content());
        button->show();
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(undo->text(), QStringLiteral("Undo Change Attachments"));
        QVERIFY(undo->isEnabled());

        auto* editor = new RichTextEditor({}, window->content());
        editor->show();
        editor->setFocused(true);
        QTextEdit& text = editor->textView();
        QTRY_VERIFY(text.hasFocus());
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QTest::keyClicks(&text, QStringLiteral("typed"));
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QVERIFY(text.toPlainText() != QStringLiteral("typed"));
        QCOMPARE(windowUndos, 0);
        QVERIFY(redo->isEnabled());
        QCOMPARE(redo->text(), QStringLiteral("Redo"));
        redo->trigger();
        QCOMPARE(text.toPlainText(), QStringLiteral("typed"));

        // The menu bar taking the keys leaves the items with the editor.
        window->menuBar()->setFocus(Qt::MenuBarFocusReason);
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        QVERIFY(undo->isEnabled());

        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(undo->text(), QStringLiteral("Undo Change Attachments"));
        undo->trigger();
        QCOMPARE(windowUndos, 1);
    }

    // The Edit menu holds the standard text group, enabled as the focused text allows.
    void editMenuFollowsTheFocus() {
        LaunchedApp launched(QStringLiteral("edit"));
        MainWindow* window = launched.window;
        QVERIFY(window && window->content() && window->isActiveWindow());

        QStringList items;
        const auto* menu =
            qobject_cast<QMenu*>(window->command(QStringLiteral("undo"))->associatedObjects().value(0));
        QVERIFY(menu);
        for (const QAction* action : menu->actions())
            items.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
        QCOMPARE(items, QStringList({"undo", "redo", "-", "cut", "copy", "paste", "selectAll", "-", "find"}));
        QCOMPARE(window->command(QStringLiteral("cut"))->shortcut(), QKeySequence(QKeySequence::Cut));
        QCOMPARE(window->command(QStringLiteral("copy"))->shortcut(), QKeySequence(QKeySequence::Copy));
        QCOMPARE(window->command(QStringLiteral("paste"))->shortcut(), QKeySequence(QKeySequence::Paste));
        QCOMPARE(window->command(QStringLiteral("selectAll"))->shortcut(),
                 QKeySequence(QKeySequence::SelectAll));

        auto* line = new QLineEdit(QStringLiteral("some words"), window->content());
        line->show();
        line->setFocus();
        QTRY_VERIFY(line->hasFocus());
        QAction* copy = window->command(QStringLiteral("copy"));
        QVERIFY(!copy->isEnabled());
        QVERIFY(window->command(QStringLiteral("selectAll"))->isEnabled());
        line->selectAll();
        QVERIFY(copy->isEnabled());
        QVERIFY(window->command(QStringLiteral("cut"))->isEnabled());
        line->deselect();
        QVERIFY(!copy->isEnabled());

        // Alt gives the menu bar the keyboard: the text keeps its selection and the commands act on it.
        line->selectAll();
        window->menuBar()->setFocus(Qt::MenuBarFocusReason);
        QVERIFY(window->menuBar()->hasFocus());
        QVERIFY(line->hasSelectedText());
        QVERIFY(copy->isEnabled());
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("some words"));
    }
};

VARNIK_WIDGET_TEST_MAIN(AppStartupTests)
#include "tst_app_startup.moc"
