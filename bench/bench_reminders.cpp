// A reminder reconciliation pass over 10,000 open todos with reminders and 10,000 pending requests (all
// already in step, the common case), beside the raw SQLite read of the same rows.
#include "Fakes/FakeNotificationCenter.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Persistence/ReminderCandidateQuery.h"
#include "Services/Reminders/NativeNotificationClient.h"
#include "Services/Reminders/ReminderScheduler.h"
#include "Shared/UuidText.h"
#include "support/Dataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

using namespace varnik;

namespace {

constexpr int todoCount = 10000;
constexpr int boardCount = 50;

struct Fixture {
    std::shared_ptr<ModelContainer> container;
    FakeNotificationCenter center;
    // Declared after center so that it is destroyed first: its client was given the address of
    // center.
    std::shared_ptr<ReminderScheduler> scheduler;

    Fixture() {
        const QString path = QDir::tempPath() + QStringLiteral("/varnik-bench-reminders.store");
        // A log left by an earlier run must not be applied to the new store, so SQLite's side
        // files are removed too.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        auto created = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
        if (!created)
            qFatal("cannot create the store");
        container = *created;
        auto& context = container->mainContext();
        std::vector<Board*> boards;
        for (int b = 0; b < boardCount; ++b)
            boards.push_back(context.insert(
                std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Board %1").arg(b))));
        // Reminders start 30 days ahead and lie a minute apart, so the last comes almost 7 days
        // after the first and none falls due during a run.
        const Timestamp base = now() + 86400.0 * 30;
        for (int i = 0; i < todoCount; ++i) {
            auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo,
                                                 QStringLiteral("Todo number %1 with a short text").arg(i));
            entry->setTypeRawValue(QStringLiteral("todo"));
            entry->setReminderDate(base + i * 60.0 + 0.25);
            entry->setBoard(boards[std::size_t(i % boardCount)]);
            context.insert(std::move(entry));
        }
        if (!context.save())
            qFatal("cannot save the dataset");

        center.setAuthorizationStatus(NotificationAuthorizationStatus::authorized);
        scheduler = std::make_shared<ReminderScheduler>(std::make_shared<NativeNotificationClient>(&center));
        // This first pass does the real scheduling. The timed passes depend on all 10,000 requests
        // being pending afterwards.
        if (!runPass() || center.pendingRequests().size() != todoCount)
            qFatal("the first pass did not schedule every reminder");
    }

    // Turns the callback into a plain result. The lambda captures locals by reference, which holds
    // because the function does not return before the callback has run.
    bool runPass() {
        bool finished = false;
        bool ok = false;
        scheduler->reconcile(*container, std::nullopt, [&](Status status) {
            finished = true;
            ok = status.ok();
        });
        // If the callback has already run, the loop is skipped. Without a wait flag processEvents
        // returns as soon as nothing is pending, so the loop polls and adds no sleep to the
        // measured time.
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return ok;
    }
};

// Built on the first call and kept until exit. The library may call a benchmark function several
// times while it settles the iteration count, and this way the dataset is still made only once.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ReconcilePassInStep(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // Drops the calls recorded by the previous pass, so the check below judges this pass
        // alone.
        f.center.clearCalls();
        if (!f.runPass() || !f.center.calls().added.isEmpty() || !f.center.calls().removedPending.isEmpty())
            state.SkipWithError("the pass changed requests that were in step");
    }
    state.counters["todos"] = todoCount;
}

void BM_RawFetchReminderRows(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // Prepared again in each round, so compiling the SQL is part of the figure.
        auto stmt = f.container->database().prepare(
            "SELECT entry.id, entry.type_raw_value, entry.content, entry.is_completed, entry.reminder_date, "
            "board.is_archived FROM entry JOIN board ON board.pk = entry.board_pk "
            "WHERE entry.type_raw_value = 'todo' AND entry.is_completed = 0 AND entry.reminder_date IS NOT "
            "NULL");
        int rows = 0;
        // Each column is read and kept from the optimiser, so converting the values counts as well
        // as stepping through the rows.
        while (stmt->step().value()) {
            benchmark::DoNotOptimize(uuidFromBytes(stmt->blob(0)));
            benchmark::DoNotOptimize(stmt->text(1));
            benchmark::DoNotOptimize(stmt->text(2));
            benchmark::DoNotOptimize(stmt->int64(3));
            benchmark::DoNotOptimize(stmt->real(4));
            benchmark::DoNotOptimize(stmt->int64(5));
            ++rows;
        }
        if (rows != todoCount)
            state.SkipWithError("unexpected row count");
    }
}

// The parts of a pass: the store's columns, and reading the pending list back. Beside them the same rows
// fetched as records, as passes used to read them.
void BM_PassPartColumnFetch(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        auto rows = ReminderCandidateQuery::fetch(*f.container);
        if (!rows || rows->size() != std::size_t(todoCount))
            state.SkipWithError("unexpected row count");
    }
}

void BM_RecordFetch(benchmark::State& state) {
    Fixture& f = fixture();
    // The same conditions as the raw SQL; isNotNull on the board stands in for its inner join and
    // makes the board() dereference below valid.
    const auto predicate = EntryPredicate::equal(EntryField::typeRawValue, QStringLiteral("todo")) &&
                           EntryPredicate::equal(EntryField::isCompleted, false) &&
                           EntryPredicate::isNotNull(EntryField::reminderDate) &&
                           EntryPredicate::isNotNull(EntryField::board);
    for (auto _ : state) {
        // A new context per round, so no round can profit from records that an earlier context
        // holds.
        auto context = f.container->makeContext();
        auto entries = context->fetch(EntryFetch{predicate, {}, {}});
        if (!entries || entries->size() != std::size_t(todoCount))
            state.SkipWithError("unexpected entry count");
        for (const Entry* entry : *entries)
            benchmark::DoNotOptimize(entry->board()->isArchived());
    }
}

void BM_PassPartPendingReadBack(benchmark::State& state) {
    Fixture& f = fixture();
    // A client of its own over the shared center, so it reads the requests left by the fixture's
    // first pass.
    NativeNotificationClient client(&f.center);
    for (auto _ : state) {
        bool finished = false;
        // Only the full list of 10,000 sets the flag, so the pending list must be intact whenever
        // this runs.
        client.pending([&](QList<ReminderRequest> requests) { finished = requests.size() == todoCount; });
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Benchmarks run in the order they are registered, so in a full run this one triggers the
// fixture's construction, outside its timed loop.
BENCHMARK(BM_PassPartColumnFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassPartPendingReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReconcilePassInStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawFetchReminderRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return varnik::bench::runBenchmarks(argc, argv);
}
