// The lists that span boards: grouping 10,000 scheduled open todos into the Upcoming sections and
// filtering 50,000 completed todos into day groups, each beside the plain fetch of the same rows from a
// fresh context, measured in the same run.
#include "Features/Completed/CompletedFilter.h"
#include "Features/Completed/CompletedTodoGroup.h"
#include "Features/Upcoming/TodoListSource.h"
#include "Features/Upcoming/UpcomingGroup.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "support/Dataset.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

// Together these make 60,000 entries, 3000 to a board: 500 scheduled and 2500 completed.
constexpr int boardCount = 20;
constexpr int scheduledCount = 10000;
constexpr int completedCount = 50000;

std::shared_ptr<ModelContainer> makeStore() {
    const QString path = QDir::tempPath() + QStringLiteral("/varnik-bench-todo-lists.store");
    // The -wal and -shm files are SQLite's companions to a database in WAL mode. They go with the
    // main file so that a new store doesn't start beside an old log. Removing a file that isn't
    // there only returns false.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    auto opened = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
    if (!opened)
        qFatal("cannot open the store");
    auto context = (*opened)->makeContext();
    // Pointers to boards handed over to the context, which therefore has to live until the entries
    // are linked to them and saved.
    std::vector<Board*> boards;
    for (int i = 0; i < boardCount; ++i)
        boards.push_back(context->insert(
            std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Board %1").arg(i), i, i, i)));
    // The dates start 60 days back and advance by a fixed step per entry, so the data keeps its
    // shape around the present whenever it is built.
    const Timestamp start = now() - 60 * 86400.0;
    for (int i = 0; i < scheduledCount + completedCount; ++i) {
        const bool completed = i >= scheduledCount;
        auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo,
                                             QStringLiteral("todo number %1 to buy milk").arg(i),
                                             std::nullopt, start + i * 97.0, start + i * 97.0, i);
        if (completed) {
            entry->setIsCompleted(true);
            // Counts from the first completed entry. The last, 49,999 steps of 103 s on, falls
            // about 59.6 days after the start, so the completion times spread over the 60 days and
            // end before now.
            entry->setCompletedAt(start + (i - scheduledCount) * 103.0);
        } else if (i % 3 == 0) {
            entry->setDueDate(start + i * 613.0);
        } else if (i % 3 == 1) {
            entry->setReminderDate(start + i * 587.0);
        } else {
            entry->setDueDate(start + i * 701.0);
            // The start lies one hour before the due time.
            entry->setDueStartDate(start + i * 701.0 - 3600);
        }
        entry->setBoard(boards[size_t(i % boardCount)]);
        context->insert(std::move(entry));
    }
    if (!context->save())
        qFatal("cannot save the dataset");
    return *opened;
}

ModelContainer& store() {
    // Built by the first call and kept until the process ends, so the benchmarks share one
    // dataset. They only read it; one that saved changes would alter what the later ones measure.
    static const std::shared_ptr<ModelContainer> container = makeStore();
    return *container;
}

void fetchOnly(benchmark::State& state, const EntryPredicate& predicate) {
    for (auto _ : state) {
        // A new context each round, so no round finds entries already read by an earlier one. Its
        // destruction at the end of the round is part of the time.
        auto context = store().makeContext();
        auto entries = context->fetch(EntryFetch{predicate, standardEntryOrder(), {}});
        benchmark::DoNotOptimize(entries);
    }
}

void BM_FetchScheduledTodos(benchmark::State& state) {
    fetchOnly(state, TodoListSource::upcomingTodos());
}
BENCHMARK(BM_FetchScheduledTodos)->Unit(benchmark::kMillisecond);

void BM_UpcomingGroups(benchmark::State& state) {
    for (auto _ : state) {
        auto context = store().makeContext();
        // The source asks the lambda for its context, and the lambda refers to the local pointer,
        // so the context has to be declared first and outlive the source.
        TodoListSource source([&] { return context.get(); }, TodoListSource::upcomingTodos());
        // Covers reading and grouping together; the difference from BM_FetchScheduledTodos, which
        // uses the same predicate, shows what the list adds to the fetch.
        const auto groups = UpcomingGroup::groups(source.items(), now(), QTimeZone::systemTimeZone(), {});
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_UpcomingGroups)->Unit(benchmark::kMillisecond);

void BM_FetchCompletedTodos(benchmark::State& state) {
    fetchOnly(state, TodoListSource::completedTodos());
}
BENCHMARK(BM_FetchCompletedTodos)->Unit(benchmark::kMillisecond);

void BM_CompletedDayGroups(benchmark::State& state) {
    const LocalCalendar calendar = LocalCalendar::current();
    for (auto _ : state) {
        auto context = store().makeContext();
        TodoListSource source([&] { return context.get(); }, TodoListSource::completedTodos());
        // The filter has no query or period set here. It and the grouping get the same calendar,
        // so both go by the same days.
        const auto groups = CompletedTodoGroup::groupsOfPointers(
            CompletedFilter().passing(source.items(), now(), calendar), calendar);
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_CompletedDayGroups)->Unit(benchmark::kMillisecond);

// What a person waits for when the Completed list opens on a context that has read nothing yet: the fetch,
// the rows' values, the filter and the day groups, beside the fetch alone; the contexts are thrown away
// outside the time (the window keeps its context).
void BM_CompletedListFromFreshContext(benchmark::State& state) {
    const LocalCalendar calendar = LocalCalendar::current();
    for (auto _ : state) {
        auto context = store().makeContext();
        // Argument 0 times the bare fetch and argument 1 the whole list, with the same loop and
        // the same untimed clean-up around both.
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(
                context->fetch(EntryFetch{TodoListSource::completedTodos(), standardEntryOrder(), {}}));
        } else {
            // The source ends with this branch, before the context it reads through is reset
            // below.
            TodoListSource source([&] { return context.get(); }, TodoListSource::completedTodos());
            benchmark::DoNotOptimize(CompletedTodoGroup::groupsOfPointers(
                CompletedFilter().passing(source.items(), now(), calendar), calendar));
        }
        state.PauseTiming();
        context.reset();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == 0 ? "fetch only" : "list");
}
BENCHMARK(BM_CompletedListFromFreshContext)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same work on rows already read: what a refresh after a filter change costs.
void BM_CompletedFilterOnly(benchmark::State& state) {
    const LocalCalendar calendar = LocalCalendar::current();
    auto context = store().makeContext();
    TodoListSource source([&] { return context.get(); }, TodoListSource::completedTodos());
    CompletedFilter filter;
    // Each text in the dataset contains this word, so the search has to match across the whole
    // list instead of emptying it.
    filter.query = QStringLiteral("milk");
    filter.period = CompletedFilter::Period::month;
    CompletedFilter::SearchableTexts texts;
    // The searchable texts are made once, ahead of the loop, and handed to each pass, so preparing
    // them is not in the time. This also asks the source for its items before the first round.
    CompletedFilter::prepare(texts, source.items());
    for (auto _ : state) {
        const auto groups = CompletedTodoGroup::groupsOfPointers(
            filter.passing(source.items(), now(), calendar, &texts), calendar);
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_CompletedFilterOnly)->Unit(benchmark::kMillisecond);

void BM_CompletedPieces(benchmark::State& state) {
    const LocalCalendar calendar = LocalCalendar::current();
    auto context = store().makeContext();
    TodoListSource source([&] { return context.get(); }, TodoListSource::completedTodos());
    // The input for argument 2, filtered before the loop so that grouping is timed alone.
    const QList<TodoListItem> filtered = CompletedFilter().apply(source.items(), now(), calendar);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            // Argument 0 times the read. Assigning the new context destroys the previous one,
            // within the time. The outer source and the filtered list came from the first context,
            // and this branch uses neither.
            context = store().makeContext();
            TodoListSource fresh([&] { return context.get(); }, TodoListSource::completedTodos());
            benchmark::DoNotOptimize(fresh.items());
        } else if (state.range(0) == 1) {
            // Argument 1 times the filter alone, over the outer source's items.
            benchmark::DoNotOptimize(CompletedFilter().passing(source.items(), now(), calendar));
        } else {
            benchmark::DoNotOptimize(CompletedTodoGroup::groups(filtered, calendar));
        }
    }
}
BENCHMARK(BM_CompletedPieces)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    store(); // built before the clock starts
    return bench::runBenchmarks(argc, argv);
}
