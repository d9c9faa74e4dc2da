// Reaching far rows of Upcoming and Completed over the 100,000-entry dataset (about 7,900 open scheduled
// todos, about 12,500 completed ones), each pane in a shown window offscreen, from the input to the painted
// frame that shows the row asked for in view:
// - Up with nothing selected, which selects the last todo;
// - Completed asked to show its oldest todo (a search result opened);
// - the scroll bar taken to its end;
// and the process's resident memory after opening Completed and after scrolling through the whole of it,
// a page at a time (openedMiB, scrolledMiB, growthMiB). Beside them, in the same run, the raw read of each
// list's todos from a fresh context.
#include "Features/Completed/CompletedController.h"
#include "Features/Completed/CompletedView.h"
#include "Features/Upcoming/TodoListScrollView.h"
#include "Features/Upcoming/TodoListSource.h"
#include "Features/Upcoming/UpcomingController.h"
#include "Features/Upcoming/UpcomingView.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/Reminders/ScheduleClock.h"
#include "support/Dataset.h"
#include "support/IterationTimes.h"
#include "support/PaintedFrame.h"
#include "support/ProcessMemory.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace varnik;
using bench::PaintedFrame;
using bench::runFor;

namespace {

std::shared_ptr<ModelContainer> dataset() {
    static const std::shared_ptr<ModelContainer> container = bench::openSharedDataset();
    return container;
}

// One of the two panes, shown, with what the benchmarks ask of it.
template <typename View> struct Pane {
    std::unique_ptr<ModelContext> context = dataset()->makeContext();
    std::unique_ptr<View> view;

    Pane() {
        view = std::make_unique<View>(
            typename View::Options{.environment = {.contextSource = [this] { return context.get(); }}});
        view->resize(900, 700);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("the pane was never shown");
        QApplication::setActiveWindow(view.get());
        view->setFocus(Qt::OtherFocusReason);
        runFor(300);
    }
    TodoListScrollView& list() const { return *view->template findChild<TodoListScrollView*>(); }
    QList<QUuid> ids() const {
        if constexpr (std::is_same_v<View, UpcomingView>)
            return UpcomingController::keyboardIDs(view->controller().groups(ScheduleClock::sharedNow()));
        else
            return view->controller().visibleIDs();
    }
    // The row of `id` is built, shown and wholly in the list's view.
    bool shows(const QUuid& id) const {
        const QWidget* row = list().row(id);
        const QWidget* viewport = list().viewport();
        if (!row || !row->isVisible())
            return false;
        const QRect at(row->mapTo(viewport, QPoint()), row->size());
        return (at & viewport->rect()).height() == std::min(at.height(), viewport->height());
    }
    // Back at the top with nothing selected, settled.
    void reset() {
        view->controller().setSelectedEntryID(std::nullopt);
        list().verticalScrollBar()->setValue(0);
        runFor(200);
    }
    // From `input` to the painted frame in which `done` holds.
    std::optional<double> time(const std::function<void()>& input, const std::function<bool()>& done) {
        QElapsedTimer clock;
        PaintedFrame frame(*list().viewport(), clock, done);
        clock.start();
        input();
        return frame.wait();
    }
};

template <typename View>
void measure(benchmark::State& state, Pane<View>& pane, const std::function<std::optional<double>()>& once) {
    std::vector<double> times;
    for (auto _ : state) {
        pane.reset();
        const std::optional<double> ms = once();
        if (!ms) {
            state.SkipWithError("the row asked for was never painted");
            break;
        }
        times.push_back(*ms);
        state.SetIterationTime(*ms / 1000.0);
    }
    bench::reportMedianAndMax(state, times);
    state.counters["rows"] = double(pane.ids().size());
}

// Up with nothing selected: the last todo selected and painted in view.
template <typename View> void BM_UpWithNothingSelectedPainted(benchmark::State& state) {
    Pane<View> pane;
    const QUuid last = pane.ids().constLast();
    measure<View>(state, pane, [&] {
        return pane.time(
            [&] { QTest::keyClick(pane.view.get(), Qt::Key_Up); },
            [&] { return pane.view->controller().selectedEntryID() == last && pane.shows(last); });
    });
}

// The scroll bar taken to its end: the last todo painted in view.
template <typename View> void BM_ScrollBarToEndPainted(benchmark::State& state) {
    Pane<View> pane;
    const QUuid last = pane.ids().constLast();
    measure<View>(state, pane, [&] {
        return pane.time(
            [&] { pane.list().verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum); },
            [&] { return pane.shows(last); });
    });
}

// Completed asked for its oldest todo, as a search result opens it: selected and painted in view.
void BM_OldestCompletedShownPainted(benchmark::State& state) {
    Pane<CompletedView> pane;
    const QUuid oldest = pane.ids().constLast();
    measure<CompletedView>(state, pane, [&] {
        return pane.time(
            [&] { pane.view->showEntry(oldest); },
            [&] { return pane.view->controller().selectedEntryID() == oldest && pane.shows(oldest); });
    });
}

// The resident memory after opening Completed and after scrolling through the whole of it.
void BM_CompletedScrolledThroughMemory(benchmark::State& state) {
    for (auto _ : state) {
        Pane<CompletedView> pane;
        const double opened = bench::residentMiB();
        QScrollBar* bar = pane.list().verticalScrollBar();
        QElapsedTimer clock;
        clock.start();
        // A page a turn, each turn's rows let go deleted as the event loop deletes them.
        while (bar->value() < bar->maximum()) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            runFor(0);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        runFor(300);
        const double scrolled = bench::residentMiB();
        state.counters["openedMiB"] = opened;
        state.counters["scrolledMiB"] = scrolled;
        state.counters["growthMiB"] = scrolled - opened;
    }
}

// The raw read beneath each list: its todos from a fresh context.
void readRaw(benchmark::State& state, const EntryPredicate& predicate) {
    qsizetype count = 0;
    for (auto _ : state) {
        auto context = dataset()->makeContext();
        TodoListSource source([&] { return context.get(); }, predicate);
        count = source.items().size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["todos"] = double(count);
}
void BM_UpcomingReadRaw(benchmark::State& state) {
    readRaw(state, TodoListSource::upcomingTodos());
}
void BM_CompletedReadRaw(benchmark::State& state) {
    readRaw(state, TodoListSource::completedTodos());
}

} // namespace

BENCHMARK_TEMPLATE(BM_UpWithNothingSelectedPainted, UpcomingView)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_TEMPLATE(BM_ScrollBarToEndPainted, UpcomingView)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_UpcomingReadRaw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_TEMPLATE(BM_UpWithNothingSelectedPainted, CompletedView)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_TEMPLATE(BM_ScrollBarToEndPainted, CompletedView)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_OldestCompletedShownPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CompletedScrolledThroughMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CompletedReadRaw)->Unit(benchmark::kMillisecond)->Iterations(5);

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
