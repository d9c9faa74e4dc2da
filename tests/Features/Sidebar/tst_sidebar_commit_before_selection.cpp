// The sidebar inside the main window's split view while an open editor refuses to be left: a board row's
// click, the search button, "New Board" and the footer leave the shown pane alone (the editor keeps its
// text); once the editor lets go, the same choice shows its pane.
#include "App/AppWindowCoordinator.h"
#include "App/ContentView.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Editor/EditorCommitView.h"
#include "Features/Sidebar/BoardNameDialog.h"
#include "Features/Sidebar/SidebarBoardListView.h"
#include "Features/Sidebar/SidebarButtonWidget.h"
#include "Features/Sidebar/SidebarView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace varnik;
using namespace varnik::test;

namespace {

// Members are destroyed in reverse order, so `window` goes first and takes its child widgets with
// it while the preferences, window coordinator, hub and store they were built on still exist.
struct Fixture {
    EntryStore store{{}, {"Inbox 1 0 inbox - - s", "A 2 1", "B 3 2"}};
    StoreHub hub;
    AppWindowCoordinator windows{QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory()};
    AppPreferences preferences{std::make_shared<AppPreferencesMemoryBackend>()};
    QWidget window;
    ContentView* content = nullptr;
    bool editorAllowsLeaving = false;
    int commits = 0;

    Fixture() {
        // The hub gets its context before the content view is built on it, so the view starts with
        // the Inbox already there to select.
        hub.setContext(store.container, *store.context);
        content = new ContentView(hub, windows, preferences, &window);
        // A child of the same window as the content view, and owned by it. It stands in for an
        // open editor: `commit` only counts and `canLeave` answers with the flag.
        auto* editor = new EditorCommitView(&window);
        editor->commit = [this] { ++commits; };
        editor->canLeave = [this] { return editorAllowsLeaving; };
        windows.registerWindow(&window, AppWindowKind::main);
        content->resize(900, 600);
        window.resize(900, 600);
        // Clicks are aimed at laid-out geometry, so the sizes are set and the window shown before
        // a test acts.
        window.show();
    }
    SidebarView& sidebar() { return content->sidebar(); }
    // Finds a button by its accessible name, so the strings passed in must match the sidebar's
    // wording exactly.
    SidebarButtonWidget* button(const QString& accessibleName) {
        for (auto* button : sidebar().findChildren<SidebarButtonWidget*>()) {
            if (button->accessibleName() == accessibleName)
                return button;
        }
        return nullptr;
    }
    // Looks the row up by board id, so it does not depend on the order shown. The click goes to
    // the viewport because `visualRect` is in viewport coordinates.
    void clickRow(const QString& board) {
        SidebarBoardListView& list = sidebar().boardList();
        const auto row = list.boardModel().rowOf(store.board(board)->id());
        QVERIFY(row);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualRect(list.boardModel().index(*row)).center());
    }
    // The dialog must be open once the click returns, without blocking, because the next lines
    // fill it in. It opens even while the editor refuses, as both rounds of the test come through
    // here.
    void createBoard(const QString& name) {
        QTest::mouseClick(sidebar().findChild<SidebarButtonWidget*>(QStringLiteral("newBoard")),
                          Qt::LeftButton);
        BoardNameDialog* dialog = sidebar().nameDialog();
        QVERIFY(dialog);
        dialog->field().setText(name);
        dialog->acceptButton().click();
    }
};

} // namespace

class SidebarCommitBeforeSelectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choicesWaitForTheEditor_data() {
        QTest::addColumn<QString>("choice");
        QTest::newRow("board row") << QStringLiteral("row");
        QTest::newRow("search button") << QStringLiteral("search");
        QTest::newRow("New Board") << QStringLiteral("new");
        QTest::newRow("footer") << QStringLiteral("footer");
    }
    // Makes the same choice twice, first with an editor that refuses and then with one that lets
    // go. Only the flag changes in between, so the different outcome comes from the editor's
    // answer.
    void choicesWaitForTheEditor() {
        QFETCH(QString, choice);
        Fixture f;
        const auto inbox = SidebarSelection::board(f.store.board(QStringLiteral("Inbox"))->id());
        QCOMPARE(f.content->state().selection(), std::optional(inbox));
        const auto choose = [&] {
            if (choice == QLatin1String("row"))
                f.clickRow(QStringLiteral("B"));
            else if (choice == QLatin1String("search"))
                QTest::mouseClick(f.button(QStringLiteral("Search all boards")), Qt::LeftButton);
            else if (choice == QLatin1String("new"))
                f.createBoard(QStringLiteral("Garden"));
            else
                QTest::mouseClick(f.button(QStringLiteral("Completed todos")), Qt::LeftButton);
        };

        choose();
        // Shows that the choice reached the editor; without it, a click that missed its target
        // would also leave Inbox selected.
        QVERIFY(f.commits > 0);
        QCOMPARE(f.content->state().selection(), std::optional(inbox));

        f.editorAllowsLeaving = true;
        choose();
        const auto shown = f.content->state().selection();
        // Tests that there is a selection before reading it; the comparisons below rely on that.
        QVERIFY(shown && *shown != inbox);
        // The new board's id is not known here, so "New Board" is checked only for being a board
        // other than Inbox.
        if (choice == QLatin1String("row"))
            QCOMPARE(*shown, SidebarSelection::board(f.store.board(QStringLiteral("B"))->id()));
        else if (choice == QLatin1String("search"))
            QCOMPARE(*shown, SidebarSelection::search());
        else if (choice == QLatin1String("new"))
            QVERIFY(shown->isBoard());
        else
            QCOMPARE(*shown, SidebarSelection::completed());
    }
};

// Real widgets are created and clicked, so this test needs the full application object that
// `QTEST_MAIN` sets up.
QTEST_MAIN(SidebarCommitBeforeSelectionTest)
#include "tst_sidebar_commit_before_selection.moc"
