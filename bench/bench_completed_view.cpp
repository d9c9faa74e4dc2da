// The Completed pane over the 100,000-entry dataset in two shapes: its own completed todos (about 12,000,
// completed within about a day, each at a moment of its own) and about 20,000 completed over 400 days in
// daily runs made and completed together, so the list holds 400 day sections of todos that tie on time. In a
// shown window, timed as a person types into its filter field: from each key to the painted frame that shows
// the typed letter in the field, and from the last key to the first painted frame of the list that holds the
// rows of the whole query. Beside them, in the same run, the raw filter: the query applied to the same todos,
// with their texts prepared, and grouped by day.
#include "Features/Completed/CompletedController.h"
#include "Features/Completed/CompletedFilter.h"
#include "Features/Completed/CompletedTodoGroup.h"
#include "Features/Completed/CompletedView.h"
#include "Features/Upcoming/TodoListScrollView.h"
#include "Features/Upcoming/TodoListSource.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "support/Dataset.h"
#include "support/PaintedFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace varnik;

namespace {

const QString query = QStringLiteral("plan review");

const bench::DatasetShape fewDays;
// 250 entries a day for 400 days: each day's about 50 completed todos share their creation and completion
// moments, so only their identifiers order them.
const bench::DatasetShape manyDays{
    .completedTodos = {.count = 2, .outOf = 5}, .entriesPerMoment = 250, .momentStep = 86'400};
// A quick typist's pace between keys.
constexpr int keyGapMs = 60;

using bench::PaintedFrame;
using bench::runFor;

struct Pane {
    std::shared_ptr<ModelContainer> container;
    std::unique_ptr<ModelContext> context;
    std::unique_ptr<CompletedView> view;

    explicit Pane(const bench::DatasetShape& shape)
        : container(bench::openSharedDataset(shape))
        , context(container->makeContext()) {
        view = std::make_unique<CompletedView>(
            CompletedView::Options{.environment = {.contextSource = [this] { return context.get(); }}});
        view->resize(900, 700);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("the pane was never shown");
        runFor(300);
    }
    QLineEdit& field() { return view->searchField(); }
    TodoListScrollView& list() { return *view->findChild<TodoListScrollView*>(); }
    // The list shows the rows of `text`: the controller applied it and the first row is built.
    bool listShows(const QString& text) {
        const CompletedController& controller = view->controller();
        return controller.filter().query == text && controller.appliedFilter().query == text &&
               (controller.groups().isEmpty() ||
                list().row(controller.groups().front().entries.front().id()) != nullptr);
    }
};

struct Typing {
    double worstLetterMs = 0;
    double meanLetterMs = 0;
    double listMs = 0;
};

// Types the query into an empty field at a typist's pace: each key's time to the frame showing its letter,
// then the time from the last key to the list's frame with the query's rows.
std::optional<Typing> typeQuery(Pane& pane) {
    pane.field().clear();
    // The person clicks into the field first.
    QApplication::setActiveWindow(pane.view.get());
    pane.field().setFocus(Qt::MouseFocusReason);
    runFor(300);
    Typing typing;
    QElapsedTimer clock;
    for (qsizetype i = 0; i < query.size(); ++i) {
        const QString typed = query.left(i + 1);
        PaintedFrame letter(pane.field(), clock, [&] { return pane.field().text() == typed; });
        std::optional<PaintedFrame> list;
        QMetaObject::Connection applied;
        const auto disconnect = qScopeGuard([&] { QObject::disconnect(applied); });
        if (i + 1 == query.size()) {
            list.emplace(pane.list(), clock, [&] { return pane.listShows(typed); });
            // When the whole query keeps the rows its beginning showed, the frame on screen is the answer.
            applied = QObject::connect(&pane.view->controller(), &CompletedController::changed, &pane.list(),
                                       [&, before = pane.view->controller().visibleIDs()] {
                                           if (pane.listShows(typed) &&
                                               pane.view->controller().visibleIDs() == before)
                                               list->finishNow();
                                       });
        }
        clock.start();
        QTest::keyClick(&pane.field(), query[i].toLatin1());
        const std::optional<double> shown = letter.wait();
        if (!shown)
            return std::nullopt;
        typing.worstLetterMs = std::max(typing.worstLetterMs, *shown);
        typing.meanLetterMs += *shown / double(query.size());
        if (list) {
            const std::optional<double> rows = list->wait();
            if (!rows)
                return std::nullopt;
            typing.listMs = *rows;
        } else {
            runFor(std::max(0, keyGapMs - int(clock.elapsed())));
        }
    }
    return typing;
}

// The letters' frames: the worst key of the query as the iteration's time, the mean beside it.
void BM_CompletedFilterTypedLetterPainted(benchmark::State& state, const bench::DatasetShape& shape) {
    Pane pane(shape);
    double mean = 0;
    for (auto _ : state) {
        const std::optional<Typing> typing = typeQuery(pane);
        if (!typing) {
            state.SkipWithError("a frame never came");
            break;
        }
        state.SetIterationTime(typing->worstLetterMs / 1000.0);
        mean = typing->meanLetterMs;
    }
    state.counters["meanLetterMs"] = mean;
}

// From the last key of the query to the first painted frame of the list with its rows.
void BM_CompletedFilterLastKeyToListPainted(benchmark::State& state, const bench::DatasetShape& shape) {
    Pane pane(shape);
    for (auto _ : state) {
        const std::optional<Typing> typing = typeQuery(pane);
        if (!typing) {
            state.SkipWithError("a frame never came");
            break;
        }
        state.SetIterationTime(typing->listMs / 1000.0);
    }
    state.counters["rows"] = double(pane.view->controller().visibleIDs().size());
}

// The raw work beneath it: the whole query applied to the completed todos (their texts prepared, as the
// pane keeps them) and grouped by day.
void BM_CompletedFilterRaw(benchmark::State& state, const bench::DatasetShape& shape) {
    auto container = bench::openSharedDataset(shape);
    auto context = container->makeContext();
    TodoListSource source([&] { return context.get(); }, TodoListSource::completedTodos());
    const LocalCalendar calendar = LocalCalendar::current();
    CompletedFilter::SearchableTexts texts;
    CompletedFilter::prepare(texts, source.items());
    CompletedFilter filter;
    filter.query = query;
    for (auto _ : state) {
        const auto groups = CompletedTodoGroup::groupsOfPointers(
            filter.passing(source.items(), now(), calendar, &texts), calendar);
        benchmark::DoNotOptimize(groups);
    }
    state.counters["completed"] = double(source.items().size());
    state.counters["days"] =
        double(CompletedTodoGroup::groupsOfPointers(
                   CompletedFilter().passing(source.items(), now(), calendar, &texts), calendar)
                   .size());
}

} // namespace

BENCHMARK_CAPTURE(BM_CompletedFilterTypedLetterPainted, fewDays, fewDays)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CompletedFilterLastKeyToListPainted, fewDays, fewDays)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CompletedFilterRaw, fewDays, fewDays)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompletedFilterTypedLetterPainted, manyDays, manyDays)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CompletedFilterLastKeyToListPainted, manyDays, manyDays)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CompletedFilterRaw, manyDays, manyDays)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.info=false\nvarnik.*.debug=false"));
    for (const bench::DatasetShape& shape : {fewDays, manyDays})
        bench::sharedDatasetPath(shape); // generated before the clock starts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
