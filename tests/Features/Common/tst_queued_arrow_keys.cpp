#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardController.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Board/BoardEntryRow.h"
#include "Features/Common/KeyboardHold.h"
#include "Features/Completed/CompletedController.h"
#include "Features/Completed/CompletedTodoRow.h"
#include "Features/Completed/CompletedView.h"
#include "Features/Search/NavigationSearchFieldWidget.h"
#include "Features/Search/SearchView.h"
#include "Features/Sidebar/SidebarBoardListView.h"
#include "Features/Sidebar/SidebarView.h"
#include "Features/Upcoming/TodoListScrollView.h"
#include "Features/Upcoming/UpcomingEntryRow.h"
#include "Features/Upcoming/UpcomingView.h"
#include "Services/BoardService.h"

#include <QKeyEvent>
#include <QListView>
#include <QScrollArea>
#include <QtTest>

using namespace varnik;
using namespace varnik::test;

namespace {

constexpr int rowCount = 450;
constexpr int queuedKeys = 400;

// Board A holds `rowCount` todos due on days of 2040 and board B `rowCount` completed ones, an hour apart;
// every text reads "plan review <n>"; `rowCount` boards more fill the sidebar.
struct Store {
    EntryStore store{specs(), boardSpecs()};
    StoreHub hub;

    static QStringList specs() {
        QStringList list;
        const Timestamp start = now() - 3600;
        for (int i = 0; i < rowCount; ++i) {
            list.append(QStringLiteral("due%1 A todo %1 - - %2").arg(i).arg(20400101 + i % 28));
            list.append(QStringLiteral("done%1 B todo %1 c %2").arg(i).arg(start - 3600.0 * i, 0, 'f', 0));
        }
        return list;
    }
    static QStringList boardSpecs() {
        QStringList list{QStringLiteral("A 1 0"), QStringLiteral("B 2 1")};
        for (int i = 0; i < rowCount; ++i)
            list.append(QStringLiteral("S%1 %2 %2").arg(i).arg(i + 2));
        return list;
    }
    Store() {
        for (int i = 0; i < rowCount; ++i) {
            store[QStringLiteral("due%1").arg(i)]->setContent(QStringLiteral("plan review %1").arg(i));
            store[QStringLiteral("done%1").arg(i)]->setContent(QStringLiteral("plan review %1").arg(i));
        }
        if (!store.context->save())
            qFatal("cannot save the fixture");
        hub.setContext(store.container, *store.context);
    }
};

// The whole row in the viewport, or as much of it as the viewport holds.
bool inView(const QWidget& row, const QWidget& viewport) {
    const QRect at(row.mapTo(&viewport, QPoint()), row.size());
    return row.isVisible() && (at & viewport.rect()).height() == std::min(at.height(), viewport.height());
}

bool inView(const QListView& list, int row) {
    const QRect at = list.visualRect(list.model()->index(row, 0));
    return at.isValid() &&
           (at & list.viewport()->rect()).height() == std::min(at.height(), list.viewport()->height());
}

// A shown list that the arrow keys walk.
struct KeyedList {
    std::unique_ptr<QWidget> window;
    QWidget* keys = nullptr;
    // The selection's place in the list's keyboard order; -1: none.
    std::function<int()> selected;
    // What the selected row shows: whether it is drawn highlighted, and in view.
    std::function<bool()> highlighted;
    std::function<bool()> shown;
};

KeyedList boardList(Store& fixture) {
    auto view = std::make_unique<BoardContentView>(
        BoardContentView::Options{.store = fixture.hub, .boardID = fixture.store.board("A")->id()});
    BoardContentView* board = view.get();
    const auto row = [board]() -> const BoardEntryRow* {
        const auto& id = board->controller().state().selectedEntryID;
        return id ? board->row(*id) : nullptr;
    };
    return {.window = std::move(view),
            .keys = &board->list(),
            .selected =
                [board] {
                    const auto& id = board->controller().state().selectedEntryID;
                    return id ? int(board->displayedIds().indexOf(*id)) : -1;
                },
            .highlighted = [row] { return row() && row()->flags().isSelected; },
            .shown = [board, row] { return row() && inView(*row(), *board->scrollArea().viewport()); }};
}

template <typename View, typename Row>
KeyedList todoList(Store& fixture, std::function<QList<QUuid>(View&)> order) {
    auto view = std::make_unique<View>(typename View::Options{
        .environment = {.contextSource = [&fixture] { return fixture.store.context.get(); }}});
    View* pane = view.get();
    const auto row = [pane]() -> const Row* {
        const auto& id = pane->controller().selectedEntryID();
        const auto* list = pane->template findChild<TodoListScrollView*>();
        return id ? qobject_cast<const Row*>(list->row(*id)) : nullptr;
    };
    return {.window = std::move(view),
            .keys = pane,
            .selected =
                [pane, order] {
                    const auto& id = pane->controller().selectedEntryID();
                    return id ? int(order(*pane).indexOf(*id)) : -1;
                },
            .highlighted = [row] { return row() && row()->isSelected(); },
            .shown =
                [pane, row] {
                    return row() &&
                           inView(*row(), *pane->template findChild<TodoListScrollView*>()->viewport());
                }};
}

KeyedList searchList(Store& fixture) {
    auto view = std::make_unique<SearchView>(fixture.hub);
    SearchView* pane = view.get();
    pane->field().setText(QStringLiteral("plan review"));
    pane->state().refresh(); // what the typing pause ends in
    return {.window = std::move(view),
            .keys = &pane->field(),
            .selected = [pane] { return pane->state().selectedRow().value_or(-1); },
            // The delegate draws the selection from the state's selected row.
            .highlighted = [pane] { return pane->state().selectedRow().has_value(); },
            .shown =
                [pane] {
                    const std::optional<int> row = pane->state().selectedRow();
                    return row && inView(pane->list(), *row);
                }};
}

KeyedList sidebarList(Store& fixture) {
    auto view =
        std::make_unique<SidebarView>([&fixture]() -> ModelContext* { return fixture.store.context.get(); });
    view->setBoards(SidebarBoardItem::of(BoardService::activeBoards(
        *fixture.store.context->fetch(BoardFetch{.sortBy = standardBoardOrder()}))));
    QListView* list = &view->boardList();
    return {
        .window = std::move(view),
        .keys = list,
        .selected = [list] { return list->currentIndex().row(); },
        .highlighted = [list] { return list->currentIndex().isValid(); },
        .shown =
            [list] { return list->currentIndex().isValid() && inView(*list, list->currentIndex().row()); }};
}

KeyedList keyedList(const QString& list, Store& fixture) {
    return list == QLatin1String("board") ? boardList(fixture)
           : list == QLatin1String("upcoming")
               ? todoList<UpcomingView, UpcomingEntryRow>(fixture,
                                                          [](UpcomingView& view) {
                                                              return UpcomingController::keyboardIDs(
                                                                  view.controller().groups(now()));
                                                          })
           : list == QLatin1String("completed")
               ? todoList<CompletedView, CompletedTodoRow>(
                     fixture, [](CompletedView& view) { return view.controller().visibleIDs(); })
           : list == QLatin1String("search") ? searchList(fixture)
                                             : sidebarList(fixture);
}

// Shown, active, with the keyboard and its first row selected.
bool showWithFirstRowSelected(KeyedList& keyed) {
    keyed.window->resize(700, 600);
    keyed.window->show();
    if (!QTest::qWaitForWindowExposed(keyed.window.get()))
        return false;
    QApplication::setActiveWindow(keyed.window.get());
    keyed.keys->setFocus(Qt::OtherFocusReason);
    // The first row selected by the first Down (the sidebar's current row is its first already).
    if (keyed.selected() != 0)
        QTest::keyClick(keyed.keys, Qt::Key_Down);
    return QTest::qWaitFor([&] { return keyed.selected() == 0; });
}

void listRows() {
    QTest::addColumn<QString>("list");
    QTest::newRow("board") << "board";
    QTest::newRow("Upcoming") << "upcoming";
    QTest::newRow("Completed") << "completed";
    QTest::newRow("search results") << "search";
    QTest::newRow("sidebar") << "sidebar";
}

} // namespace

class QueuedArrowKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A held Down key whose repeats pile up while the window is busy: all of them queued at once, the list
    // ends on the row as many rows further down, that row drawn highlighted and scrolled into view, in every
    // list the arrow keys walk (rows far below the first page, not yet built when the keys come).
    void queuedDownKeysEndOnTheirRowInView_data() { listRows(); }
    void queuedDownKeysEndOnTheirRowInView() {
        QFETCH(QString, list);
        Store fixture;
        KeyedList keyed = keyedList(list, fixture);
        QVERIFY(showWithFirstRowSelected(keyed));

        for (int i = 0; i < queuedKeys; ++i) {
            QCoreApplication::postEvent(
                keyed.keys, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true));
            QCoreApplication::postEvent(
                keyed.keys, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true));
        }
        QTRY_COMPARE_WITH_TIMEOUT(keyed.selected(), queuedKeys, 30'000);
        QTRY_VERIFY2_WITH_TIMEOUT(keyed.highlighted(), "the row the keys end on is drawn highlighted",
                                  10'000);
        QTRY_VERIFY2_WITH_TIMEOUT(keyed.shown(), "the row the keys end on is in view", 10'000);
    }

    // A held key's repeats reach the window together, as the windowing system delivers keys that came while
    // the window was busy: each moves the selection as it comes, none waits a turn for the rows to follow
    // the one before (which would make a key cost a whole layout of the list), down and back up.
    void arrowKeysThroughTheWindowActAsTheyCome_data() { listRows(); }
    void arrowKeysThroughTheWindowActAsTheyCome() {
        QFETCH(QString, list);
        Store fixture;
        KeyedList keyed = keyedList(list, fixture);
        QVERIFY(showWithFirstRowSelected(keyed));
        QWindow* window = keyed.window->windowHandle();

        for (const auto& [key, expected] : {std::pair(Qt::Key_Down, queuedKeys), std::pair(Qt::Key_Up, 0)}) {
            for (int i = 0; i < queuedKeys; ++i) {
                qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, QString(), true, 1);
                qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, QString(), true, 1);
            }
            QCOMPARE(keyed.selected(), expected);
            QVERIFY2(!KeyboardHold::isHeld(window), "the keys after an arrow key wait for nothing");
            QTRY_VERIFY2_WITH_TIMEOUT(keyed.highlighted() && keyed.shown(),
                                      "the row the keys end on is drawn highlighted in view", 10'000);
        }
    }
};

QTEST_MAIN(QueuedArrowKeysTest)
#include "tst_queued_arrow_keys.moc"
