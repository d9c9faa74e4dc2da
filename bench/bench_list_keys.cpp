// Arrow keys in the lists a person walks with the keyboard, over the 100,000-entry dataset (its board of
// 1,000 entries, about 7,900 open scheduled todos, about 12,500 completed ones, 200 boards), each in a
// shown window offscreen: the board, Upcoming, Completed, the search pane's results and the sidebar.
// - one Down key to the painted frame that shows the next row highlighted and in view, a key at a time
//   down the list (the iteration's time; medianMs and maxMs beside it);
// - 400 Down keys queued at once (a held key the window could not keep up with) to the painted frame that
//   shows the 400th next row highlighted and in view;
// - a held key: 400 Down keys 4 ms apart, then 400 Up keys back, each reaching the window as the windowing
//   system's keys do (the window's own shortcuts and held keys see them first), from the last key of each run
//   to the painted frame that shows the row it ends on highlighted and in view (downMs, upMs; the time is the
//   slower of the two);
// - Upcoming and Completed from their making (what choosing them in the sidebar does) to the first painted
//   frame that holds rows, 10 times: medianMs, maxMs, and firstMs, the first time, which pays the process's
//   one-time costs (fonts, icons, styles) as a person's first opening of the pane does.
// Beside them, in the same run, the raw work: a repaint of the whole shown window (the floor of any frame),
// and the read of each list's todos from a fresh context with their grouping (medianMs and maxMs of 10).
#include "AppState/StoreHub.h"
#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardController.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Board/BoardEntryRow.h"
#include "Features/Completed/CompletedController.h"
#include "Features/Completed/CompletedFilter.h"
#include "Features/Completed/CompletedTodoGroup.h"
#include "Features/Completed/CompletedTodoRow.h"
#include "Features/Completed/CompletedView.h"
#include "Features/Search/NavigationSearchFieldWidget.h"
#include "Features/Search/SearchView.h"
#include "Features/Sidebar/SidebarBoardListView.h"
#include "Features/Sidebar/SidebarView.h"
#include "Features/Upcoming/TodoListScrollView.h"
#include "Features/Upcoming/TodoListSource.h"
#include "Features/Upcoming/UpcomingEntryRow.h"
#include "Features/Upcoming/UpcomingGroup.h"
#include "Features/Upcoming/UpcomingView.h"
#include "Models/Board.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/SearchService.h"
#include "support/Dataset.h"
#include "support/IterationTimes.h"
#include "support/PaintedFrame.h"

#include <QApplication>

#include <QKeyEvent>
#include <QListView>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace varnik;
using bench::PaintedFrame;
using bench::runFor;

namespace {

constexpr int queuedKeys = 400;
// A held key's repeats as fast as a desktop sends them.
constexpr int repeatIntervalMs = 4;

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

// A shown list the arrow keys walk.
struct KeyedList {
    QWidget* window = nullptr;
    QWidget* keys = nullptr;
    // The selection's place in the list's keyboard order; -1: none.
    std::function<int()> selected;
    // The selected row is drawn highlighted and in view.
    std::function<bool()> selectionShown;
    int rows = 0;

    void show() {
        window->resize(900, 700);
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            qFatal("the list was never shown");
        QApplication::setActiveWindow(window);
        keys->setFocus(Qt::OtherFocusReason);
        runFor(300);
        // The first row selected, as the first Down does.
        QTest::keyClick(keys, Qt::Key_Down);
        runFor(300);
        if (selected() != 0)
            qFatal("the first Down selected no first row");
    }
};

std::shared_ptr<ModelContainer> dataset() {
    static const std::shared_ptr<ModelContainer> container = bench::openSharedDataset();
    return container;
}

struct BoardList {
    std::unique_ptr<ModelContext> context = dataset()->makeContext();
    StoreHub hub;
    std::unique_ptr<BoardContentView> view;
    KeyedList list;

    BoardList() {
        hub.setContext(dataset(), *context);
        // The dataset's second board holds 1,000 entries.
        QUuid boardID;
        const auto boards = context->fetch(BoardFetch{.sortBy = standardBoardOrder()});
        for (const Board* board : *boards)
            if (board->sortOrder() == 1)
                boardID = board->id();
        view =
            std::make_unique<BoardContentView>(BoardContentView::Options{.store = hub, .boardID = boardID});
        list = {.window = view.get(),
                .keys = &view->list(),
                .selected =
                    [this] {
                        const auto& id = view->controller().state().selectedEntryID;
                        return id ? int(view->displayedIds().indexOf(*id)) : -1;
                    },
                .selectionShown =
                    [this] {
                        const auto& id = view->controller().state().selectedEntryID;
                        const BoardEntryRow* row = id ? view->row(*id) : nullptr;
                        return row && row->flags().isSelected && inView(*row, *view->scrollArea().viewport());
                    }};
        list.show();
        list.rows = int(view->displayedIds().size());
    }
};

// Upcoming and Completed share their list: keys go to the view, the selection is a row of its scroll view.
template <typename View, typename Row> struct TodoPaneList {
    std::unique_ptr<ModelContext> context = dataset()->makeContext();
    std::unique_ptr<View> view;
    QList<QUuid> order;
    KeyedList list;

    // `keyboardOrder` gives the rows' ids in the order the arrow keys walk them.
    explicit TodoPaneList(const std::function<QList<QUuid>(View&)>& keyboardOrder) {
        view = std::make_unique<View>(
            typename View::Options{.environment = {.contextSource = [this] { return context.get(); }}});
        order = keyboardOrder(*view);
        list = {.window = view.get(),
                .keys = view.get(),
                .selected =
                    [this] {
                        const auto& id = view->controller().selectedEntryID();
                        return id ? int(order.indexOf(*id)) : -1;
                    },
                .selectionShown =
                    [this] {
                        const auto& id = view->controller().selectedEntryID();
                        const auto* scroll = view->template findChild<TodoListScrollView*>();
                        const auto* row = id ? qobject_cast<Row*>(scroll->row(*id)) : nullptr;
                        return row && row->isSelected() && inView(*row, *scroll->viewport());
                    },
                .rows = int(order.size())};
        list.show();
    }
};

struct UpcomingList : TodoPaneList<UpcomingView, UpcomingEntryRow> {
    UpcomingList()
        : TodoPaneList([](UpcomingView& view) {
            return UpcomingController::keyboardIDs(view.controller().groups(now()));
        }) {}
};

struct CompletedList : TodoPaneList<CompletedView, CompletedTodoRow> {
    CompletedList()
        : TodoPaneList([](CompletedView& view) { return view.controller().visibleIDs(); }) {}
};

struct SearchList {
    std::unique_ptr<ModelContext> context = dataset()->makeContext();
    StoreHub hub;
    std::unique_ptr<SearchView> view;
    KeyedList list;

    SearchList() {
        hub.setContext(dataset(), *context);
        view = std::make_unique<SearchView>(hub);
        list = {.window = view.get(),
                .keys = &view->field(),
                .selected = [this] { return view->state().selectedRow().value_or(-1); },
                .selectionShown =
                    [this] {
                        const std::optional<int> row = view->state().selectedRow();
                        return row && inView(view->list(), *row);
                    }};
        view->resize(900, 700);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("the search pane was never shown");
        view->field().setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(&view->field(), QStringLiteral("plan review"));
        QElapsedTimer clock;
        clock.start();
        while (view->list().model()->rowCount() == 0 && clock.elapsed() < 60'000)
            runFor(50);
        list.rows = view->list().model()->rowCount();
        runFor(300);
        if (list.selected() != 0) {
            QTest::keyClick(list.keys, Qt::Key_Down);
            runFor(300);
        }
        if (list.selected() != 0)
            qFatal("the search pane selected no first row");
    }
};

struct SidebarList {
    std::unique_ptr<ModelContext> context = dataset()->makeContext();
    std::unique_ptr<SidebarView> view;
    KeyedList list;

    SidebarList() {
        view = std::make_unique<SidebarView>([this]() -> ModelContext* { return context.get(); });
        auto boards = *context->fetch(BoardFetch{.sortBy = standardBoardOrder()});
        view->setBoards(SidebarBoardItem::of(BoardService::activeBoards(boards)));
        QListView& boardList = view->boardList();
        list = {.window = view.get(),
                .keys = &boardList,
                .selected = [&boardList] { return boardList.currentIndex().row(); },
                .selectionShown =
                    [&boardList] {
                        return boardList.currentIndex().isValid() &&
                               inView(boardList, boardList.currentIndex().row());
                    },
                .rows = boardList.model()->rowCount()};
        view->resize(260, 700);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("the sidebar was never shown");
        boardList.setFocus(Qt::OtherFocusReason);
        boardList.setCurrentIndex(boardList.model()->index(0, 0));
        runFor(300);
    }
};

// One Down at a time down the list: each key to the painted frame that shows the next row highlighted and
// in view. The first rows up to the end of the list, then from the top again.
template <typename List> void BM_ArrowKeyPainted(benchmark::State& state) {
    List pane;
    KeyedList& list = pane.list;
    std::vector<double> times;
    for (auto _ : state) {
        if (list.selected() + 1 >= list.rows) {
            QTest::keyClick(list.keys, Qt::Key_Home);
            runFor(300);
        }
        const int expected = list.selected() + 1;
        QElapsedTimer clock;
        PaintedFrame frame(*list.window, clock,
                           [&] { return list.selected() == expected && list.selectionShown(); });
        clock.start();
        QTest::keyClick(list.keys, Qt::Key_Down);
        const std::optional<double> painted = frame.wait();
        if (!painted) {
            state.SkipWithError("the next row was never painted highlighted in view");
            break;
        }
        times.push_back(*painted);
        state.SetIterationTime(*painted / 1000.0);
    }
    bench::reportMedianAndMax(state, times);
    state.counters["rows"] = list.rows;
}

// 400 Down keys queued at once, as a held key's repeats pile up while the window is busy: from queueing them
// to the painted frame that shows the row they end on highlighted and in view.
template <typename List> void BM_QueuedArrowKeysPainted(benchmark::State& state) {
    List pane;
    KeyedList& list = pane.list;
    for (auto _ : state) {
        const int expected = std::min(list.selected() + queuedKeys, list.rows - 1);
        QElapsedTimer clock;
        PaintedFrame frame(*list.window, clock,
                           [&] { return list.selected() == expected && list.selectionShown(); });
        clock.start();
        for (int i = 0; i < queuedKeys; ++i) {
            QCoreApplication::postEvent(
                list.keys, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true));
            QCoreApplication::postEvent(
                list.keys, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true));
        }
        const std::optional<double> painted = frame.wait(120'000);
        if (!painted) {
            state.SkipWithError("the row the keys end on was never painted highlighted in view");
            break;
        }
        state.SetIterationTime(*painted / 1000.0);
        QTest::keyClick(list.keys, Qt::Key_Home);
        runFor(500);
    }
    state.counters["rows"] = list.rows;
}

// `count` presses of `key`, `repeatIntervalMs` apart, to the window as the windowing system delivers them:
// the keys pile up while the event loop is busy and arrive together on its next turn. Answers the
// milliseconds from the last key to the painted frame that shows the row they end on highlighted and in view.
std::optional<double> heldKeySettles(KeyedList& list, Qt::Key key, int count) {
    const int expected =
        std::clamp(list.selected() + (key == Qt::Key_Down ? count : -count), 0, list.rows - 1);
    QWindow* window = list.window->windowHandle();
    QElapsedTimer clock;
    PaintedFrame frame(*list.window, clock,
                       [&] { return list.selected() == expected && list.selectionShown(); });
    int sent = 0;
    QTimer repeats;
    repeats.setTimerType(Qt::PreciseTimer);
    repeats.setInterval(1);
    QObject::connect(&repeats, &QTimer::timeout, [&] {
        while (sent < count && clock.elapsed() >= qint64(sent) * repeatIntervalMs) {
            qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, QString(), sent > 0, 1);
            qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, QString(), sent > 0, 1);
            ++sent;
        }
        if (sent == count)
            repeats.stop();
    });
    clock.start();
    repeats.start();
    const std::optional<double> painted = frame.wait(120'000);
    if (!painted)
        return std::nullopt;
    return std::max(0.0, *painted - double(count - 1) * repeatIntervalMs);
}

// A held Down key 400 rows down the list, then a held Up key back: each from its last key to the painted
// frame that shows where it ends.
template <typename List> void BM_HeldArrowKeySettles(benchmark::State& state) {
    List pane;
    KeyedList& list = pane.list;
    std::vector<double> down;
    std::vector<double> up;
    for (auto _ : state) {
        const std::optional<double> downMs = heldKeySettles(list, Qt::Key_Down, queuedKeys);
        runFor(300);
        const std::optional<double> upMs =
            downMs ? heldKeySettles(list, Qt::Key_Up, queuedKeys) : std::nullopt;
        if (!upMs) {
            state.SkipWithError("the row a held key ends on was never painted highlighted in view");
            break;
        }
        down.push_back(*downMs);
        up.push_back(*upMs);
        state.SetIterationTime(std::max(*downMs, *upMs) / 1000.0);
        runFor(300);
    }
    const auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times.empty() ? 0.0 : times.at(times.size() / 2);
    };
    state.counters["downMs"] = median(down);
    state.counters["upMs"] = median(up);
    state.counters["rows"] = list.rows;
}

// The raw work beneath a key's frame: the whole shown window painted again.
template <typename List> void BM_WindowRepaintRaw(benchmark::State& state) {
    List pane;
    for (auto _ : state)
        pane.list.window->repaint();
}

// A pane from its making to the first painted frame that holds rows, on a fresh context as a new window
// reads it.
template <typename View, typename Row> void BM_OpenToFirstRowsPainted(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        auto context = dataset()->makeContext();
        QWidget window;
        window.resize(900, 700);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the window was never shown");
        QElapsedTimer clock;
        PaintedFrame frame(window, clock, [&] { return window.findChild<Row*>() != nullptr; });
        clock.start();
        auto* view = new View(
            typename View::Options{.environment = {.contextSource = [&] { return context.get(); }}}, &window);
        view->resize(window.size());
        view->show();
        const std::optional<double> painted = frame.wait();
        if (!painted) {
            state.SkipWithError("no row was ever painted");
            break;
        }
        times.push_back(*painted);
        state.SetIterationTime(*painted / 1000.0);
    }
    bench::reportMedianAndMax(state, times);
    state.counters["firstMs"] = times.empty() ? 0 : times.front();
}

// Times `readAndGroup` on a fresh context each iteration, as the pane's opening reads one (the context's
// teardown is left out, as it is from the pane's time); `readAndGroup` answers the todos read.
void readAndGroupRaw(benchmark::State& state, const std::function<qsizetype(ModelContext&)>& readAndGroup) {
    std::vector<double> times;
    qsizetype count = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto context = dataset()->makeContext();
        count = readAndGroup(*context);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    bench::reportMedianAndMax(state, times);
    state.counters["todos"] = double(count);
}

// The raw work beneath opening Upcoming: its todos read from a fresh context and grouped by time.
void BM_UpcomingReadAndGroupRaw(benchmark::State& state) {
    readAndGroupRaw(state, [](ModelContext& context) {
        TodoListSource source([&] { return &context; }, TodoListSource::upcomingTodos());
        const auto groups = UpcomingGroup::groups(source.items(), now(), QTimeZone::systemTimeZone(), {});
        benchmark::DoNotOptimize(groups.size());
        return source.items().size();
    });
}

// The raw work beneath opening Completed: its todos read from a fresh context and grouped by day.
void BM_CompletedReadAndGroupRaw(benchmark::State& state) {
    readAndGroupRaw(state, [](ModelContext& context) {
        TodoListSource source([&] { return &context; }, TodoListSource::completedTodos());
        const LocalCalendar calendar = LocalCalendar::current();
        const auto groups = CompletedTodoGroup::groupsOfPointers(
            CompletedFilter().passing(source.items(), now(), calendar, nullptr), calendar);
        benchmark::DoNotOptimize(groups.size());
        return source.items().size();
    });
}

} // namespace

#define VARNIK_LIST_KEY_BENCHMARKS(List)                                                                     \
    BENCHMARK_TEMPLATE(BM_ArrowKeyPainted, List)                                                             \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseManualTime()                                                                                    \
        ->Iterations(60);                                                                                    \
    BENCHMARK_TEMPLATE(BM_QueuedArrowKeysPainted, List)                                                      \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseManualTime()                                                                                    \
        ->Iterations(1);                                                                                     \
    BENCHMARK_TEMPLATE(BM_WindowRepaintRaw, List)->Unit(benchmark::kMillisecond)

VARNIK_LIST_KEY_BENCHMARKS(BoardList);
VARNIK_LIST_KEY_BENCHMARKS(UpcomingList);
VARNIK_LIST_KEY_BENCHMARKS(CompletedList);
VARNIK_LIST_KEY_BENCHMARKS(SearchList);
VARNIK_LIST_KEY_BENCHMARKS(SidebarList);
// The board beside the todo lists, in one run: a held key on 1,000 entries settles as soon as on Upcoming's
// and Completed's thousands.
#define VARNIK_HELD_KEY_BENCHMARK(List)                                                                      \
    BENCHMARK_TEMPLATE(BM_HeldArrowKeySettles, List)                                                         \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseManualTime()                                                                                    \
        ->Iterations(3)
VARNIK_HELD_KEY_BENCHMARK(BoardList);
VARNIK_HELD_KEY_BENCHMARK(UpcomingList);
VARNIK_HELD_KEY_BENCHMARK(CompletedList);
// 10 openings each: enough for a maximum worth reading beside the median.
BENCHMARK_TEMPLATE(BM_OpenToFirstRowsPainted, UpcomingView, UpcomingEntryRow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_UpcomingReadAndGroupRaw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_TEMPLATE(BM_OpenToFirstRowsPainted, CompletedView, CompletedTodoRow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_CompletedReadAndGroupRaw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.info=false\nvarnik.*.debug=false"));
    bench::sharedDatasetPath(); // generated before the clock starts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
