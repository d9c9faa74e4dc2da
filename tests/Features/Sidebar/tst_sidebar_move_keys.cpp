// The sidebar's move keys in the main window's split view: a board clicked (or chosen with Return) in the
// sidebar keeps the keyboard there, so Ctrl+Shift+Up and Down, the keys its menu shows, move that board; Tab
// still reaches the board's entries.
#include "App/AppWindowCoordinator.h"
#include "App/ContentView.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Sidebar/SidebarBoardListView.h"
#include "Features/Sidebar/SidebarView.h"
#include "Persistence/ModelContext.h"

#include <QApplication>
#include <QTest>

using namespace varnik;
using namespace varnik::test;

namespace {

// Drives the sidebar inside a real window. The fixture fills a store with Inbox, A and B, hands
// its context to the hub before the content view is built from that hub, then shows and activates
// the window, because the tests read the application's focus widget. A test picks a board by mouse
// or Return, waits for the selection, checks that the list still has the focus and sends the next
// key to the focused widget. The outcome is read from the store's board order or from where the
// focus lands.
struct Fixture {
    EntryStore store{{"a1 A text 0"}, {"Inbox 1 0 inbox - - s", "A 2 1", "B 3 2"}};
    StoreHub hub;
    AppWindowCoordinator windows{QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory()};
    AppPreferences preferences{std::make_shared<AppPreferencesMemoryBackend>()};
    QWidget window;
    ContentView* content = nullptr;

    Fixture() {
        hub.setContext(store.container, *store.context);
        content = new ContentView(hub, windows, preferences, &window);
        windows.registerWindow(&window, AppWindowKind::main);
        content->resize(900, 600);
        window.resize(900, 600);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    SidebarBoardListView& list() { return content->sidebar().boardList(); }
    // The board must exist in the store, since its pointer is used unchecked; a board without a
    // row gives a null rectangle. The rectangle is in viewport coordinates, which is why the
    // clicks go to the viewport.
    QRect rowRect(const QString& board) {
        const auto row = list().boardModel().rowOf(store.board(board)->id());
        return row ? list().visualRect(list().boardModel().index(*row)) : QRect();
    }
    // The boards' names in the order the store keeps.
    QStringList order() {
        // Reads through a new context, not the one the hub was given. A failed fetch leaves the
        // list empty, which cannot match the three expected names.
        auto fresh = store.freshContext();
        QStringList names;
        if (const auto boards = fresh->fetch(BoardFetch{.sortBy = standardBoardOrder()}))
            for (const Board* board : *boards)
                names.append(board->name());
        return names;
    }
};

} // namespace

class SidebarMoveKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theChosenBoardMovesWithTheMenuKeys_data() {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("expected");
        // From Inbox, A, B, moving B up and moving A down give the same result, so the three rows
        // expect one order.
        QTest::newRow("click, Ctrl+Shift+Up") << false << int(Qt::Key_Up) << QStringList{"Inbox", "B", "A"};
        QTest::newRow("click, Ctrl+Shift+Down")
            << false << int(Qt::Key_Down) << QStringList{"Inbox", "B", "A"};
        QTest::newRow("Return, Ctrl+Shift+Up") << true << int(Qt::Key_Up) << QStringList{"Inbox", "B", "A"};
    }
    void theChosenBoardMovesWithTheMenuKeys() {
        QFETCH(bool, byKey);
        QFETCH(int, key);
        QFETCH(QStringList, expected);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // The Down rows use A, because B is already last; byKey is not looked at for them.
        if (key == Qt::Key_Down) {
            // A is the one to move down: click it.
            QTest::mouseClick(f.list().viewport(), Qt::LeftButton, {},
                              f.rowRect(QStringLiteral("A")).center());
        } else if (byKey) {
            f.list().setFocus(Qt::TabFocusReason);
            f.list().setCurrentIndex(f.list().boardModel().index(
                *f.list().boardModel().rowOf(f.store.board(QStringLiteral("B"))->id())));
            QTest::keyClick(&f.list(), Qt::Key_Return);
        } else {
            QTest::mouseClick(f.list().viewport(), Qt::LeftButton, {},
                              f.rowRect(QStringLiteral("B")).center());
        }
        const QString chosen = key == Qt::Key_Down ? QStringLiteral("A") : QStringLiteral("B");
        // The choice may arrive through the event loop, so this polls before the focus is
        // examined.
        QTRY_COMPARE(f.content->state().selection(),
                     std::optional(SidebarSelection::board(f.store.board(chosen)->id())));
        // Whatever the shown board queues for itself has run.
        QTest::qWait(50);
        // Taking the receiver from the application, not from the fixture, shows that the keys go
        // where a person's typing would.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY2(focused == &f.list(), qPrintable(focused ? focused->objectName() : QStringLiteral("none")));
        QTest::keyClick(focused, Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(f.order(), expected);
    }

    void tabReachesTheBoardsEntriesFromTheSidebar() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::mouseClick(f.list().viewport(), Qt::LeftButton, {}, f.rowRect(QStringLiteral("A")).center());
        QTRY_VERIFY(f.content->findChild<BoardEntryListView*>());
        QTest::qWait(50);
        QCOMPARE(QApplication::focusWidget(), &f.list());
        // The limit of 20 turns a focus chain that never reaches the entries into a failure below
        // instead of an endless loop.
        for (int tab = 0; tab < 20 && !qobject_cast<BoardEntryListView*>(QApplication::focusWidget()); ++tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(qobject_cast<BoardEntryListView*>(QApplication::focusWidget()));
    }
};

QTEST_MAIN(SidebarMoveKeysTest)
#include "tst_sidebar_move_keys.moc"
