// Quick Entry: from a request to show the panel to the panel shown with its input focused (the panel is
// built once and kept hidden), and from the save key to the panel hidden with the todos saved, for one
// line and for 100 lines, beside the raw SQLite writes of 100 todos measured in the same run. The store is
// a file on disk with a board of 5,000 entries.
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/StoreHub.h"
#include "Features/QuickEntry/QuickEntryPanel.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Shared/Timestamp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

// Measures the Quick Entry panel through its controller, and the same kind of rows through plain
// SQL, on a store filled from scratch. Each benchmark function builds its own Fixture before its
// timed loop, so rows written by one run do not reach the next. The panel benchmarks drive the
// event loop by hand and stop the clock around the steps that bring the panel back to its starting
// state. A failed store step ends the process with qFatal, while a panel in the wrong state marks
// the benchmark as failed.
void check(const Status& status, const char* what) {
    if (!status)
        qFatal("%s failed: %s (%lld)", what, qPrintable(status.error().domain()),
               static_cast<long long>(status.error().code()));
}

struct Fixture {
    std::shared_ptr<ModelContainer> container;
    StoreHub hub;
    std::shared_ptr<AppPreferences> preferences =
        std::make_shared<AppPreferences>(std::make_shared<AppPreferencesMemoryBackend>());
    // Declared last so that it is destroyed first: it was constructed from hub and preferences.
    std::unique_ptr<QuickEntryWindow> controller;

    Fixture() {
        const QString path = QDir::tempPath() + QStringLiteral("/varnik-bench-quick-entry.store");
        // The write-ahead log and shared-memory files go with the store, because SQLite could
        // otherwise pair a leftover log with the new file.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        auto opened = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
        if (!opened)
            qFatal("cannot open the store");
        container = *opened;
        ModelContext& context = container->mainContext();
        check(BoardService{context}.initializeDefaultBoards(now(), true), "inbox");
        Board* inbox = *BoardService{context}.inboxBoard();
        // The last three arguments follow i, so the final entry gets 5999, 5999 and 4999 and no
        // two entries share a value.
        for (int i = 0; i < 5000; ++i) {
            auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo,
                                                 QStringLiteral("todo number %1").arg(i), std::nullopt,
                                                 1000 + i, 1000 + i, i);
            // The board is set before the insert, because the move leaves entry null.
            entry->setBoard(inbox);
            context.insert(std::move(entry));
        }
        check(context.save(), "fixture");
        hub.setContext(container, context);
        controller = std::make_unique<QuickEntryWindow>(hub, *preferences);
        // Built here so that the first timed show() does not pay for the construction, and the
        // events this posts are handled before any clock starts.
        controller->buildPanel();
        QCoreApplication::processEvents();
    }

    // Handling one event can post others, so a single pass may not be enough; three passes keep
    // the wait bounded.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

void ShowPanel(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.controller->show();
        QCoreApplication::processEvents(); // exposed and accepting keys
        // SkipWithError does not leave the function, so the hide below still runs in a failed
        // round.
        if (!f.controller->panel()->isVisible())
            state.SkipWithError("the panel did not show");
        state.PauseTiming();
        f.controller->hide();
        f.settle();
        state.ResumeTiming();
    }
}

void SaveLines(benchmark::State& state) {
    Fixture f;
    QStringList lines;
    // With an argument of 100 this gives 100 lines joined by 99 newlines, with none at the end.
    for (int i = 0; i < state.range(0); ++i)
        lines.append(QStringLiteral("captured todo %1").arg(i));
    const QString content = lines.join(QLatin1Char('\n'));
    for (auto _ : state) {
        state.PauseTiming();
        // A successful save hides the panel, so every round shows and fills it again while the
        // clock is stopped.
        f.controller->show();
        f.controller->state().setContent(content);
        f.settle();
        state.ResumeTiming();
        // No events are processed between this call and the check, so the panel has to be hidden
        // by the time onSave() returns.
        f.controller->panel()->onSave(); // the save key
        if (f.controller->panel()->isVisible())
            state.SkipWithError("the save failed");
    }
}

// The rows of 100 todos, renumbered at the end of the board, in one transaction with its history row.
void RawInsertLines(benchmark::State& state) {
    Fixture f;
    Database& db = f.container->database();
    ModelContext& context = f.container->mainContext();
    const qint64 boardKey = (*BoardService{context}.inboxBoard())->persistentKey();
    // Starts above every index used by the fixture and runs on across rounds: 20 rounds of 100
    // rows take 10,000 to 11,999.
    qint64 order = 10'000;
    for (auto _ : state) {
        // IMMEDIATE takes the write lock at once, so a competing writer shows up here and not
        // halfway through the inserts.
        check(db.exec("BEGIN IMMEDIATE"), "begin");
        for (int i = 0; i < state.range(0); ++i) {
            Statement insert =
                db.cached(
                      "INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, "
                      "is_completed, board_pk) VALUES (?, 'todo', ?, 1, 1, ?, 0, ?)")
                    .value();
            // SQLite refuses new bindings on a statement that has been stepped and not reset, and
            // the cached statement is used again for each row.
            insert.reset();
            insert.bind(1, QUuid::createUuid().toRfc4122());
            insert.bind(2, QStringLiteral("captured todo %1").arg(i));
            insert.bind(3, order++);
            insert.bind(4, boardKey);
            check(insert.run(), "insert");
        }
        Statement history = db.cached("INSERT INTO history (author, timestamp) VALUES (?, ?)").value();
        history.reset();
        history.bind(1, QString());
        history.bind(2, 5000.0);
        check(history.run(), "history");
        check(db.exec("COMMIT"), "commit");
    }
}

} // namespace

BENCHMARK(ShowPanel)->Unit(benchmark::kMillisecond)->Iterations(20);
// The fixed count also bounds growth: at 100 lines the store goes from 5,000 entries to 7,000 over
// the run.
BENCHMARK(SaveLines)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(RawInsertLines)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    // Must precede QApplication, whose constructor picks the platform plugin. A platform already
    // set in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.info=false\nvarnik.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
