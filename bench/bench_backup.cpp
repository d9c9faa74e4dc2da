// Backup export, reading, validation and restore on the generated dataset, each beside the JSON parsing and
// the raw write of the same bytes measured in the same run. Counters: the backup's size and the peak
// resident memory an operation added, as a multiple of the file size. CPU time is the whole process's, so
// the work that exports and restores hand to worker threads counts too.
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/BackupRowsQuery.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/Backup/BackupFileIO.h"
#include "Services/Backup/BackupJsonWriter.h"
#include "Services/Backup/BackupService.h"
#include "Shared/EntryAttachment.h"
#include "Shared/FileSafety.h"
#include "Shared/UuidText.h"
#include "support/Dataset.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>

using namespace varnik;

namespace {

QString tempPath(const QString& name) {
    return QDir::tempPath() + QStringLiteral("/varnik-bench-backup-") + name;
}

void removeStore(const QString& path) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

std::shared_ptr<ModelContainer> open(const QString& path) {
    auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
    if (!container)
        qFatal("cannot open %s", qPrintable(path));
    return *container;
}

// The generated attachment blobs are placeholders; a backup needs well-formed lists, so the working copy
// gets one real 64 KiB attachment in each of them.
void makeAttachmentsWellFormed(ModelContainer& container) {
    const auto list = EntryAttachment::encode(
        {EntryAttachment{QUuid::createUuid(), QStringLiteral("data.bin"), QByteArray(64 * 1024, 'a')}});
    Database& db = container.database();
    auto update = db.prepare("UPDATE entry_attachment SET data = ?");
    update->bind(1, **list);
    if (!update->run())
        qFatal("cannot rewrite attachments");
}

struct Fixture {
    QString storePath = tempPath(QStringLiteral("source.store"));
    QString filePath = tempPath(QStringLiteral("export.varnikbackup"));
    BackupDocument document;
    QByteArray bytes;

    Fixture() {
        removeStore(storePath);
        QFile::copy(bench::sharedDatasetPath(), storePath);
        auto container = open(storePath);
        makeAttachmentsWellFormed(*container);
        auto context = container->makeContext();
        auto built = BackupService::over(*context).createBackup(now());
        if (!built || !BackupService::validate(*built))
            qFatal("the dataset gives no valid backup");
        document = std::move(built).value();
        bytes = *BackupFileIO::encode(document);
        if (!FileSafety::writeFileAtomically(filePath, bytes))
            qFatal("cannot write the backup file");
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

qint64 statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Peak resident memory added by the timed work, relative to the resident size before it.
class PeakMemory {
public:
    PeakMemory() {
        ::malloc_trim(0); // what earlier runs freed must not hide in the baseline
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5"); // resets the high-water mark
        m_base = statusKiB("VmRSS:");
    }
    void report(benchmark::State& state) const {
        const double fileSize = double(fixture().bytes.size());
        state.counters["fileMiB"] = fileSize / 1048576.0;
        state.counters["peakAddedMiB"] = double(statusKiB("VmHWM:") - m_base) / 1024.0;
        state.counters["peakPerFile"] = double(statusKiB("VmHWM:") - m_base) * 1024.0 / fileSize;
    }

private:
    qint64 m_base = 0;
};

// Gives freed memory back between iterations, so one iteration's leftovers do not count as the next one's
// peak.
// Each timed run starts from the same state: memory handed back, and the files written before (the
// fixture, earlier runs) on disk, so their write-back does not fall into the next run's time.
void settle(benchmark::State& state) {
    state.PauseTiming();
    ::malloc_trim(0);
    ::sync();
    state.ResumeTiming();
}

template <class T> void await(const QFuture<T>& future) {
    QDeadlineTimer deadline(600'000);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// --- Export --------------------------------------------------------------------------------------------

void BM_CreateBackupFromStore(benchmark::State& state) {
    auto container = open(fixture().storePath);
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        auto context = container->makeContext(); // a fresh context reads everything from the store
        auto document = BackupService::over(*context).createBackup(0);
        benchmark::DoNotOptimize(document->entries.data());
    }
    peak.report(state);
}

// The same document read through the context's records, as a backup reads it while the context has
// unsaved changes (here one that leaves the document as it is).
void BM_CreateBackupThroughContextRecords(benchmark::State& state) {
    auto container = open(fixture().storePath);
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        auto context = container->makeContext();
        auto unsaved = std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Unsaved"));
        unsaved->setMergedIntoBoardID(QUuid::createUuid());
        context->insert(std::move(unsaved));
        auto document = BackupService::over(*context).createBackup(0);
        benchmark::DoNotOptimize(document->entries.data());
    }
    peak.report(state);
}

void BM_Encode(benchmark::State& state) {
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        auto bytes = BackupFileIO::encode(fixture().document);
        benchmark::DoNotOptimize(bytes->data());
    }
    peak.report(state);
}

// The encoding alone: the text handed on a chunk at a time and dropped, as the export's writer would take it.
void BM_EncodeStreamed(benchmark::State& state) {
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        const Status encoded = writeBackupJson(fixture().document, BackupDocument::maximumSize,
                                               [](QByteArrayView chunk) -> Status {
                                                   benchmark::DoNotOptimize(chunk.data());
                                                   return {};
                                               });
        if (!encoded)
            state.SkipWithError("encoding failed");
    }
    peak.report(state);
}

void BM_EncodeAndWrite(benchmark::State& state) {
    const QString path = tempPath(QStringLiteral("encoded.varnikbackup"));
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        if (!BackupFileIO::writeNow(fixture().document, path, false))
            state.SkipWithError("write failed");
    }
    peak.report(state);
}

void BM_ExportFromStore(benchmark::State& state) {
    auto container = open(fixture().storePath);
    const QString path = tempPath(QStringLiteral("exported.varnikbackup"));
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        auto context = container->makeContext();
        auto exported = BackupService::over(*context).exportTo(path);
        exported.waitForFinished();
        if (exported.resultCount() == 0 || !exported.result())
            state.SkipWithError("export failed");
    }
    peak.report(state);
}

// The export's reading side on its own: every row read in document order and dropped.
void BM_ReadRowsInExportOrder(benchmark::State& state) {
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        auto database = Database::open(fixture().storePath, Database::Mode::readOnly);
        qint64 rows = 0;
        const Status read = BackupRowsQuery::fetchInExportOrder(
            **database, [](const std::vector<BoardValues>&, qint64) -> Status { return {}; },
            [&](BackupRowsQuery::EntryRow&& row) -> Status {
                benchmark::DoNotOptimize(row);
                ++rows;
                return {};
            });
        if (!read || rows == 0)
            state.SkipWithError("read failed");
    }
    peak.report(state);
}

void BM_RawWriteSameBytes(benchmark::State& state) {
    const QString path = tempPath(QStringLiteral("raw.varnikbackup"));
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        if (!FileSafety::writeFileAtomically(path, fixture().bytes))
            state.SkipWithError("write failed");
    }
    peak.report(state);
}

// --- Reading and validation ----------------------------------------------------------------------------

void BM_QJsonDocumentParseSameBytes(benchmark::State& state) {
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        const QJsonDocument json = QJsonDocument::fromJson(fixture().bytes);
        benchmark::DoNotOptimize(json.isObject());
    }
    peak.report(state);
}

void BM_Decode(benchmark::State& state) {
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        auto document = BackupFileIO::decode(fixture().bytes);
        benchmark::DoNotOptimize(document->entries.data());
    }
    peak.report(state);
}

void BM_ReadFileAndDecode(benchmark::State& state) {
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        auto document = BackupFileIO::readNow(fixture().filePath);
        benchmark::DoNotOptimize(document->entries.data());
    }
    peak.report(state);
}

void BM_Validate(benchmark::State& state) {
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        if (!BackupService::validate(fixture().document))
            state.SkipWithError("invalid");
    }
    peak.report(state);
}

void BM_ReadDecodeAndValidate(benchmark::State& state) {
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        auto document = BackupFileIO::readNow(fixture().filePath);
        if (!document || !BackupService::validate(*document))
            state.SkipWithError("refused");
    }
    peak.report(state);
}

// --- Restore -------------------------------------------------------------------------------------------

void insertRows(Database& db, const BackupDocument& document) {
    if (!db.exec("BEGIN IMMEDIATE"))
        qFatal("cannot begin");
    auto board =
        db.prepare("INSERT INTO board (id, name, created_at, updated_at, sort_order, is_system, "
                   "system_identifier, icon, icon_color, is_archived) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                   "?, ?)");
    auto entry =
        db.prepare("INSERT INTO entry (id, type_raw_value, content, rich_text_data, created_at, "
                   "updated_at, sort_order, is_completed, completed_at, due_day, due_date, "
                   "due_start_date, reminder_date, board_pk) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                   "?, ?, ?)");
    auto attachment = db.prepare("INSERT INTO entry_attachment (entry_pk, data) VALUES (?, ?)");
    QHash<QUuid, qint64> boardKeys;
    for (const auto& b : document.boards) {
        board->reset();
        board->bind(1, uuidBytes(b.id));
        board->bind(2, b.name);
        board->bind(3, b.createdAt);
        board->bind(4, b.updatedAt);
        board->bind(5, b.sortOrder);
        board->bind(6, b.isSystem);
        board->bind(7, b.systemIdentifier);
        board->bind(8, b.icon);
        board->bind(9, b.iconColor);
        board->bind(10, b.isArchived.value_or(false));
        if (!board->run())
            qFatal("cannot insert a board");
        boardKeys.insert(b.id, db.lastInsertRowId());
    }
    for (const auto& e : document.entries) {
        entry->reset();
        entry->bind(1, uuidBytes(e.id));
        entry->bind(2, e.type == EntryType::todo ? QStringLiteral("todo") : QStringLiteral("text"));
        entry->bind(3, e.content);
        entry->bind(4, e.richTextData);
        entry->bind(5, e.createdAt);
        entry->bind(6, e.updatedAt);
        entry->bind(7, e.sortOrder);
        entry->bind(8, e.isCompleted);
        entry->bind(9, e.completedAt);
        entry->bind(10, e.dueDay);
        entry->bind(11, e.dueDate);
        entry->bind(12, e.dueStartDate);
        entry->bind(13, e.reminderDate);
        entry->bind(14, boardKeys.value(e.boardID));
        if (!entry->run())
            qFatal("cannot insert an entry");
        if (e.attachmentData) {
            attachment->reset();
            attachment->bind(1, db.lastInsertRowId());
            attachment->bind(2, *e.attachmentData);
            if (!attachment->run())
                qFatal("cannot insert an attachment list");
        }
    }
    if (!db.exec("COMMIT"))
        qFatal("cannot commit");
}

// The floor a restore stands on: parsing the same bytes, then inserting the same rows into an empty store
// (opened with the store's own settings) through prepared statements in one transaction.
void BM_ParseAndRawInsertSameRows(benchmark::State& state) {
    const QString path = tempPath(QStringLiteral("raw-insert.store"));
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        state.PauseTiming();
        removeStore(path);
        auto container = open(path);
        state.ResumeTiming();
        const QJsonDocument json = QJsonDocument::fromJson(fixture().bytes);
        benchmark::DoNotOptimize(json.isObject());
        insertRows(container->database(), fixture().document);
    }
    peak.report(state);
}

void restoreInto(benchmark::State& state, bool emptyStore) {
    const QString path = tempPath(QStringLiteral("restore.store"));
    const QString recovery = tempPath(QStringLiteral("Recovery/BeforeRestore.varnikbackup"));
    PeakMemory peak;
    for (auto _ : state) {
        settle(state);
        state.PauseTiming();
        removeStore(path);
        if (!emptyStore)
            QFile::copy(fixture().storePath, path);
        auto container = open(path);
        BackupDocument document = fixture().document;
        state.ResumeTiming();
        auto restored = BackupService::over(container->mainContext()).restore(std::move(document), recovery);
        await(restored);
        if (restored.resultCount() == 0 || !restored.result())
            state.SkipWithError("restore failed");
    }
    peak.report(state);
}

void BM_RestoreOverTheSameData(benchmark::State& state) {
    restoreInto(state, false);
}
void BM_RestoreIntoAnEmptyStore(benchmark::State& state) {
    restoreInto(state, true);
}

// --- Restore while a window holds every record -------------------------------------------------------

// A working copy of the dataset in which every entry's text differs from the backup, so the restore writes
// every entry and the window's context has to take every one of them in.
QString editedStoreCopy(const QString& path) {
    removeStore(path);
    QFile::copy(fixture().storePath, path);
    auto container = open(path);
    if (!container->database().exec("UPDATE entry SET content = content || ' (edited)'"))
        qFatal("cannot edit the working copy");
    return path;
}

// The longest time the main thread went without running its event loop, from a 1 ms heartbeat: as the
// clock on the wall measures it, and as the thread's own processor time does (on a shared machine the
// thread also waits for a processor, which is not work it did).
class Heartbeat {
public:
    Heartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start(std::function<void()> eachTick) {
        m_eachTick = std::move(eachTick);
        m_clock.start();
        m_last = 0;
        m_lastBusy = busyNs();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double maxGapMs() const { return double(m_maxGapNs) / 1e6; }
    double maxBusyMs() const { return double(m_maxBusyNs) / 1e6; }

private:
    static qint64 busyNs() {
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        return qint64(cpu.tv_sec) * 1'000'000'000 + cpu.tv_nsec;
    }
    void tick() {
        const qint64 t = m_clock.nsecsElapsed();
        const qint64 busy = busyNs();
        m_maxGapNs = std::max(m_maxGapNs, t - m_last);
        m_maxBusyNs = std::max(m_maxBusyNs, busy - m_lastBusy);
        m_last = t;
        m_lastBusy = busy;
        if (m_eachTick)
            m_eachTick();
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastBusy = 0;
    qint64 m_maxGapNs = 0;
    qint64 m_maxBusyNs = 0;
    std::function<void()> m_eachTick;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A restore of the dataset's backup started as the Data settings start it, over the context of the
// windows (the container's main context) while it holds every board and entry, with the event loop running
// until the restore is fully applied: its future finished and the context told its observers of the
// restored records. Counters (medians over the runs, and the worst run's): the longest main-thread stall by
// the wall clock and by the thread's own processor time, and the whole time. Argument 0 is the
// raw baseline of the same run: the same restore while the context holds nothing, which is essentially the
// worker's store write.
void BM_RestoreWhileWindowHoldsEveryRecord(benchmark::State& state) {
    const bool holdsEveryRecord = state.range(0) != 0;
    const QString path = tempPath(QStringLiteral("restore-held.store"));
    const QString recovery = tempPath(QStringLiteral("Recovery/BeforeRestore.varnikbackup"));
    std::vector<double> stalls;
    std::vector<double> busyStalls;
    std::vector<double> totals;
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        auto container = open(editedStoreCopy(path));
        ModelContext& context = container->mainContext();
        if (holdsEveryRecord) {
            auto boards = context.fetch(BoardFetch{});
            auto entries = context.fetch(EntryFetch{});
            if (!boards || !entries)
                qFatal("cannot load the records");
            for (const Board* board : *boards)
                benchmark::DoNotOptimize(board->storedEntries().size());
        }
        BackupDocument document = fixture().document;
        bool told = !holdsEveryRecord; // a context that holds nothing has nothing to tell
        const auto noted = QObject::connect(
            &context, &ModelContext::objectsDidChange,
            [&](const QList<QUuid>&, const QList<QUuid>& entryIds) { told = told || !entryIds.isEmpty(); });
        QFuture<Result<BackupRestoreResult>> restored;
        bool started = false;
        QEventLoop loop;
        Heartbeat heartbeat;
        QElapsedTimer total;
        double totalMs = 0;
        state.ResumeTiming();

        heartbeat.start([&] {
            if (totalMs != 0 || !started || !restored.isFinished())
                return;
            const bool failed = restored.resultCount() == 0 || !restored.result();
            if (told || failed) {
                totalMs = double(total.nsecsElapsed()) / 1e6;
                loop.quit();
            }
        });
        QTimer::singleShot(0, [&] {
            total.start();
            restored = BackupService::over(context).restore(std::move(document), recovery);
            started = true;
        });
        loop.exec();
        heartbeat.stop();

        state.PauseTiming();
        QObject::disconnect(noted);
        if (restored.resultCount() == 0 || !restored.result())
            state.SkipWithError("restore failed");
        stalls.push_back(heartbeat.maxGapMs());
        busyStalls.push_back(heartbeat.maxBusyMs());
        totals.push_back(totalMs);
        restored = {};
        // The restore's finished watchers hold the container until their deferred deletion: the records go
        // here, not in the next run's window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        container.reset();
        state.ResumeTiming();
    }
    removeStore(path);
    state.counters["maxStallMs"] = median(stalls);
    state.counters["worstStallMs"] = stalls.empty() ? 0.0 : *std::max_element(stalls.begin(), stalls.end());
    state.counters["maxBusyStallMs"] = median(busyStalls);
    state.counters["worstBusyStallMs"] =
        busyStalls.empty() ? 0.0 : *std::max_element(busyStalls.begin(), busyStalls.end());
    state.counters["totalMs"] = median(totals);
}

} // namespace

BENCHMARK(BM_CreateBackupFromStore)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_CreateBackupThroughContextRecords)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_EncodeStreamed)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_EncodeAndWrite)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_ExportFromStore)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_ReadRowsInExportOrder)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_RawWriteSameBytes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_QJsonDocumentParseSameBytes)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_ReadFileAndDecode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_ReadDecodeAndValidate)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_ParseAndRawInsertSameRows)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(2);
BENCHMARK(BM_RestoreOverTheSameData)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);
BENCHMARK(BM_RestoreIntoAnEmptyStore)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);
BENCHMARK(BM_RestoreWhileWindowHoldsEveryRecord)
    ->ArgName("holdsEveryRecord")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    fixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(tempPath(QStringLiteral("Recovery"))).removeRecursively();
    return 0;
}
