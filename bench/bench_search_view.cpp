// The search pane over the 100,000-entry dataset, in a shown window, timed as a person waits: from the key
// that ends the typing (its pause included) through the event loop to the first painted frame of the list
// that holds rows; from a step of the mouse wheel over the list to the frame that shows the rows below; from
// an arrow key to the frame that draws the row it selected; from the scroll bar taken to its end to the
// frame that shows the last row; from a resize of the window to its next frame, and from a full layout of
// the list (which asks every row's size, as the layout after a resize does) to its frame; and the resident
// memory after ten searches. Beside them, in the same run, the raw search call and the values of a first
// screen of rows.
#include "AppState/StoreHub.h"
#include "Features/Search/NavigationSearchFieldWidget.h"
#include "Features/Search/SearchView.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/SearchCorpusCache.h"
#include "Services/SearchService.h"
#include "support/Dataset.h"
#include "support/IterationTimes.h"
#include "support/PaintedFrame.h"
#include "support/ProcessMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace varnik;

namespace {

// About 31,000 hits at 100,000 entries; typed up to its last letter, which ends the typing.
const QString query = QStringLiteral("plan review");
constexpr std::size_t screenRows = 40;

// The main window's context has searched before: its folded copy is kept.
void warmUp(ModelContext& context) {
    QEventLoop loop;
    QObject::connect(&SearchCorpusCache::of(context), &SearchCorpusCache::copyReady, &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    (void)SearchService{context}.search(query);
    loop.exec();
}

// Waits through the event loop for the list's next painted frame whose rows satisfy `done`; the loop ends
// on the turn after that paint, so the frame is complete.
class PaintedRows final : public QObject {
public:
    explicit PaintedRows(QListView& list)
        : m_list(list) {
        m_list.viewport()->installEventFilter(this);
    }
    ~PaintedRows() override { m_list.viewport()->removeEventFilter(this); }

    bool wait(std::function<bool(const QListView&)> done) {
        m_done = std::move(done);
        QTimer::singleShot(20'000, &m_loop, [this] { m_loop.exit(1); });
        return m_loop.exec() == 0;
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_done && m_list.model()->rowCount() > 0 && m_done(m_list)) {
            m_done = nullptr;
            QMetaObject::invokeMethod(
                &m_loop, [this] { m_loop.exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QListView& m_list;
    QEventLoop m_loop;
    std::function<bool(const QListView&)> m_done;
};

bool showsFirstRow(const QListView& list) {
    return list.indexAt(QPoint(4, 4)).row() == 0;
}

struct Pane {
    std::shared_ptr<ModelContainer> container = bench::openSharedDataset();
    std::unique_ptr<ModelContext> context = container->makeContext();
    StoreHub store;
    std::unique_ptr<SearchView> view;

    Pane() {
        warmUp(*context);
        store.setContext(container, *context);
        view = std::make_unique<SearchView>(store);
        view->resize(680, 600);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("the pane was never shown");
    }

    // Types the query up to its last letter, then that letter; returns the milliseconds from that key to
    // the first painted frame holding rows.
    double typeAndWait() {
        NavigationSearchFieldWidget& field = view->field();
        field.setText(query.chopped(1));
        PaintedRows painted(view->list());
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(&field, query.back().toLatin1());
        if (!painted.wait(showsFirstRow))
            qFatal("the results were never painted");
        return double(clock.nsecsElapsed()) / 1e6;
    }
};

// From the last key to the first screen of rows painted. The reported time leaves out the pause the pane
// waits for after the last key (150 ms); "withPauseMs" includes it.
void BM_SearchPaneTypedToFirstRowsPainted(benchmark::State& state) {
    Pane pane;
    double withPause = 0;
    for (auto _ : state) {
        const double elapsed = pane.typeAndWait();
        withPause = elapsed;
        state.SetIterationTime((elapsed - SearchState::debounceMilliseconds) / 1000.0);
    }
    state.counters["rows"] = double(pane.view->state().results().size());
    state.counters["withPauseMs"] = withPause;
}

// Scrolling through the hits: from one step of the mouse wheel over the list to the painted frame that shows
// the rows below.
void BM_SearchPaneWheelStepPainted(benchmark::State& state) {
    Pane pane;
    pane.typeAndWait();
    QListView& list = pane.view->list();
    QScrollBar& bar = *list.verticalScrollBar();
    const QPointF at(list.viewport()->width() / 2.0, list.viewport()->height() / 2.0);
    for (auto _ : state) {
        const int before = bar.value();
        PaintedRows painted(list);
        QWheelEvent step(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &step);
        if (!painted.wait([&bar, before](const QListView&) { return bar.value() != before; }))
            qFatal("the next rows were never painted");
    }
    state.counters["scrolledPx"] = double(bar.value());
}

// Times `input` to the list's next painted frame for which `done` holds, iteration by iteration, after
// `prepare`; reports each iteration's time, their median and their maximum.
void timeFrames(benchmark::State& state, QListView& list, const std::function<void()>& prepare,
                const std::function<void()>& input, const std::function<bool()>& done) {
    std::vector<double> times;
    for (auto _ : state) {
        prepare();
        QElapsedTimer clock;
        bench::PaintedFrame frame(*list.viewport(), clock, done);
        clock.start();
        input();
        const std::optional<double> ms = frame.wait();
        if (!ms) {
            state.SkipWithError("the frame never came");
            break;
        }
        times.push_back(*ms);
        state.SetIterationTime(*ms / 1000.0);
    }
    bench::reportMedianAndMax(state, times);
    state.counters["rows"] = double(list.model()->rowCount());
}

// Down in the search field, from the first result on: from each key to the frame that draws the row it
// selected, scrolled to where it shows.
void BM_SearchPaneArrowKeyPainted(benchmark::State& state) {
    Pane pane;
    pane.typeAndWait();
    std::optional<int> before;
    timeFrames(
        state, pane.view->list(), [&] { before = pane.view->state().selectedRow(); },
        [&] { QTest::keyClick(&pane.view->field(), Qt::Key_Down); },
        [&] {
            const std::optional<int> row = pane.view->state().selectedRow();
            QListView& list = pane.view->list();
            return row != before && row &&
                   list.viewport()->rect().contains(list.visualRect(list.model()->index(*row, 0)));
        });
}

// The scroll bar taken to its end from the top: the last row painted in view.
void BM_SearchPaneScrollBarToEndPainted(benchmark::State& state) {
    Pane pane;
    pane.typeAndWait();
    QListView& list = pane.view->list();
    timeFrames(
        state, list,
        [&] {
            list.verticalScrollBar()->setValue(0);
            bench::runFor(100);
        },
        [&] { list.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum); },
        [&] {
            const QRect last = list.visualRect(list.model()->index(list.model()->rowCount() - 1, 0));
            return list.viewport()->rect().contains(last);
        });
}

// The window made wider and taller and back, in turns, scrolled halfway down: from the resize to the list's
// next frame.
void BM_SearchPaneResizedPainted(benchmark::State& state) {
    Pane pane;
    pane.typeAndWait();
    QListView& list = pane.view->list();
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    bench::runFor(300);
    bool wide = false;
    QSize size;
    timeFrames(
        state, list,
        [&] {
            // The layout the last resize asked for is done.
            bench::runFor(300);
            wide = !wide;
            size = wide ? QSize(840, 720) : QSize(680, 600);
        },
        [&] { pane.view->resize(size); }, [&] { return pane.view->size() == size; });
}

// A full layout of the list, halfway down: every row's size asked, as the layout that follows a resize asks
// them. From the layout to the list's next frame.
void BM_SearchPaneFullLayoutPainted(benchmark::State& state) {
    Pane pane;
    pane.typeAndWait();
    QListView& list = pane.view->list();
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    bench::runFor(300);
    timeFrames(
        state, list, [] { bench::runFor(50); },
        [&] {
            list.doItemsLayout();
            list.viewport()->update();
        },
        [] { return true; });
}

// Ten searches in the pane: the resident size before the first and after the last.
void BM_SearchPaneMemoryAfterTenSearches(benchmark::State& state) {
    Pane pane;
    ::malloc_trim(0);
    const double before = bench::residentMiB();
    for (auto _ : state) {
        for (int search = 0; search < 10; ++search)
            pane.typeAndWait();
    }
    ::malloc_trim(0);
    state.counters["rssBeforeMiB"] = before;
    state.counters["rssAddedMiB"] = bench::residentMiB() - before;
}

// The raw work beneath it: the search and the values of a first screen of rows.
void BM_SearchAndFirstScreenRowsOnly(benchmark::State& state) {
    auto container = bench::openSharedDataset();
    auto context = container->makeContext();
    warmUp(*context);
    for (auto _ : state) {
        auto result = SearchService{*context}.search(query);
        for (std::size_t row = 0; row < std::min(screenRows, result->size()); ++row)
            benchmark::DoNotOptimize((*result)[row]);
    }
}

} // namespace

BENCHMARK(BM_SearchPaneTypedToFirstRowsPainted)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_SearchPaneWheelStepPainted)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_SearchPaneArrowKeyPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_SearchPaneScrollBarToEndPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SearchPaneResizedPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);
BENCHMARK(BM_SearchPaneFullLayoutPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_SearchPaneMemoryAfterTenSearches)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchAndFirstScreenRowsOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.info=false\nvarnik.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
