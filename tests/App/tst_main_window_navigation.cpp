/*
 * Checks how the main window picks and changes what it shows. ContentViewState holds the
 * selection, AppWindowCoordinator holds the pending request, and the preferences supply the launch
 * destination and remember the last board. A choice goes round through the coordinator: it is left
 * there as a request, then taken and applied to the state. Tests on Fixture do that step by hand
 * with navigate() and plain board snapshots, while those on StoredBoards let a real ContentView do
 * it over an in-memory store.
 */
#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/ContentView.h"
#include "App/ContentViewState.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/StoreHub.h"
#include "Features/Board/BoardPane.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/ServiceFixtures.h"

#include <QMainWindow>
#include <QWindow>

using namespace varnik;

namespace {

// Gives each snapshot a new random id, so tests keep the returned value and compare by its id, not
// by its name.
BoardSnapshot board(const QString& name, bool archived = false, std::optional<QString> system = std::nullopt,
                    std::optional<QUuid> merged = std::nullopt) {
    return BoardSnapshot{QUuid::createUuid(), name, archived, std::move(system), merged};
}

struct Fixture {
    // The state is built from windows and preferences, so both must be declared before it.
    AppWindowCoordinator windows{QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory()};
    AppPreferences preferences{std::make_shared<AppPreferencesMemoryBackend>()};
    ContentViewState state{windows, preferences};

    // Passes one list as both the stored and the visible boards; boardsPassKeepsTheSelectionValid
    // calls setBoards itself because there the two can differ.
    void show(const std::vector<BoardSnapshot>& boards) { state.setBoards(boards, boards); }
    // What the window does with each request: take it and apply it.
    void navigate() {
        // Taking the request also clears it, so another call does nothing until a new request is
        // made.
        if (const auto request = windows.takePendingNavigation())
            state.applyNavigationRequest(*request);
    }
};

// A store of the Inbox and one other board, with the coordinator and preferences of a window that opens
// on the Inbox.
struct StoredBoards {
    // Declared first because context, inbox and other all point into what it holds; they are valid
    // only while the container lives.
    std::shared_ptr<ModelContainer> container = test::memoryContainer();
    ModelContext* context = &container->mainContext();
    Board* inbox = nullptr;
    Board* other = nullptr;
    StoreHub store;
    AppWindowCoordinator windows{QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory()};
    AppPreferences preferences{std::make_shared<AppPreferencesMemoryBackend>()};

    explicit StoredBoards(const QString& otherName) {
        inbox = context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Inbox")));
        inbox->setSystemIdentifier(QStringLiteral("inbox"));
        other = context->insert(std::make_unique<Board>(QUuid::createUuid(), otherName, 0, 0, 1));
        // Stops the whole run, since the tests use both boards without checking them again.
        if (!context->save())
            qFatal("cannot save the boards");
        store.setContext(container, *context);
        // With the Inbox set as the launch board by its id, a new ContentView starts there, and a
        // window that shows the other board must have got it from a request.
        preferences.setLaunchDestination(AppPreferences::LaunchDestination::board);
        preferences.setLaunchBoardID(inbox->id());
    }
};

} // namespace

class MainWindowNavigationTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launchSelectsTheInbox() {
        Fixture f;
        const auto inbox = board(QStringLiteral("Inbox"), false, QStringLiteral("inbox"));
        // The Inbox comes second in the list, so a state that just took the first board would fail
        // here.
        f.show({board(QStringLiteral("Work")), inbox});
        QCOMPARE(f.state.selection(), std::optional(SidebarSelection::board(inbox.id)));
        QCOMPARE(f.preferences.defaultBoardID(), std::optional(inbox.id));
        QCOMPARE(f.state.pane(), ContentViewState::Pane::board);
    }

    void launchToUpcoming() {
        Fixture f;
        // Must be set before the boards are shown, because the first setBoards() makes the launch
        // selection.
        f.preferences.setLaunchDestination(AppPreferences::LaunchDestination::upcoming);
        f.show({board(QStringLiteral("Inbox"), false, QStringLiteral("inbox"))});
        QCOMPARE(f.state.pane(), ContentViewState::Pane::upcoming);
    }

    void choicesGoThroughTheCoordinator() {
        Fixture f;
        const auto inbox = board(QStringLiteral("Inbox"), false, QStringLiteral("inbox"));
        const auto work = board(QStringLiteral("Work"));
        f.show({inbox, work});
        // Only leaves a request with the coordinator; the selection changes when navigate()
        // applies it.
        f.state.requestSelection(SidebarSelection::board(work.id));
        QCOMPARE(f.state.selection(), std::optional(SidebarSelection::board(inbox.id))); // not yet
        f.navigate();
        QCOMPARE(f.state.selection(), std::optional(SidebarSelection::board(work.id)));
        QCOMPARE(f.preferences.mainBoardSelectedBoardID(), std::optional(work.id));
        QVERIFY(!f.windows.pendingNavigation());

        f.state.requestSelection(SidebarSelection::completed());
        f.navigate();
        QCOMPARE(f.state.pane(), ContentViewState::Pane::completed);
        // Completed is not a board, so the remembered board is still Work.
        QCOMPARE(f.preferences.mainBoardSelectedBoardID(), std::optional(work.id));
        // Clearing the selection does not wait for the coordinator: the pane changes without a
        // navigate().
        f.state.requestSelection(std::nullopt);
        QCOMPARE(f.state.pane(), ContentViewState::Pane::noBoardSelected);
    }

    void searchReturnsWhereItWasOpened() {
        Fixture f;
        const auto inbox = board(QStringLiteral("Inbox"), false, QStringLiteral("inbox"));
        f.show({inbox});
        f.windows.openUpcoming();
        f.navigate();
        f.windows.showSearch();
        f.navigate();
        f.windows.showSearch(); // again: the first place is still remembered
        f.navigate();
        // Had the second request replaced the remembered place, that place would be search itself,
        // and closing search would lead back into it.
        QCOMPARE(f.state.previousSelection(), std::optional(SidebarSelection::upcoming()));
        f.state.closeSearch();
        f.navigate();
        QCOMPARE(f.state.selection(), std::optional(SidebarSelection::upcoming()));
    }

    void closingSearchWithoutAPlaceOpensTheMainBoard() {
        Fixture f;
        const auto inbox = board(QStringLiteral("Inbox"), false, QStringLiteral("inbox"));
        f.show({inbox});
        // With nothing selected when search opens, there is no place to return to, so closing
        // falls back to the main board, here the Inbox.
        f.state.requestSelection(std::nullopt);
        f.windows.showSearch();
        f.navigate();
        f.state.closeSearch();
        f.navigate();
        QCOMPARE(f.state.selection(), std::optional(SidebarSelection::board(inbox.id)));
    }

    void boardsPassKeepsTheSelectionValid_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("deleted") << QStringLiteral("deleted");
        QTest::newRow("merged") << QStringLiteral("merged");
        QTest::newRow("archived") << QStringLiteral("archived");
    }

    // Work is selected when a new set of boards arrives. Deleted, it is in neither list and the
    // selection falls back to the Inbox. Merged, it is still stored and names Home as its target,
    // so the selection follows to Home. Archived, it is in both lists, yet the selection leaves it
    // for the Inbox.
    void boardsPassKeepsTheSelectionValid() {
        QFETCH(QString, change);
        Fixture f;
        const auto inbox = board(QStringLiteral("Inbox"), false, QStringLiteral("inbox"));
        const auto work = board(QStringLiteral("Work"));
        const auto home = board(QStringLiteral("Home"));
        f.show({inbox, work, home});
        f.windows.openBoard(work.id);
        f.navigate();
        std::vector<BoardSnapshot> stored{inbox, home};
        std::vector<BoardSnapshot> visible{inbox, home};
        QUuid expected = inbox.id;
        if (change == QLatin1String("merged")) {
            auto merged = work;
            merged.mergedIntoBoardID = home.id;
            stored.push_back(merged);
            expected = home.id;
        } else if (change == QLatin1String("archived")) {
            auto archived = work;
            archived.isArchived = true;
            stored.push_back(archived);
            visible.push_back(archived);
        }
        f.state.setBoards(stored, visible);
        QCOMPARE(f.state.selection(), std::optional(SidebarSelection::board(expected)));
    }

    void newEntryGoesToTheDefaultBoardOutsideABoard() {
        Fixture f;
        const auto inbox = board(QStringLiteral("Inbox"), false, QStringLiteral("inbox"));
        const auto old = board(QStringLiteral("Old"), true);
        f.show({inbox, old});
        f.windows.openUpcoming();
        f.navigate();
        // Upcoming has no board of its own, so the new entry goes to the default board. Further
        // down an archived board is open, and the entry stays with that board.
        f.state.createEntry(EntryType::todo);
        // Read before navigate(), which takes the request away; the test dereferences it, so it
        // must still be pending here.
        QCOMPARE(f.windows.pendingNavigation()->destination, SidebarSelection::board(inbox.id));
        QCOMPARE(f.windows.pendingNavigation()->newEntryType, std::optional(EntryType::todo));
        f.navigate();
        f.windows.openBoard(old.id); // an archived board opened from the archive
        f.navigate();
        f.state.createEntry(EntryType::text);
        QCOMPARE(f.windows.pendingNavigation()->destination, SidebarSelection::board(old.id));
    }

    // A request applied by one main window is cleared, so a main window opened later starts from the launch
    // selection instead of replaying it.
    void aReopenedWindowDoesNotReplayAnOldRequest() {
        StoredBoards f(QStringLiteral("Work"));
        StoreHub& store = f.store;
        AppWindowCoordinator& windows = f.windows;
        AppPreferences& preferences = f.preferences;
        Board* inbox = f.inbox;
        Board* work = f.other;

        // Requested before a window exists. The first ContentView takes it while it is being
        // built, so it shows Completed and not the launch board.
        windows.openCompleted();
        {
            ContentView first(store, windows, preferences);
            QCOMPARE(first.state().pane(), ContentViewState::Pane::completed);
            QVERIFY(!windows.pendingNavigation());
            // A living ContentView applies the request within this call, so the selection can be
            // checked on the next line without a navigate() step.
            windows.openBoard(work->id());
            QCOMPARE(first.state().selection(), std::optional(SidebarSelection::board(work->id())));
            QVERIFY(first.boardPane());
        }
        // The first window ended on Work, but with no request left the launch board decides, so
        // this one starts on the Inbox.
        ContentView second(store, windows, preferences);
        QCOMPARE(second.state().selection(), std::optional(SidebarSelection::board(inbox->id())));
    }

    // The window is named after what it shows, so the task bar and the window switcher tell windows apart.
    void windowTitleFollowsThePane_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("title");
        QTest::newRow("a board") << "Work"
                                 << "Work";
        // Qt treats "[*]" in a window title as the place of the modified mark and takes it out, so
        // a board name that contains it has to be escaped to be shown in full.
        QTest::newRow("a name with the modified mark") << "Plans [*]"
                                                       << "Plans [*]";
        QTest::newRow("upcoming") << "upcoming"
                                  << "Upcoming";
        QTest::newRow("completed") << "completed"
                                   << "Completed";
        QTest::newRow("search") << "search"
                                << "Search";
        QTest::newRow("archived boards") << "archived"
                                         << "Archived Boards";
    }

    void windowTitleFollowsThePane() {
        QFETCH(QString, destination);
        QFETCH(QString, title);
        // The destination word also names the second board. In the first two rows that board is
        // opened and its name is the title; in the others it just sits in the store.
        StoredBoards f(destination);
        StoreHub& store = f.store;
        AppWindowCoordinator& windows = f.windows;
        AppPreferences& preferences = f.preferences;
        ModelContext& context = *f.context;
        Board* inbox = f.inbox;
        Board* work = f.other;
        // Declared after f, so the window and the ContentView it owns are destroyed before the
        // store, coordinator and preferences they refer to.
        QMainWindow window;
        auto* content = new ContentView(store, windows, preferences, &window);
        window.setCentralWidget(content);
        window.show();
        // The title is read from the native window, and windowHandle() is null until that exists,
        // so the window is shown first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // What the window manager is told: the title with any "[*]" mark read.
        const auto shown = [&window] { return window.windowHandle()->title(); };
        QCOMPARE(shown(), QStringLiteral("Inbox"));

        if (destination == QStringLiteral("upcoming"))
            windows.openUpcoming();
        else if (destination == QStringLiteral("completed"))
            windows.openCompleted();
        else if (destination == QStringLiteral("search"))
            windows.showSearch();
        else if (destination == QStringLiteral("archived"))
            windows.openArchived();
        else
            windows.openBoard(work->id());
        QCOMPARE(shown(), title);

        // A rename shows at once; leaving for a pane without a title names the application.
        QVERIFY(BoardService{context}.renameBoard(*inbox, QStringLiteral("Mail"), 10).ok());
        windows.openBoard(inbox->id());
        QCOMPARE(shown(), QStringLiteral("Mail"));
        // Now the board on show is renamed, and the title has to follow without a new request. The
        // check below polls, which leaves room for an update that arrives through the event loop.
        QVERIFY(BoardService{context}.renameBoard(*inbox, QStringLiteral("Post"), 11).ok());
        QTRY_COMPARE(shown(), QStringLiteral("Post"));
        content->state().requestSelection(std::nullopt);
        QCOMPARE(shown(), QStringLiteral("Varnik"));
    }
};

VARNIK_WIDGET_TEST_MAIN(MainWindowNavigationTests)
#include "tst_main_window_navigation.moc"
