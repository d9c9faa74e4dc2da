// Board queries, the start-up integrity repair and board reordering on the generated 200-board /
// 100,000-entry store, each beside a raw SQLite scan of the columns it reads.
#include "Models/Board.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/DataIntegrityService.h"
#include "support/Dataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

// Each benchmark calls this before its loop, so opening the store is not timed. The benchmarks
// work on a working copy because the reorder ones write to it.
std::shared_ptr<ModelContainer> openCopy() {
    auto container = ModelContainer::create(
        ModelConfiguration{QStringLiteral("Primary"), bench::workingCopy(QStringLiteral("boards"))});
    // qFatal ends the process, so callers use the returned pointer without a check.
    if (!container)
        qFatal("cannot open the dataset");
    return *container;
}

void BM_Boards(benchmark::State& state) {
    auto container = openCopy();
    for (auto _ : state) {
        // Made inside the loop, so the cost of building and destroying the context is part of each
        // measured pass.
        auto context = container->makeContext(); // a fresh context reads every board from the store
        auto boards = BoardService{*context}.boards();
        if (!boards || boards->size() != 200)
            state.SkipWithError("unexpected board count");
        benchmark::DoNotOptimize(boards->data());
    }
}

void BM_BoardsWarmContext(benchmark::State& state) {
    auto container = openCopy();
    // One context serves all iterations, unlike in BM_Boards, so the boards it already holds can
    // be met again by later passes.
    auto context = container->makeContext();
    for (auto _ : state) {
        auto boards = BoardService{*context}.boards();
        benchmark::DoNotOptimize(boards->data());
    }
}

void BM_VisibleBoards(benchmark::State& state) {
    auto container = openCopy();
    auto context = container->makeContext();
    // Fetched once, outside the timing. The vector holds bare pointers, so the context is declared
    // first and outlives it.
    const std::vector<Board*> all = *context->fetch(BoardFetch{});
    for (auto _ : state) {
        auto visible = BoardService::visibleBoards(all);
        benchmark::DoNotOptimize(visible.data());
    }
}

void BM_RawBoardScan(benchmark::State& state) {
    auto container = openCopy();
    for (auto _ : state) {
        // Prepared anew on each pass, so compiling the SQL is timed along with the scan.
        auto stmt = container->database().prepare(
            "SELECT pk, id, name, created_at, updated_at, sort_order, is_system, is_archived, icon, "
            "icon_color, "
            "system_identifier, merged_into_board_id FROM board ORDER BY sort_order, created_at");
        int rows = 0;
        while (*stmt->step()) {
            benchmark::DoNotOptimize(stmt->blob(1));
            benchmark::DoNotOptimize(stmt->text(2));
            // Column indexes count from zero in SELECT order: 3 is created_at, 4 updated_at and 5
            // sort_order. Summing them lets one call keep all three reads from being optimized
            // away.
            benchmark::DoNotOptimize(stmt->real(3) + stmt->real(4) + double(stmt->int64(5)));
            benchmark::DoNotOptimize(stmt->optionalText(10));
            benchmark::DoNotOptimize(stmt->optionalBlob(11));
            ++rows;
        }
        if (rows != 200)
            state.SkipWithError("unexpected board count");
    }
}

// Start-up: saving, order kept. A clean store is a read-only pass: nothing is saved.
void BM_StartupRepairCleanStore(benchmark::State& state) {
    auto container = openCopy();
    // Read once before the loop and compared once after it, so a save in any iteration shows up
    // without adding the token reads to the measured time.
    const qint64 tokenBefore = *container->currentHistoryToken();
    for (auto _ : state) {
        auto context = container->makeContext();
        auto repaired = DataIntegrityService{*context}.repair(true, false);
        // Three ways to fail: the repair returned an error, it counted at least one repair, or it
        // left unsaved changes in the context.
        if (!repaired || *repaired != 0 || context->hasChanges())
            state.SkipWithError("the clean store was changed");
    }
    if (*container->currentHistoryToken() != tokenBefore)
        state.SkipWithError("the clean repair saved");
}

// The columns the repair's entry queries read, every row once.
void BM_RawEntryScan(benchmark::State& state) {
    auto container = openCopy();
    for (auto _ : state) {
        auto stmt =
            container->database().prepare("SELECT type_raw_value, is_completed, completed_at, due_day, "
                                          "due_date, due_start_date, reminder_date FROM entry");
        int rows = 0;
        // Each value read goes through DoNotOptimize, otherwise the compiler could drop reads
        // whose results are unused.
        while (*stmt->step()) {
            benchmark::DoNotOptimize(stmt->text(0));
            benchmark::DoNotOptimize(stmt->int64(1));
            benchmark::DoNotOptimize(stmt->optionalReal(2));
            benchmark::DoNotOptimize(stmt->optionalInt64(3));
            benchmark::DoNotOptimize(stmt->optionalReal(4));
            benchmark::DoNotOptimize(stmt->optionalReal(5));
            benchmark::DoNotOptimize(stmt->optionalReal(6));
            ++rows;
        }
        if (rows != 100000)
            state.SkipWithError("unexpected entry count");
    }
}

// One board moved among 200 (the last before the first, then back), saved each time.
void BM_ReorderOneBoard(benchmark::State& state) {
    auto container = openCopy();
    auto context = container->makeContext();
    const BoardService service{*context};
    bool forward = true;
    for (auto _ : state) {
        // Read again on each pass, because the previous move changed which boards are first and
        // last. This read is part of the measured time.
        const auto boards = *service.boards();
        const QUuid first = boards.front()->id();
        const QUuid last = boards.back()->id();
        // With boards A, B, C, the forward pass puts C before A, giving C, A, B. The next pass
        // finds C first and B last and puts C after B, which restores A, B, C. Every pass
        // therefore makes a real change.
        const Status moved = forward ? service.moveBoard(last, first, EntryPlacement::before)
                                     : service.moveBoard(first, last, EntryPlacement::after);
        if (!moved)
            state.SkipWithError("the move failed");
        forward = !forward;
    }
}

// The raw work a reorder stands on: the board scan plus rewriting every board's sort order in a transaction.
void BM_RawReorderOneBoard(benchmark::State& state) {
    auto container = openCopy();
    Database& db = container->database();
    bool forward = true;
    for (auto _ : state) {
        std::vector<qint64> keys;
        auto scan = db.prepare("SELECT pk FROM board ORDER BY sort_order, created_at");
        while (*scan->step())
            keys.push_back(scan->int64(0));
        // Rotating through reverse iterators shifts right by one: 0, 1, 2, 3 becomes 3, 0, 1, 2.
        // The other branch shifts left by one and undoes it.
        if (forward)
            std::rotate(keys.rbegin(), keys.rbegin() + 1, keys.rend());
        else
            std::rotate(keys.begin(), keys.begin() + 1, keys.end());
        (void)db.exec("BEGIN IMMEDIATE");
        // One statement is reused for all rows inside one transaction. Without the transaction
        // SQLite would commit each UPDATE separately, and those commits would dominate the time.
        auto update = db.prepare("UPDATE board SET sort_order = ?, updated_at = ? WHERE pk = ?");
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // SQLite rejects new bindings on a statement that has been stepped and not reset, so
            // the reset comes first.
            update->reset();
            // The position in the rotated list becomes the sort order, 0 to 199 for 200 boards.
            // Parameters count from one, while result columns count from zero.
            update->bind(1, qint64(i));
            // A constant is enough here, since the scan orders by sort_order and created_at, not
            // by updated_at.
            update->bind(2, 1.0);
            update->bind(3, keys[i]);
            (void)update->run();
        }
        (void)db.exec("COMMIT");
        // The next pass scans the order just committed, so the direction must alternate to bring
        // the boards back.
        forward = !forward;
    }
}

} // namespace

// These macros register the benchmarks during static initialization, before main runs. The unit
// affects only how times are reported.
BENCHMARK(BM_Boards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardsWarmContext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisibleBoards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBoardScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupRepairCleanStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawEntryScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReorderOneBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReorderOneBoard)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return varnik::bench::runBenchmarks(argc, argv);
}
