/*
 * Checks how the window coordinator and the frame store behave with real widgets: navigation
 * requests, editors that refuse to be left, and the frame and state in which a window comes back.
 * A request waits in the coordinator until it is taken, and an editor that refuses stops it from
 * being stored. Windows are registered, or handed to the frame store, before they are shown,
 * because that is when their saved place is applied. State tests change the QWidget for what the
 * application asks and its QWindow for what the window system reports, then wait until the two
 * agree. Several tests keep the store in hand so they can read what a window left behind.
 */
#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/WindowFrameStore.h"
#include "Features/Common/FrontWindow.h"
#include "Features/Editor/EditorCommitView.h"
#include "Persistence/ModelContext.h"
#include "Services/SearchService.h"
#include "Services/ServiceFixtures.h"
#include "Shared/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

using namespace varnik;

// Lets the mainScreen column of visibleFrame travel through QVariant in addColumn and QFETCH. It
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {

// Gives each caller its own empty store, so no frame passes from one test to another. Tests that
// must read or fill the store build the coordinator themselves and hold on to the store.
std::unique_ptr<AppWindowCoordinator> makeCoordinator() {
    return std::make_unique<AppWindowCoordinator>(QStringLiteral("Varnik.DesktopBoard"),
                                                  WindowFrameStore::inMemory());
}

// An editor in `parent` that records its commits and answers `allows`.
EditorCommitView* editorIn(QWidget* parent, bool allows, QStringList& log, const QString& name) {
    // The parent widget owns the editor. The log is captured by reference, so the caller's list
    // must still exist whenever commit runs.
    auto* editor = new EditorCommitView(parent);
    editor->commit = [&log, name] { log.append(name); };
    // The answer is copied and stays fixed. A test whose editor changes its mind sets canLeave
    // itself, with a reference.
    editor->canLeave = [allows] { return allows; };
    return editor;
}

// The states a window keeps beside its frame, named for the rows of a table.
std::vector<std::pair<const char*, Qt::WindowStates>> keptStates() {
    // Qt::WindowStates is a set of flags, so the last row is both states at once and not a third
    // one. The normal state is left out; the test that needs it puts it in front.
    return {{"maximised", Qt::WindowMaximized},
            {"full screen", Qt::WindowFullScreen},
            {"full screen over maximised", Qt::WindowMaximized | Qt::WindowFullScreen}};
}

// The paths that bring a minimised window forward: a second start or the tray's "Open Main App", a link or
// the tray's Inbox, "Show Desktop Board", and Settings.
std::vector<const char*> bringingPaths() {
    // MinimisedWindow compares these strings to choose its set-up. "second start" has no branch of
    // its own and falls to the last else, so a name added here without a branch would silently run
    // as a second start.
    return {"second start", "link", "Desktop Board", "Settings"};
}

// Drops Qt::WindowActive, which comes and goes with the focus and would make an exact comparison
// depend on which window is in front.
Qt::WindowStates statesOf(const QWidget& widget) {
    return widget.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

// A window shown in `left`, then minimised by the window manager (which keeps its other states), kept as the
// application keeps the window that `path` brings forward.
struct MinimisedWindow {
    // Follows the order of a real run: the window is first put in the care of the store, then
    // shown, put in its state and minimised. Minimising goes through the QWindow, so the widget
    // learns of it as it would from the window manager, with the flags in `left` still set.
    MinimisedWindow(const QString& path, Qt::WindowStates left)
        : frames(WindowFrameStore::inMemory())
        , windows(QStringLiteral("Varnik.DesktopBoard"), frames)
        , container(test::memoryContainer()) {
        if (path == QLatin1String("Desktop Board")) {
            // Registering is enough for this kind, since the coordinator keeps the board's frame
            // itself under the name it was built with. The main window below needs a keepFrame
            // call with a name of its own as well.
            windows.registerWindow(&window, AppWindowKind::desktop);
            bring = [this] { windows.showDesktopBoard(); };
        } else if (path == QLatin1String("Settings")) {
            // Settings is never registered with the coordinator: it gets neither a store nor a
            // name, and FrontWindow brings it forward directly.
            WindowFrameStore::keepNormalFrame(window);
            bring = [this] { FrontWindow::bring(window); };
        } else {
            // keepFrame comes before registering and before show, as the saved place has to be
            // applied to a window that is not yet on the screen.
            WindowFrameStore::keepFrame(frames, window, QStringLiteral("Varnik.MainWindow"), QSize(900, 600));
            windows.registerWindow(&window, AppWindowKind::main);
            if (path == QLatin1String("link"))
                bring = [this] { windows.showInbox(container->mainContext()); };
            else
                bring = [this] { windows.showMainWindow(); };
        }
        window.show();
        // Collects the outcome of three waits: exposed, in its state, and minimised on top of it.
        // A QVERIFY in here would only leave the constructor and let the test go on, so the test
        // checks the flag instead.
        isMinimised = QTest::qWaitForWindowExposed(&window);
        window.setWindowState(left);
        isMinimised = isMinimised && QTest::qWaitFor([&] { return statesOf(window) == left; });
        // Both sets of flags are passed together. Qt::WindowMinimized alone would clear the state
        // that the window is meant to return to.
        window.windowHandle()->setWindowStates(left | Qt::WindowMinimized);
        isMinimised =
            isMinimised && QTest::qWaitFor([&] { return statesOf(window) == (left | Qt::WindowMinimized); });
    }

    // The order of the fields matters. The store is built before the coordinator that receives it,
    // and the window, declared after the coordinator and the container, is destroyed while both
    // still exist.
    std::shared_ptr<WindowFrameStore> frames;
    AppWindowCoordinator windows;
    std::shared_ptr<ModelContainer> container;
    QWidget window;
    // Captures `this`, so the object must stay where it was built for as long as bring may be
    // called.
    std::function<void()> bring;
    // True only if each wait in the constructor succeeded in time. Tests check it first, as
    // bringing forward a window that was never minimised would prove nothing.
    bool isMinimised = false;
};

} // namespace

// Qt Test runs each private slot as a test and calls a slot that has a _data partner once for each
// row. The class has no fields, so a test can rely only on what it sets up itself.
class WindowCoordinatorTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two requests for the same place both reach the observers; the last one waits for a window to take it.
    void everyRequestIsSignalled() {
        auto windows = makeCoordinator();
        // The spy has to be connected before the first request, since it records only signals sent
        // after it was made.
        QSignalSpy requests(windows.get(), &AppWindowCoordinator::navigationRequested);
        const QUuid board = QUuid::createUuid();
        windows->openBoard(board);
        windows->openBoard(board);
        QCOMPARE(requests.count(), 2);
        QCOMPARE(requests.at(1).at(0).value<MainNavigationRequest>().destination,
                 SidebarSelection::board(board));
        // pendingNavigation only looks at the waiting request, so it can be read again;
        // takePendingNavigation below hands it over and leaves nothing waiting.
        QCOMPARE(windows->pendingNavigation()->destination, SidebarSelection::board(board));

        QCOMPARE(windows->takePendingNavigation()->destination, SidebarSelection::board(board));
        QVERIFY(!windows->pendingNavigation());
    }

    // A request first has the editors of the registered main window commit, and is dropped when
    // one of them refuses to be left.
    void navigationWaitsForEditors() {
        auto windows = makeCoordinator();
        QWidget main;
        QStringList log;
        editorIn(&main, false, log, QStringLiteral("main"));
        windows->registerWindow(&main, AppWindowKind::main);
        windows->openUpcoming();
        windows->showSearch();
        QVERIFY(!windows->pendingNavigation());
        // Two entries for two requests: each request asks the editor anew, and commit runs even
        // though canLeave then says no.
        QCOMPARE(log, QStringList({QStringLiteral("main"), QStringLiteral("main")}));
    }

    // Commits are not cut short by a refusal. "first" refuses, yet "second" is still committed,
    // and the one refusal makes the whole answer false.
    void commitVisitsEveryEditor() {
        auto windows = makeCoordinator();
        QWidget main;
        QWidget desktop;
        QStringList log;
        editorIn(&main, false, log, QStringLiteral("first"));
        // The second editor sits one level deeper, so a search through the direct children alone
        // would miss it.
        auto* inner = new QWidget(&main);
        editorIn(inner, true, log, QStringLiteral("second"));
        editorIn(&desktop, true, log, QStringLiteral("desktop"));
        windows->registerWindow(&main, AppWindowKind::main);
        windows->registerWindow(&desktop, AppWindowKind::desktop);

        QVERIFY(!windows->commitEditing(&main));
        QCOMPARE(log, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
        // Emptied so that the next comparison sees only what commitEditors adds.
        log.clear();
        QVERIFY(!windows->commitEditors(
            WindowNavigator::Editors::all)); // the Desktop Board's editor is left alone
        QCOMPARE(log, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
        // Without a window there is no editor to refuse, so null counts as success.
        QVERIFY(windows->commitEditing(nullptr));
    }

    // Registering the window is what lets its editor refuse a close, whether it comes from
    // QWidget::close, as with the title bar, or from closeDesktopBoard.
    void aWindowWithARefusingEditorStaysOpen() {
        auto windows = makeCoordinator();
        QWidget desktop;
        QStringList log;
        bool allows = false;
        auto* editor = new EditorCommitView(&desktop);
        // Captured by reference, unlike in editorIn, so the same editor can refuse at first and
        // agree later.
        editor->canLeave = [&allows] { return allows; };
        windows->registerWindow(&desktop, AppWindowKind::desktop);
        desktop.show();
        QVERIFY(!desktop.close());
        windows->closeDesktopBoard();
        QVERIFY(desktop.isVisible());
        // A refused close must not make the coordinator forget the window, or it could no longer
        // be closed or brought forward through it.
        QCOMPARE(windows->desktopWindow(), &desktop);
        allows = true;
        windows->closeDesktopBoard();
        QVERIFY(!desktop.isVisible());
        QVERIFY(!windows->desktopWindow()); // forgotten once closed
    }

    // One store serves three windows in turn: the first leaves its frame, the second takes it up,
    // and the third opens after a reset.
    void desktopFrameIsRemembered() {
        auto frames = std::shared_ptr<WindowFrameStore>(WindowFrameStore::inMemory());
        AppWindowCoordinator windows(QStringLiteral("Varnik.DesktopBoard"), frames);
        {
            QWidget desktop;
            windows.registerWindow(&desktop, AppWindowKind::desktop);
            // Set after registering, because registering gives the window a place of its own and
            // would replace this one.
            desktop.setGeometry(40, 60, 400, 520);
            desktop.show();
            QVERIFY(desktop.close());
        }
        QCOMPARE(frames->frame(QStringLiteral("Varnik.DesktopBoard")),
                 std::optional(QRect(40, 60, 400, 520)));
        QWidget again;
        windows.registerWindow(&again, AppWindowKind::desktop);
        // Compared without a show, so the frame must already be in place when registerWindow
        // returns.
        QCOMPARE(again.geometry(), QRect(40, 60, 400, 520));

        // A reset while no window is open waits for the next one.
        QVERIFY(again.close());
        // The reset has to follow the close, since closing a registered board saves its frame and
        // would write back what the reset had removed.
        windows.resetDesktopWindowPosition();
        QVERIFY(!frames->frame(QStringLiteral("Varnik.DesktopBoard")));
        QWidget reset;
        windows.registerWindow(&reset, AppWindowKind::desktop);
        // Only the size is compared here; theFirstDesktopFrameIsCentred covers the position.
        QCOMPARE(reset.size(), AppWindowCoordinator::desktopDefaultSize);
    }

    // A window maximised or full screen when it closed (the application quitting) comes back so, and
    // leaving the state goes back to the frame it had before; kept in memory and in the frames file between
    // runs.
    void aWindowComesBackInItsState_data() {
        QTest::addColumn<bool>("inFile");
        QTest::addColumn<int>("state");
        const auto states = keptStates();
        // Two kinds of store times three states give six rows. The state travels as an int and is
        // turned back into flags in the test.
        for (const bool inFile : {false, true}) {
            for (const auto& [name, state] : states)
                QTest::addRow("%s, %s", name, inFile ? "in the frames file" : "in memory")
                    << inFile << int(state);
        }
    }
    // Runs through two lives of one window. The first is destroyed in a special state, the second
    // must return to that state and then to its normal frame, and closing it normal must clear the
    // saved state.
    void aWindowComesBackInItsState() {
        QFETCH(bool, inFile);
        QFETCH(int, state);
        const Qt::WindowStates left(state);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("window-frames.json"));
        // Opening the file again gives a store that knows only what was written, as after a
        // restart. A new in-memory store would be empty, so those rows keep the first one
        // throughout.
        const auto open = [&] {
            return std::shared_ptr<WindowFrameStore>(inFile ? WindowFrameStore::jsonFile(path)
                                                            : WindowFrameStore::inMemory());
        };
        // Hides the helper of the same name within this test and drops only the active flag.
        const auto statesOf = [](const QWidget& widget) { return widget.windowState() & ~Qt::WindowActive; };
        std::shared_ptr<WindowFrameStore> frames = open();
        const QString name = QStringLiteral("Varnik.MainWindow");
        // Differs from the 900 by 600 passed to keepFrame, so finding this frame again shows that
        // it came from the store.
        const QRect normal(60, 80, 700, 500);
        {
            QWidget window;
            WindowFrameStore::keepFrame(frames, window, name, QSize(900, 600));
            window.setGeometry(normal);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The window is destroyed at the end of this block without a close call, so state and
            // frame must be kept without relying on a close event.
            window.setWindowState(left);
            QTRY_COMPARE(statesOf(window), left);
        } // gone, as when the application quits
        if (inFile)
            frames = open();
        QCOMPARE(frames->state(name), left);
        // The frame kept is the normal one from before the change, not the geometry that fills the
        // screen. Otherwise leaving the state would have no smaller frame to go back to.
        QCOMPARE(frames->frame(name), std::optional(normal));

        QWidget again;
        WindowFrameStore::keepFrame(frames, again, name, QSize(900, 600));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTRY_COMPARE(statesOf(again), left);
        again.showNormal();
        QTRY_COMPARE(again.geometry(), normal);
        QVERIFY(again.close());
        if (inFile)
            frames = open();
        // The second window closed in the normal state, so the saved state must now be empty. A
        // leftover flag would open the next window maximised or full screen again.
        QCOMPARE(frames->state(name), Qt::WindowStates());
        QCOMPARE(frames->frame(name), std::optional(normal));
    }

    // The state kept when the window closes (the application quits) is the one it was last in, however
    // soon after the last change: maximised by the window manager and minimised at once, or full screen over
    // maximised, which the window manager reports as full screen alone. After a restart, leaving full screen
    // goes back to maximised.
    void theStateLeftIsKept_data() {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("minimised");
        QTest::addRow("maximised, minimised at once") << false << true;
        QTest::addRow("full screen over maximised") << true << false;
        QTest::addRow("full screen over maximised, minimised at once") << true << true;
    }
    void theStateLeftIsKept() {
        QFETCH(bool, fullScreen);
        QFETCH(bool, minimised);
        auto frames = std::shared_ptr<WindowFrameStore>(WindowFrameStore::inMemory());
        const QString name = QStringLiteral("Varnik.MainWindow");
        // In the full screen rows both flags are expected, although the window itself last
        // reported full screen alone.
        const Qt::WindowStates left =
            fullScreen ? Qt::WindowMaximized | Qt::WindowFullScreen : Qt::WindowMaximized;
        {
            QWidget window;
            WindowFrameStore::keepFrame(frames, window, name, QSize(900, 600));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Maximised by the window manager (its title bar).
            window.windowHandle()->setWindowStates(Qt::WindowMaximized);
            QTRY_COMPARE(statesOf(window), Qt::WindowStates(Qt::WindowMaximized));
            if (fullScreen) {
                // Waits for the store and not just for the widget. The report below no longer
                // carries the maximised flag, so that half of the expected state can come only
                // from what was recorded before.
                QTRY_COMPARE(frames->state(name), Qt::WindowStates(Qt::WindowMaximized));
                // F11, answered as full screen alone.
                window.setWindowState(window.windowState() ^ Qt::WindowFullScreen);
                // Plays the window manager's answer, which replaces both flags with full screen
                // alone.
                window.windowHandle()->setWindowStates(Qt::WindowFullScreen);
                QTRY_COMPARE(statesOf(window), Qt::WindowStates(Qt::WindowFullScreen));
            }
            if (minimised) {
                // Follows the last change with no pause, so the state must be kept even if the
                // window has no time to settle in it.
                window.showMinimized();
                QTRY_VERIFY(window.windowHandle()->windowStates().testFlag(Qt::WindowMinimized));
            } else {
                QTest::qWait(1500); // settled
            }
        } // gone, as when the application quits
        QCOMPARE(frames->state(name), left);

        QWidget again;
        WindowFrameStore::keepFrame(frames, again, name, QSize(900, 600));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTRY_COMPARE(statesOf(again), left);
        if (fullScreen) {
            // The exclusive or clears full screen and leaves the other flags alone, so the
            // restored pair becomes maximised, just as F11 would do it.
            again.setWindowState(again.windowState() ^ Qt::WindowFullScreen);
            QTRY_COMPARE(statesOf(again), Qt::WindowStates(Qt::WindowMaximized));
        }
    }

    // A minimised window brought forward on any path (a second start or the tray's "Open Main App", a link
    // or the tray's Inbox, "Show Desktop Board", Settings) comes back in the state it was left in, even when
    // the window system first answers the restore in the normal state (its answers cross the window
    // manager's own changes on a busy machine).
    void aMinimisedWindowComesBackInItsState_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("state");
        auto states = keptStates();
        // Normal is put in front of the three kept states, which gives sixteen rows over the four
        // paths. It guards against a restore that maximises a window that never was.
        states.insert(states.begin(), {"normal", Qt::WindowNoState});
        for (const char* path : bringingPaths()) {
            for (const auto& [name, state] : states)
                QTest::addRow("%s, %s", path, name) << QString::fromLatin1(path) << int(state);
        }
    }
    void aMinimisedWindowComesBackInItsState() {
        QFETCH(QString, path);
        QFETCH(int, state);
        const Qt::WindowStates left(state);
        MinimisedWindow minimised(path, left);
        QVERIFY(minimised.isMinimised);
        QWidget& window = minimised.window;
        // The window system's first answer, already on its way, is the normal state.
        window.windowHandle()->setWindowStates(Qt::WindowNoState);
        // Comes after the normal state has been set on the QWindow, so the bringing code starts
        // with an answer that contradicts the state it has to restore.
        minimised.bring();
        QTRY_COMPARE(statesOf(window), left);
        // The widget and its QWindow each hold a state, and the two can differ while answers are
        // under way. The window is back only when both show the state it was left in.
        QTRY_COMPARE(window.windowHandle()->windowStates() & ~Qt::WindowActive, left);
        // A late answer could still undo the restore, so after a short wait the state is compared
        // once more, this time without retrying.
        QTest::qWait(50);
        QCOMPARE(statesOf(window), left);
    }

    // Once a window is back in the state it was left in, the person's next change (the title bar's buttons,
    // a double click on it, F11, the window manager's menu: all reported by the window system) is obeyed,
    // at once or later: the window never asks for its old state again.
    void thePersonsChangeIsObeyedOnceBack_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("afterMs");
        // Each entry holds the state the window was left in and the state the person then chooses.
        // With four paths and three delays this makes 36 rows.
        const std::vector<std::tuple<const char*, Qt::WindowStates, Qt::WindowStates>> changes{
            {"maximised, put back", Qt::WindowMaximized, Qt::WindowNoState},
            {"full screen over maximised, left for maximised", Qt::WindowMaximized | Qt::WindowFullScreen,
             Qt::WindowMaximized},
            {"normal, maximised", Qt::WindowNoState, Qt::WindowMaximized}};
        for (const char* path : bringingPaths()) {
            for (const auto& [name, state, changed] : changes) {
                // Zero tries the change right after the return, while follow-up work of the
                // restore could still be pending; the longer waits would show a repeated request
                // that comes late.
                for (const int afterMs : {0, 500, 3000})
                    QTest::addRow("%s, %s after %d ms", path, name, afterMs)
                        << QString::fromLatin1(path) << int(state) << int(changed) << afterMs;
            }
        }
    }
    void thePersonsChangeIsObeyedOnceBack() {
        QFETCH(QString, path);
        QFETCH(int, state);
        QFETCH(int, changed);
        QFETCH(int, afterMs);
        const Qt::WindowStates left(state);
        const Qt::WindowStates wanted(changed);
        MinimisedWindow minimised(path, left);
        QVERIFY(minimised.isMinimised);
        QWidget& window = minimised.window;
        minimised.bring();
        // Both layers must be back before the person's change is made. A change sent earlier would
        // look like a first answer to the restore, which the window is meant to override.
        QTRY_COMPARE(window.windowHandle()->windowStates() & ~Qt::WindowActive, left);
        QTRY_COMPARE(statesOf(window), left);
        QTest::qWait(afterMs);

        window.windowHandle()->setWindowStates(wanted);
        QTRY_COMPARE(statesOf(window), wanted);
        // Time for the window to ask for its old state again, if it were going to. The comparisons
        // after it do not retry, so a state that had flipped back would fail.
        QTest::qWait(100);
        QCOMPARE(window.windowHandle()->windowStates() & ~Qt::WindowActive, wanted);
        QCOMPARE(statesOf(window), wanted);
    }

    // Without a saved frame the Desktop Board opens at its default size in the middle of the screen, placed
    // before it shows rather than wherever the window manager would put it.
    void theFirstDesktopFrameIsCentred() {
        auto windows = makeCoordinator();
        QWidget first;
        windows->registerWindow(&first, AppWindowKind::desktop);
        // The available geometry leaves out space reserved for panels and the like, and centring
        // is measured against that.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(first.size(), AppWindowCoordinator::desktopDefaultSize.boundedTo(screen.size()));
        QVERIFY(screen.contains(first.geometry()));
        // Centres are whole pixels, so halving odd and even sizes can shift each axis by one; two
        // pixels in all are allowed for that.
        QVERIFY2((first.geometry().center() - screen.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(first.x()).arg(first.y())));
    }

    // Every window whose place is kept between runs comes back whole on the screen it opens on, its window
    // manager's frame included, moved in by the least distance from where a larger screen left it.
    void aKeptWindowComesBackWholeOnTheScreen_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QRect>("kept");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size(420, 300);
        // The top-left corner at which a window of this size just fits into the bottom right of
        // the screen. On a 1000 by 800 screen at the origin it is (580, 500).
        const QPoint last =
            screen.topLeft() + QPoint(screen.width() - size.width(), screen.height() - size.height());
        // Offsets are counted from `last` or from the screen's edges, so the rows hold on a screen
        // of any size that has room for the window. At 1000 px wide, 279 px past the edge means x
        // = 859, and 859 + 420 = 1279.
        const std::vector<std::pair<const char*, QPoint>> places{
            {"on the screen", screen.topLeft() + QPoint(30, 40)},
            {"279 px past the right edge", QPoint(last.x() + 279, screen.y() + 40)},
            {"15 px below the screen", QPoint(screen.x() + 30, last.y() + 15)},
            {"17 px in sight above the screen", QPoint(screen.x() + 30, screen.y() + 17 - size.height())},
            {"wholly off the screen", screen.bottomRight() + QPoint(300, 200)}};
        for (const char* window : {"main window", "Desktop Board"}) {
            for (const auto& [name, kept] : places)
                QTest::addRow("%s, %s", window, name) << QString::fromLatin1(window) << QRect(kept, size);
        }
    }

    void aKeptWindowComesBackWholeOnTheScreen() {
        QFETCH(QString, window);
        QFETCH(QRect, kept);
        const QString name = window == QLatin1String("main window") ? QStringLiteral("Varnik.MainWindow")
                                                                    : QStringLiteral("Varnik.DesktopBoard");
        std::shared_ptr<WindowFrameStore> frames = WindowFrameStore::inMemory();
        // Written straight into the store, as if an earlier run on a larger screen had left it
        // there.
        frames->saveFrame(name, kept);
        AppWindowCoordinator windows(QStringLiteral("Varnik.DesktopBoard"), frames);
        QWidget shown;
        if (window == QLatin1String("main window"))
            WindowFrameStore::keepFrame(frames, shown, name, QSize(900, 600));
        else
            windows.registerWindow(&shown, AppWindowKind::desktop);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = shown.frameGeometry();
        const QRect client = shown.geometry();
        // The widths of the window manager's frame on each side, all zero where there is none.
        // With 4 px on the left and right and a 1000 px wide screen, a client kept at x = 859 has
        // a frame of 428 px, which moves to x = 572 and puts the client at x = 576.
        const QMargins decorations(client.left() - frame.left(), client.top() - frame.top(),
                                   frame.right() - client.right(), frame.bottom() - client.bottom());
        QVERIFY(screen.contains(frame));
        // Kept where it lies on the screen, else moved by the least distance that brings its frame onto it.
        QCOMPARE(client,
                 WindowPlacement::fitted(kept.marginsAdded(decorations), screen).marginsRemoved(decorations));
    }

    void visibleFrame_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<std::optional<QRect>>("mainScreen");
        QTest::addColumn<QRect>("expected");
        // Two screens side by side that meet at x = 1000; the rows below are worked out from these
        // numbers.
        const QRect left(0, 0, 1000, 800);
        const QRect right(1000, 0, 1000, 800);
        // The minimum size is not forced on a frame that already lies wholly on one screen, so 100
        // by 100 stays as it is.
        QTest::newRow("inside one screen, even when small") << QRect(10, 10, 100, 100) << QList{left, right}
                                                            << std::optional(left) << QRect(10, 10, 100, 100);
        // With nothing to fit into, the frame comes back unchanged, even below the minimum size.
        QTest::newRow("no screens") << QRect(5000, 5000, 10, 10) << QList<QRect>{} << std::optional<QRect>()
                                    << QRect(5000, 5000, 10, 10);
        // The frame runs from x = 900 to 1200, with 100 px on the left screen and 200 px on the
        // right, so it moves to x = 1000.
        QTest::newRow("across two screens goes to the larger part")
            << QRect(900, 100, 300, 300) << QList{left, right} << std::optional(left)
            << QRect(1000, 100, 300, 300);
        // From 850 to 1150 there are 150 px on each screen. The left one wins by its place in the
        // list although the right one is the main screen, and 1000 - 300 gives x = 700.
        QTest::newRow("equal parts go to the screen listed first")
            << QRect(850, 100, 300, 300) << QList{left, right} << std::optional(right)
            << QRect(700, 100, 300, 300);
        // The right screen ends at x = 2000, so the nearest place for 300 px is x = 1700. The
        // height already fits and y stays at 100.
        QTest::newRow("on no screen goes to the main screen's nearest edge")
            << QRect(3000, 100, 300, 300) << QList{left, right} << std::optional(right)
            << QRect(1700, 100, 300, 300);
        QTest::newRow("on no screen without a main screen uses the first")
            << QRect(-900, -900, 300, 300) << QList{left, right} << std::optional<QRect>()
            << QRect(0, 0, 300, 300);
        QTest::newRow("larger than the screen takes its size at its origin")
            << QRect(-50, -50, 1200, 900) << QList{left} << std::optional(left) << QRect(0, 0, 1000, 800);
        // The size first grows to 280 by 240, then the frame is moved in: x goes from -20 to 0,
        // and y becomes 800 - 240 = 560.
        QTest::newRow("partly off screen grows to the minimum")
            << QRect(-20, 700, 100, 100) << QList{left} << std::optional(left) << QRect(0, 560, 280, 240);
    }

    // visibleFrame is given its screens as arguments, so these rows need neither a window nor a
    // second monitor.
    void visibleFrame() {
        QFETCH(QRect, frame);
        QFETCH(QList<QRect>, screens);
        QFETCH(std::optional<QRect>, mainScreen);
        QFETCH(QRect, expected);
        QCOMPARE(WindowFrameStore::visibleFrame(frame, screens, mainScreen,
                                                AppWindowCoordinator::desktopMinimumSize),
                 expected);
    }

    // An entry opens where it can be seen: a completed one in the completed list, an open one on
    // its board, even if that board is archived.
    void openEntryAndResults() {
        auto windows = makeCoordinator();
        auto container = test::memoryContainer();
        ModelContext& context = container->mainContext();
        // The context takes over the object and hands back a plain pointer, which the test uses
        // but must not delete.
        auto* archived = context.insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Old")));
        archived->setIsArchived(true);
        auto* done = context.insert(
            std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, QStringLiteral("done")));
        done->setBoard(archived);
        done->setIsCompleted(true);
        auto* open = context.insert(
            std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, QStringLiteral("open")));
        open->setBoard(archived);
        QVERIFY(context.save().ok());

        // An id that is not in the store leaves nothing waiting, rather than a request that leads
        // nowhere.
        windows->openEntry(QUuid::createUuid(), context);
        QVERIFY(!windows->pendingNavigation());
        windows->openEntry(done->id(), context);
        QCOMPARE(windows->pendingNavigation()->destination, SidebarSelection::completed());
        QCOMPARE(windows->pendingNavigation()->entryID, std::optional(done->id()));
        // The earlier request was never taken; the newer one simply replaces it.
        windows->openEntry(open->id(), context);
        QCOMPARE(windows->pendingNavigation()->destination, SidebarSelection::board(archived->id()));

        // openResult gets no context, so the result has to name the board itself along with the
        // entry.
        SearchResult result;
        result.id = SearchResult::ID::entry(open->id());
        result.boardID = archived->id();
        result.isArchived = true;
        windows->openResult(result);
        QCOMPARE(windows->pendingNavigation()->destination, SidebarSelection::board(archived->id()));
        QCOMPARE(windows->pendingNavigation()->entryID, std::optional(open->id()));
    }

    void didRestoreChoosesTheInbox() {
        auto windows = makeCoordinator();
        auto container = test::memoryContainer();
        ModelContext& context = container->mainContext();
        auto* work = context.insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Work")));
        auto* inbox = context.insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Inbox")));
        inbox->setSystemIdentifier(QStringLiteral("inbox"));
        QSignalSpy replaced(windows.get(), &WindowNavigator::dataReplaced);

        // The Inbox is second in the list, so taking the first board would fail here.
        windows->didRestore({work, inbox});
        QCOMPARE(windows->pendingNavigation()->destination, SidebarSelection::board(inbox->id()));
        QCOMPARE(replaced.count(), 1);
        // Without an Inbox the choice falls back to a board that was restored.
        windows->didRestore({work});
        QCOMPARE(windows->pendingNavigation()->destination, SidebarSelection::board(work->id()));
        // An empty restore must also clear the request left by the one before, whose board may no
        // longer exist.
        windows->didRestore({});
        QVERIFY(!windows->pendingNavigation());
    }

    // Qt hides a visible window when its flags change, so a board that is already shown must be
    // visible again once registering has put it on top.
    void alwaysOnTopKeepsTheWindowShown() {
        auto windows = makeCoordinator();
        QWidget desktop;
        desktop.show();
        windows->registerWindow(&desktop, AppWindowKind::desktop, {.desktopAlwaysOnTop = true});
        QVERIFY(desktop.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(desktop.isVisible());
    }

    void launchHandlingRunsOnce() {
        auto windows = makeCoordinator();
        int opened = 0;
        // Adds one only for the Desktop Board, so opening another kind would not be counted.
        windows->setOpenWindow([&](AppWindowKind kind) { opened += kind == AppWindowKind::desktop; });
        windows->handleLaunch(true);
        windows->handleLaunch(true);
        QCOMPARE(opened, 1);
        auto quiet = makeCoordinator();
        // Counts a window of whatever kind, so an unchanged total shows that nothing at all was
        // opened.
        quiet->setOpenWindow([&](AppWindowKind) { ++opened; });
        quiet->handleLaunch(false);
        QCOMPARE(opened, 1);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included below, once the
// class is complete.
VARNIK_WIDGET_TEST_MAIN(WindowCoordinatorTests)
#include "tst_window_coordinator.moc"
