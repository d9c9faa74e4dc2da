// Entry operations on a board of 5,000 entries in a store on disk, each beside the raw SQLite writes it
// needs (the same rows, in one transaction with its history row), measured in the same run. Deleting the
// checked entries (1,000 of the 5,000) stands beside the raw deletion and renumbering of the same rows.
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Platform/UndoManager.h"
#include "Services/EntryService.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/TodoSchedule.h"
#include "support/Dataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

constexpr int boardSize = 5000;
// Index 2,500 of 0 to 4,999, so 2,499 entries follow it. Taking it out shifts about half the
// board, which gives the single-entry benchmarks and their raw counterparts the same amount of
// renumbering.
constexpr int middle = boardSize / 2;

// Ends the process through qFatal on a failed status, printing the error's domain and code, so a
// benchmark cannot go on to report times for work that failed.
void check(const Status& status, const char* what) {
    if (!status)
        qFatal("%s failed: %s (%lld)", what, qPrintable(status.error().domain()),
               static_cast<long long>(status.error().code()));
}

// Two boards of 5,000 open todos each, in a new store file.
struct Fixture {
    // Members are destroyed in reverse order: the undo manager first, then the context, then the
    // container that made it. Keep this order when adding fields.
    std::shared_ptr<ModelContainer> container;
    std::unique_ptr<ModelContext> context;
    Board* big = nullptr;
    Board* other = nullptr;
    UndoManager undo;

    Fixture() {
        const QString path = QDir::tempPath() + QStringLiteral("/varnik-bench-entries.store");
        // SQLite keeps its write-ahead log and shared memory in files beside the database. They
        // are removed with it, so that a new database does not start next to the log of an earlier
        // run.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        auto opened = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
        if (!opened)
            qFatal("cannot open the store");
        container = *opened;
        context = container->makeContext();
        // The context takes ownership through the unique_ptr and hands back a plain pointer, which
        // the fixture keeps without owning.
        big = context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Big"), 1, 1, 0));
        other =
            context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Other"), 2, 2, 1));
        for (Board* board : {big, other}) {
            for (int i = 0; i < boardSize; ++i) {
                auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo,
                                                     QStringLiteral("todo number %1").arg(i), std::nullopt,
                                                     1000 + i, 1000 + i, i);
                entry->setBoard(board);
                context->insert(std::move(entry));
            }
        }
        check(context->save(), "fixture save");
    }

    // A new service on each call, tied to this fixture's context and undo manager. Benchmarks use
    // it for the timed operation; most untimed resets build a service without the undo manager
    // instead.
    EntryService service() { return EntryService{*context, {}, &undo}; }
    // Builds the board's whole active list to pick one entry, so a call inside a timed stretch
    // adds that list work to the result; BM_PartActiveList shows its share. The index must be
    // below the number of active entries, as nothing checks it.
    Entry* activeAt(Board* board, int index) {
        return EntryService::activeEntries(board->storedEntries(), board->id())[std::size_t(index)];
    }
};

void BM_CompleteTodo(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        Entry* todo = f.activeAt(f.big, middle);
        check(f.service().completeTodo(*todo, 5000, std::nullopt, true), "complete");
        state.PauseTiming();
        check(EntryService{*f.context}.restoreTodo(*todo, 5001, middle), "restore");
        state.ResumeTiming();
    }
}

void BM_RestoreTodo(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        Entry* todo = f.activeAt(f.big, middle);
        check(EntryService{*f.context}.completeTodo(*todo, 5000, std::nullopt, true), "complete");
        state.ResumeTiming();
        check(f.service().restoreTodo(*todo, 5001, middle), "restore");
    }
}

void BM_DeleteEntry(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        // Looked up again on each pass, because the deletion ends the life of the old entry and
        // the undo creates another; a pointer kept from an earlier pass must not be used.
        Entry* todo = f.activeAt(f.big, middle);
        check(f.service().deleteEntry(*todo), "delete");
        state.PauseTiming();
        f.undo.undo(); // re-creates it at its place
        state.ResumeTiming();
    }
}

void BM_MoveEntry(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        Entry* todo = f.activeAt(f.big, middle);
        // No position is given for the other board, while the untimed move back names the middle,
        // which restores the order the next pass looks up.
        check(f.service().moveEntry(*todo, *f.other, 5000, std::nullopt), "move");
        state.PauseTiming();
        check(EntryService{*f.context}.moveEntry(*todo, *f.big, 5001, middle), "move back");
        state.ResumeTiming();
    }
}

void BM_CreateTodosFromPaste(benchmark::State& state) {
    Fixture f;
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines.append(QStringLiteral("pasted line %1").arg(i));
    for (auto _ : state) {
        auto created =
            f.service().createTodos(lines, *f.big, std::nullopt, std::nullopt, 5000, TodoSchedule{});
        if (!created)
            qFatal("create failed");
        state.PauseTiming();
        check(EntryService{*f.context}.deleteEntries(*created, *f.big), "delete pasted");
        state.ResumeTiming();
    }
}

// Every fifth entry of the big board, checked: 1,000 of its 5,000.
std::vector<Entry*> checkedEntries(Fixture& f) {
    std::vector<Entry*> checked;
    const std::vector<Entry*> active = EntryService::activeEntries(f.big->storedEntries(), f.big->id());
    // Takes indexes 0, 5, 10 up to 4,995. Spreading the deletions over the board means that each
    // entry left behind changes its position, the first of them from 1 to 0.
    for (std::size_t i = 0; i < active.size(); i += 5)
        checked.push_back(active[i]);
    return checked;
}

// The board's bulk delete: the checks, the renumbering, one save, the undo's records.
void BM_DeleteCheckedEntries(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        // Collected anew on each pass, since the undo below replaces the deleted entries and the
        // former pointers no longer hold.
        const std::vector<Entry*> checked = checkedEntries(f);
        state.ResumeTiming();
        check(f.service().deleteEntries(checked, *f.big), "delete checked");
        state.PauseTiming();
        f.undo.undo(); // brings all of them back at their places
        state.ResumeTiming();
    }
    state.counters["deleted"] = boardSize / 5;
}

// Its Undo: 1,000 entries re-created at their places in one save.
void BM_UndoDeleteCheckedEntries(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        // The deletion must go through the service that has the undo manager: it records what the
        // timed undo then replays. The undo also restores the board for the next pass.
        check(f.service().deleteEntries(checkedEntries(f), *f.big), "delete checked");
        state.ResumeTiming();
        f.undo.undo();
    }
}

// --- The parts: the checks, the list work and the store's own save of the same changes -------------------

void BM_PartChecks(benchmark::State& state) {
    Fixture f;
    // One pointer serves the whole loop, as nothing here deletes or re-creates the entry.
    Entry* todo = f.activeAt(f.big, middle);
    for (auto _ : state) {
        // Restoring an open todo is the stored-entry check alone: it finds nothing to restore.
        check(f.service().restoreTodo(*todo, 5000, std::nullopt), "entry check");
        check(f.service().validateBoard(*f.big), "validate");
    }
}

void BM_PartActiveList(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        auto active = EntryService::activeEntries(f.big->storedEntries(), f.big->id());
        // Keeps the compiler from dropping the list as an unused result.
        benchmark::DoNotOptimize(active.data());
    }
}

// The store's save of exactly what a completion (and the restoration after it) writes: one todo's fields
// and the renumbering of about 2,500 rows, without any of the service's checks.
void BM_PartStoreSaveOfCompletion(benchmark::State& state) {
    Fixture f;
    Entry* todo = f.activeAt(f.big, middle);
    for (auto _ : state) {
        std::vector<Entry*> active = EntryService::activeEntries(f.big->storedEntries(), f.big->id());
        const bool completing = !todo->isCompleted();
        if (completing)
            std::erase(active, todo);
        else
            active.insert(active.begin() + middle, todo);
        todo->setIsCompleted(completing);
        todo->setCompletedAt(completing ? std::optional<Timestamp>(5000) : std::nullopt);
        // Gives 5001 when completing and 5000 when restoring, so the value differs from that of
        // the pass before.
        todo->setUpdatedAt(5000 + double(completing));
        // The renumbering: active entries in their order, the completed todo after them.
        qint64 position = 0;
        for (Entry* entry : active) {
            if (entry->sortOrder() != position)
                entry->setSortOrder(position);
            ++position;
        }
        if (completing)
            todo->setSortOrder(position);
        check(f.context->save(), "save");
    }
}

// Needs no fixture: the reload request is timed on its own, without a board or a store.
void BM_PartWidgetReload(benchmark::State& state) {
    for (auto _ : state)
        WidgetRefreshService::reloadTodoWidgets();
}

// --- The raw writes ------------------------------------------------------------------------------------

// The row keys of a board's entries in their order.
std::vector<qint64> keysOf(Fixture& f, Board* board) {
    // The index in this list is the entry's position, which the raw benchmarks rely on when they
    // renumber. They read the keys once, before writing beneath the context, and take no entries
    // from the context afterwards.
    std::vector<qint64> keys;
    for (const Entry* e : EntryService::ordered(board->storedEntries()))
        keys.push_back(e->persistentKey());
    return keys;
}

// Writes position i + shift for each key from index `from` to the end. With from 2,501 and shift
// -1, the row at index 2,501 gets 2,500; with shift 0 it gets 2,501 back. Positions come from the
// index and not from the stored value, so repeated passes do not drift.
void renumber(Database& db, const std::vector<qint64>& keys, std::size_t from, qint64 shift) {
    Statement update = db.cached("UPDATE entry SET sort_order = ? WHERE pk = ?").value();
    for (std::size_t i = from; i < keys.size(); ++i) {
        // SQLite takes new bindings only after a statement that has run is reset, so the reset
        // comes before the binds in each turn. Parameters count from 1.
        update.reset();
        update.bind(1, qint64(i) + shift);
        update.bind(2, keys[i]);
        check(update.run(), "renumber");
    }
}

// The one history row that belongs to each measured transaction. Call it between BEGIN and COMMIT,
// or it becomes a transaction of its own and adds a second commit to the time.
void history(Database& db) {
    Statement insert = db.cached("INSERT INTO history (author, timestamp) VALUES (?, ?)").value();
    insert.reset();
    insert.bind(1, QString());
    insert.bind(2, 5000.0);
    check(insert.run(), "history");
}

// Deletes an entry's row and its attachments' rows.
void removeRow(Database& db, qint64 key) {
    // Attachments go before their entry, so at no step does an attachment row refer to an entry
    // already gone. The statement runs even for an entry without attachments.
    Statement removeAttachments = db.cached("DELETE FROM entry_attachment WHERE entry_pk = ?").value();
    removeAttachments.reset();
    removeAttachments.bind(1, key);
    check(removeAttachments.run(), "delete attachments");
    Statement remove = db.cached("DELETE FROM entry WHERE pk = ?").value();
    remove.reset();
    remove.bind(1, key);
    check(remove.run(), "delete");
}

// Puts a deleted row back (outside the timing).
void reinsert(Database& db, qint64 key, qint64 sortOrder, qint64 boardKey) {
    Statement back =
        db.cached("INSERT INTO entry (pk, id, type_raw_value, content, created_at, updated_at, "
                  "sort_order, is_completed, board_pk) VALUES (?, ?, 'todo', 'back', 1, 1, ?, 0, ?)")
            .value();
    // The row returns under its old primary key, which keeps the caller's key list valid for the
    // next pass. Its id is a new one and its content a fixed word, as the raw benchmarks find rows
    // by key alone.
    back.reset();
    back.bind(1, key);
    back.bind(2, QUuid::createUuid().toRfc4122());
    back.bind(3, sortOrder);
    back.bind(4, boardKey);
    check(back.run(), "re-insert");
}

void BM_RawCompleteWrites(benchmark::State& state) {
    Fixture f;
    const std::vector<qint64> keys = keysOf(f, f.big);
    Database& db = f.container->database();
    // Alternates between 0 and 1: a pass with 0 marks the row completed, the next with 1 marks it
    // open again. Both directions are timed, since both write the same number of rows.
    qint64 flip = 0;
    for (auto _ : state) {
        // Takes SQLite's write lock at the start and groups the writes up to COMMIT, so the pass
        // pays for one commit and not one for each row.
        check(db.exec("BEGIN IMMEDIATE"), "begin");
        Statement update =
            db.cached("UPDATE entry SET is_completed = ?, completed_at = ?, updated_at = ? WHERE pk = ?")
                .value();
        update.reset();
        update.bind(1, flip == 0);
        update.bind(2, 5000.0);
        update.bind(3, 5000.0 + double(flip));
        update.bind(4, keys[middle]);
        check(update.run(), "complete");
        renumber(db, keys, middle, flip - 1);
        history(db);
        check(db.exec("COMMIT"), "commit");
        flip = 1 - flip;
    }
}

void BM_RawDeleteWrites(benchmark::State& state) {
    Fixture f;
    const std::vector<qint64> keys = keysOf(f, f.big);
    const qint64 bigKey = f.big->persistentKey();
    Database& db = f.container->database();
    for (auto _ : state) {
        check(db.exec("BEGIN IMMEDIATE"), "begin");
        removeRow(db, keys[middle]);
        // Starts behind the removed row: keys 2,501 to 4,999 move down by one to close the gap,
        // 2,499 updates in all.
        renumber(db, keys, middle + 1, -1);
        history(db);
        check(db.exec("COMMIT"), "commit");
        state.PauseTiming();
        reinsert(db, keys[middle], middle, bigKey);
        state.ResumeTiming();
    }
}

// The rows a bulk delete of every fifth entry writes: 1,000 rows and their attachments deleted, the other
// 4,000 renumbered, one history row, in one transaction.
void BM_RawDeleteCheckedWrites(benchmark::State& state) {
    Fixture f;
    const std::vector<qint64> keys = keysOf(f, f.big);
    const qint64 bigKey = f.big->persistentKey();
    Database& db = f.container->database();
    for (auto _ : state) {
        check(db.exec("BEGIN IMMEDIATE"), "begin");
        Statement update = db.cached("UPDATE entry SET sort_order = ? WHERE pk = ?").value();
        // Counts only the rows that stay. Index 0 is removed, 1 to 4 get positions 0 to 3, 5 is
        // removed and 6 gets 4, up to 3,999 for the last.
        qint64 position = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i % 5 == 0) {
                removeRow(db, keys[i]);
            } else {
                update.reset();
                update.bind(1, position++);
                update.bind(2, keys[i]);
                check(update.run(), "renumber");
            }
        }
        history(db);
        check(db.exec("COMMIT"), "commit");
        state.PauseTiming();
        // The untimed way back is one transaction too: the 1,000 rows are inserted at their old
        // indexes, then shift 0 gives each of the 5,000 rows its index as position again.
        check(db.exec("BEGIN IMMEDIATE"), "begin");
        for (std::size_t i = 0; i < keys.size(); i += 5)
            reinsert(db, keys[i], qint64(i), bigKey);
        renumber(db, keys, 0, 0);
        check(db.exec("COMMIT"), "commit");
        state.ResumeTiming();
    }
}

void BM_RawMoveWrites(benchmark::State& state) {
    Fixture f;
    const std::vector<qint64> keys = keysOf(f, f.big);
    const qint64 bigKey = f.big->persistentKey();
    const qint64 otherKey = f.other->persistentKey();
    Database& db = f.container->database();
    qint64 flip = 0;
    for (auto _ : state) {
        check(db.exec("BEGIN IMMEDIATE"), "begin");
        Statement update =
            db.cached("UPDATE entry SET board_pk = ?, updated_at = ?, sort_order = ? WHERE pk = ?").value();
        update.reset();
        update.bind(1, flip == 0 ? otherKey : bigKey);
        update.bind(2, 5000.0 + double(flip));
        // On the way out the row goes behind the other board's positions 0 to 4,999, thus to
        // 5,000; on the way back it takes 2,500.
        update.bind(3, flip == 0 ? qint64(boardSize) : qint64(middle));
        update.bind(4, keys[middle]);
        check(update.run(), "move");
        // With flip 0 the shift is -1 and closes the gap the row left; with flip 1 it is 0, which
        // opens the place at 2,500 again before the row's board is whole.
        renumber(db, keys, middle + 1, flip - 1);
        history(db);
        check(db.exec("COMMIT"), "commit");
        flip = 1 - flip;
    }
}

void BM_RawInsert100Writes(benchmark::State& state) {
    Fixture f;
    Database& db = f.container->database();
    const qint64 bigKey = f.big->persistentKey();
    for (auto _ : state) {
        check(db.exec("BEGIN IMMEDIATE"), "begin");
        Statement insert =
            db.cached("INSERT INTO entry (id, type_raw_value, content, created_at, updated_at, sort_order, "
                      "is_completed, board_pk) VALUES (?, 'todo', ?, 5000, 5000, ?, 0, ?)")
                .value();
        for (int i = 0; i < 100; ++i) {
            const QUuid id = QUuid::createUuid();
            insert.reset();
            insert.bind(1, id.toRfc4122());
            insert.bind(2, QStringLiteral("pasted line %1").arg(i));
            // Positions 5,000 to 5,099, directly behind the board's own, so no existing row needs
            // renumbering.
            insert.bind(3, qint64(boardSize + i));
            insert.bind(4, bigKey);
            check(insert.run(), "insert");
        }
        history(db);
        check(db.exec("COMMIT"), "commit");
        state.PauseTiming();
        // Tells the pasted rows by their position and board. The 5000 here has to match boardSize
        // and 'Big' the name given in the fixture; change them together, or the clean-up removes
        // the wrong rows.
        check(db.exec("DELETE FROM entry WHERE sort_order >= 5000 AND board_pk = (SELECT pk FROM board WHERE "
                      "name = 'Big')"),
              "clean up");
        state.ResumeTiming();
    }
}

} // namespace

// Times are shown in milliseconds. The library may call a benchmark function several times while
// it settles on an iteration count, and each call builds a new fixture; that set-up lies outside
// the timed loop.
BENCHMARK(BM_PartChecks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartActiveList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartStoreSaveOfCompletion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartWidgetReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompleteTodo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCompleteWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreTodo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDeleteWrites)->Unit(benchmark::kMillisecond);
// The count is fixed at five for the bulk benchmarks. Otherwise the library would choose it from
// the timed part alone, although each pass also deletes or restores 1,000 entries with the timer
// paused.
BENCHMARK(BM_DeleteCheckedEntries)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UndoDeleteCheckedEntries)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawDeleteCheckedWrites)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MoveEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawMoveWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateTodosFromPaste)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsert100Writes)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return varnik::bench::runBenchmarks(argc, argv);
}
