#include "App/AppTestSupport.h"
#include "App/ContentView.h"
#include "App/MainWindow.h"
#include "App/MainWindowContent.h"
#include "App/MenuBarController.h"
#include "App/VarnikApp.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Fakes/FakeNotificationCenter.h"
#include "Features/Board/BoardPane.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "Services/BoardService.h"
#include "Services/CloudSyncStatusService.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTextEdit>

using namespace varnik;

namespace {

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

VarnikApp::Options options(const QString& storePath, FakeNotificationCenter& center) {
    VarnikApp::Options options;
    options.openStore = [storePath] { return SharedModelContainer::make({.storeURL = storePath}); };
    options.preferences = std::make_shared<AppPreferences>(std::make_shared<AppPreferencesMemoryBackend>());
    options.frames = WindowFrameStore::inMemory();
    options.notificationCenter = &center;
    options.bus = QDBusConnection(QString()); // no bus
    return options;
}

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
        QCOMPARE(window->size(), MainWindow::defaultSize);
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

    void findReachesTheFocusedEditableText_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("reachesTheText");
        QTest::newRow("editable text") << false << true;
        QTest::newRow("read-only text") << true << false;
    }
    void findReachesTheFocusedEditableText() {
        QFETCH(bool, readOnly);
        QFETCH(bool, reachesTheText);
        const QString path = test::homePath(QStringLiteral("find/Primary.store"));
        QDir().mkpath(test::homePath(QStringLiteral("find")));
        FakeNotificationCenter center;
        VarnikApp app(options(path, center));
        app.finishLaunching();
        MainWindow* window = app.mainWindow();
        QVERIFY(window && window->content());
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));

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
};

VARNIK_WIDGET_TEST_MAIN(AppStartupTests)
#include "tst_app_startup.moc"
