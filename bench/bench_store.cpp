// The store's main operations, each beside the raw SQLite work it stands on, on the generated dataset.
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Shared/UuidText.h"
#include "support/Dataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

// Stops the process through qFatal when the store can't be opened, so no benchmark goes on to
// report times without one. The returned pointer is a copy that shares ownership, and the
// container outlives the local result it came in.
std::shared_ptr<ModelContainer> open(const QString& path) {
    auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
    if (!container)
        qFatal("cannot open the dataset");
    return *container;
}

// The container's own connection for the raw baselines, with the durability of the store's saves stated
// here too (every commit synced to disk), so both sides pay for the same syncs.
Database& rawConnection(ModelContainer& container) {
    Database& db = container.database();
    if (!db.exec("PRAGMA synchronous = FULL"))
        qFatal("cannot set the raw baseline's durability");
    return db;
}

QUuid secondBoardId(ModelContainer& container) {
    // Needs a board whose pk is 2 in the dataset. The id is stored as bytes, so it is turned back
    // into a QUuid, the form in which both fetch benchmarks ask for the board.
    auto stmt = container.database().prepare("SELECT id FROM board WHERE pk = 2");
    (void)stmt->step();
    return *uuidFromBytes(stmt->blob(0));
}

// One row of the raw fetch, decoded. Filling it makes the baseline pay for converting and copying
// the columns, not just for stepping through the rows.
struct RawEntry {
    qint64 pk;
    QByteArray id;
    QString type;
    QString content;
    double createdAt, updatedAt;
    qint64 sortOrder;
    bool completed;
    // The nullable columns are optional, so a NULL stays distinct from zero. The members are
    // filled by position, so a change of order here needs the same change in the raw fetch's
    // push_back.
    std::optional<double> completedAt, dueDate, dueStart, reminder;
    std::optional<qint64> dueDay, boardKey;
};

void BM_OpenStore(benchmark::State& state) {
    const QString path = bench::workingCopy(QStringLiteral("store"));
    for (auto _ : state) {
        // The local pointer ends with each round, so what letting go of it costs is inside the
        // time as well.
        auto container = open(path);
        benchmark::DoNotOptimize(container.get());
    }
}

void BM_RawOpenStore(benchmark::State& state) {
    const QString path = bench::workingCopy(QStringLiteral("store"));
    for (auto _ : state) {
        auto db = Database::open(path, Database::Mode::readWrite);
        // SQLite can put off reading a database file until a statement needs it. Asking for
        // user_version, which is kept in the file's header, makes the round read the file.
        benchmark::DoNotOptimize((*db)->queryInt("PRAGMA user_version").value());
    }
}

void BM_FetchBoardActiveEntries(benchmark::State& state) {
    auto container = open(bench::sharedDatasetPath());
    const QUuid board = secondBoardId(*container);
    const auto active = EntryPredicate::equal(EntryField::boardID, board) &&
                        !(EntryPredicate::equal(EntryField::typeRawValue, QStringLiteral("todo")) &&
                          EntryPredicate::equal(EntryField::isCompleted, true));
    for (auto _ : state) {
        auto context = container->makeContext(); // a fresh context reads everything from the store
        auto entries = context->fetch(EntryFetch{active, standardEntryOrder(), {}});
        // The board is expected to give exactly 1000 active entries. Any other count marks the run
        // as failed, so a changed dataset or predicate can't pass as a change in speed.
        if (entries->size() != 1000)
            state.SkipWithError("unexpected entry count");
        benchmark::DoNotOptimize(entries->data());
    }
}

void BM_RawFetchBoardActiveEntries(benchmark::State& state) {
    auto container = open(bench::sharedDatasetPath());
    const QUuid board = secondBoardId(*container);
    for (auto _ : state) {
        // Prepared inside the loop, so each round pays for compiling the statement as well as for
        // running it.
        auto stmt = container->database().prepare(
            "SELECT pk, id, type_raw_value, content, created_at, updated_at, sort_order, is_completed, "
            "completed_at, due_day, due_date, due_start_date, reminder_date, board_pk FROM entry WHERE "
            "entry.board_pk IN (SELECT b.pk FROM board b WHERE b.id = ?) AND NOT (type_raw_value = 'todo' "
            "AND "
            "is_completed = 1) ORDER BY sort_order, created_at, id");
        stmt->bind(1, uuidBytes(board));
        std::vector<RawEntry> rows;
        while (*stmt->step()) {
            // Columns are numbered from 0 in the SELECT's order, but the values follow RawEntry's
            // order. That is why due_day, column 9, comes after columns 10 to 12, the three due
            // and reminder dates.
            rows.push_back({stmt->int64(0), stmt->blob(1), stmt->text(2), stmt->text(3), stmt->real(4),
                            stmt->real(5), stmt->int64(6), stmt->int64(7) != 0, stmt->optionalReal(8),
                            stmt->optionalReal(10), stmt->optionalReal(11), stmt->optionalReal(12),
                            stmt->optionalInt64(9), stmt->optionalInt64(13)});
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_SaveOneChangedEntry(benchmark::State& state) {
    auto container = open(bench::workingCopy(QStringLiteral("store")));
    auto context = container->makeContext();
    // The fetch, limited to one entry, happens before the loop, so a round times only the change
    // and its save. The same context is used for both, since save() is called on the context the
    // entry came from.
    auto entries = context->fetch(EntryFetch{EntryPredicate::equal(EntryField::sortOrder, qint64(5)), {}, 1});
    Entry* entry = entries->front();
    qint64 n = 0;
    for (auto _ : state) {
        // The counter gives each round a text unlike the one before: "changed 1", then "changed
        // 2".
        entry->setContent(QStringLiteral("changed %1").arg(++n));
        if (!context->save())
            state.SkipWithError("save failed");
    }
}

void BM_RawSaveOneChangedEntry(benchmark::State& state) {
    auto container = open(bench::workingCopy(QStringLiteral("store")));
    Database& db = rawConnection(*container);
    qint64 n = 0;
    for (auto _ : state) {
        (void)db.exec("BEGIN IMMEDIATE");
        // Goes straight to one row by its key. The update and the history row below share a
        // transaction, so a round pays for a single commit.
        auto update = db.prepare("UPDATE entry SET content = ?, updated_at = ? WHERE pk = 6");
        update->bind(1, QStringLiteral("changed %1").arg(++n));
        update->bind(2, 1.0);
        (void)update->run();
        auto history = db.prepare("INSERT INTO history (author, timestamp) VALUES ('bench', 1)");
        (void)history->run();
        (void)db.exec("COMMIT");
    }
}

void BM_InsertThousandEntriesInOneSave(benchmark::State& state) {
    auto container = open(bench::workingCopy(QStringLiteral("store")));
    auto context = container->makeContext();
    // Fetched once, before the time starts, and used for the entries of every round through the
    // same context.
    Board* board = context->fetch(BoardFetch{{}, standardBoardOrder(), 1})->front();
    for (auto _ : state) {
        // Rounds add up in the one working copy: after three of them the store holds 3000 more
        // entries, with sort orders 0 to 999 used three times over.
        for (int i = 0; i < 1000; ++i) {
            auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo,
                                                 QStringLiteral("new todo %1").arg(i));
            entry->setSortOrder(i);
            entry->setBoard(board);
            // Ownership moves to the context here and leaves the local pointer empty, so the
            // setters have to come first.
            context->insert(std::move(entry));
        }
        if (!context->save())
            state.SkipWithError("save failed");
    }
}

void BM_RawInsertThousandEntries(benchmark::State& state) {
    auto container = open(bench::workingCopy(QStringLiteral("store")));
    Database& db = rawConnection(*container);
    for (auto _ : state) {
        (void)db.exec("BEGIN IMMEDIATE");
        // Compiled once a round and reused for its 1000 rows. Only the id, the content and the
        // sort order vary, which are parameters 1 to 3; the rest is fixed, with each row on the
        // board whose pk is 1.
        auto insert = db.prepare(
            "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, "
            "is_completed, "
            "completed_at, due_day, due_date, due_start_date, reminder_date, board_pk, rich_text_data) "
            "VALUES (?, 'todo', ?, 1, 1, ?, 0, NULL, NULL, NULL, NULL, NULL, 1, NULL)");
        for (int i = 0; i < 1000; ++i) {
            // SQLite refuses new values on a statement that has been run and not reset, so the
            // reset comes before the binds.
            insert->reset();
            insert->bind(1, uuidBytes(QUuid::createUuid()));
            insert->bind(2, QStringLiteral("new todo %1").arg(i));
            insert->bind(3, qint64(i));
            (void)insert->run();
        }
        auto history = db.prepare("INSERT INTO history (author, timestamp) VALUES ('bench', 1)");
        (void)history->run();
        (void)db.exec("COMMIT");
    }
}

} // namespace

// Benchmarks run in the order they are registered, so each store operation is followed by its raw
// counterpart in the results.
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOpenStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchBoardActiveEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawFetchBoardActiveEntries)->Unit(benchmark::kMillisecond);
// The single-entry pair is reported in microseconds, the others in milliseconds; mind the unit
// when setting them side by side.
BENCHMARK(BM_SaveOneChangedEntry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSaveOneChangedEntry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertThousandEntriesInOneSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsertThousandEntries)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return varnik::bench::runBenchmarks(argc, argv);
}
