// The desktop widget on the generated 200-board / 100,000-entry store: a timeline for a large widget
// (opening the store, reading the board and its open todos, the reload date), and a completion toggle up to
// the redrawn face, each beside the raw SQLite read of the same rows.
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "Services/Intents/CompleteTodoIntent.h"
#include "Shared/UuidText.h"
#include "VarnikWidget/Plugin/TodoTimelineProvider.h"
#include "VarnikWidget/Plugin/TodoWidgetQuery.h"
#include "VarnikWidget/Plugin/TodoWidgetView.h"
#include "support/Dataset.h"

#include <QApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

struct Fixture {
    QString path;
    QUuid board;
    qint64 boardKey = 0;

    explicit Fixture(const QString& name)
        : path(bench::workingCopy(name)) {
        // The board with the most open todos: the heaviest widget the dataset offers.
        auto container = open();
        auto stmt = container->database().prepare(
            "SELECT b.id, b.pk FROM board b JOIN entry e ON e.board_pk = b.pk WHERE e.type_raw_value = "
            "'todo' "
            "AND e.is_completed = 0 AND b.is_archived = 0 AND b.merged_into_board_id IS NULL GROUP BY b.pk "
            "ORDER BY COUNT(*) DESC LIMIT 1");
        if (!stmt || !*stmt->step())
            qFatal("no board with open todos");
        board = *uuidFromBytes(stmt->blob(0));
        boardKey = stmt->int64(1);
    }
    std::shared_ptr<ModelContainer> open() const {
        auto container = SharedModelContainer::make({.storeURL = path, .existingStoreOnly = true});
        if (!container)
            qFatal("cannot open the dataset");
        return *container;
    }
    CompleteTodoIntent::ContainerFactory factory() const {
        return [path = path] {
            return SharedModelContainer::make({.storeURL = path, .existingStoreOnly = true});
        };
    }
    TodoWidgetConfiguration configuration() const { return {WidgetBoardEntity{board, QString()}}; }
};

void BM_WidgetTimeline(benchmark::State& state) {
    static const Fixture fixture(QStringLiteral("widget-timeline"));
    const auto family = WidgetFamily(state.range(0));
    const TodoTimelineProvider provider{fixture.factory()};
    for (auto _ : state) {
        auto timeline = provider.timeline(fixture.configuration(), {.family = family});
        if (timeline.entry.unavailable || timeline.entry.todos.isEmpty())
            state.SkipWithError("no entry");
        benchmark::DoNotOptimize(timeline.reloadAfter);
    }
}

// What each timeline pays before it reads: opening the existing store.
void BM_OpenExistingStore(benchmark::State& state) {
    static const Fixture fixture(QStringLiteral("widget-open"));
    for (auto _ : state) {
        auto container = fixture.factory()();
        if (!container)
            state.SkipWithError("cannot open");
        benchmark::DoNotOptimize(container->get());
    }
}

// The board query alone on an open store.
void BM_WidgetQuery(benchmark::State& state) {
    static const Fixture fixture(QStringLiteral("widget-query"));
    auto container = fixture.open();
    for (auto _ : state) {
        auto context = container->makeContext();
        auto entry = TodoWidgetQuery::load(*context, WidgetFamily::systemLarge, fixture.board);
        if (!entry || entry->todos.isEmpty())
            state.SkipWithError("no entry");
    }
}

// The same rows straight from SQLite on an open connection.
void BM_RawOpenTodosOfBoard(benchmark::State& state) {
    static const Fixture fixture(QStringLiteral("widget-raw"));
    auto container = fixture.open();
    for (auto _ : state) {
        auto stmt = container->database().prepare(
            "SELECT id, content, sort_order, created_at, due_day, due_date, due_start_date, reminder_date "
            "FROM entry "
            "WHERE board_pk = ? AND type_raw_value = 'todo' AND is_completed = 0 "
            "ORDER BY sort_order, created_at, id LIMIT 18");
        stmt->bind(1, fixture.boardKey);
        int rows = 0;
        while (*stmt->step()) {
            benchmark::DoNotOptimize(stmt->blob(0));
            benchmark::DoNotOptimize(stmt->text(1));
            ++rows;
        }
        if (rows == 0)
            state.SkipWithError("no rows");
    }
}

// A click on a row's button until the face shows the next entry: the completion intent (its own container,
// context and save), then the timeline and the redrawn view.
void BM_WidgetToggleToRefreshedView(benchmark::State& state) {
    static const Fixture fixture(QStringLiteral("widget-toggle"));
    const TodoTimelineProvider provider{fixture.factory()};
    TodoWidgetView view(WidgetFamily::systemLarge);
    view.setEntry(provider.timeline(fixture.configuration(), {.family = WidgetFamily::systemLarge}).entry);
    for (auto _ : state) {
        if (view.entry().todos.isEmpty()) {
            state.SkipWithError("the board ran out of open todos");
            break;
        }
        CompleteTodoIntent intent;
        intent.todoID = uuidText(view.entry().todos.first().id);
        intent.openStore = fixture.factory();
        bool completed = false;
        intent.perform([&](Status status) { completed = bool(status); });
        view.setEntry(
            provider.timeline(fixture.configuration(), {.family = WidgetFamily::systemLarge}).entry);
        QCoreApplication::processEvents();
        if (!completed)
            state.SkipWithError("the todo was not completed");
    }
}

} // namespace

BENCHMARK(BM_WidgetTimeline)
    ->Arg(int(WidgetFamily::systemLarge))
    ->Arg(int(WidgetFamily::systemExtraLarge))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenExistingStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidgetQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOpenTodosOfBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidgetToggleToRefreshedView)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv) {
    // The face is a widget: an offscreen application draws it without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.info=false\nvarnik.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
