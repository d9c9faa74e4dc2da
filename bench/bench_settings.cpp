// The Data tab's export and restore flows on the generated dataset, end to end (busy state included), each
// beside the core's own export and read-and-restore measured in the same run on the same store. Counter
// maxStallMs: the longest the main thread went without running a 5 ms timer while the work ran, that is
// how long the window would not have answered.
#include "Features/Settings/DataBackupFlow.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/Backup/BackupFileIO.h"
#include "Services/Backup/BackupService.h"
#include "support/Dataset.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

QString tempPath(const QString& name) {
    return QDir::tempPath() + QStringLiteral("/varnik-bench-settings-") + name;
}

std::shared_ptr<ModelContainer> open(const QString& path) {
    auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
    if (!container)
        qFatal("cannot open %s", qPrintable(path));
    return *container;
}

// The dataset without its placeholder attachment blobs (they are no well-formed lists), and its backup
// file, made once.
struct Fixture {
    QString storePath = bench::workingCopy(QStringLiteral("settings-source"));
    QString backupPath = tempPath(QStringLiteral("source.varnikbackup"));

    Fixture() {
        auto container = open(storePath);
        if (!container->database().exec("DELETE FROM entry_attachment"))
            qFatal("cannot drop the placeholder attachments");
        auto exported = BackupService::over(container->mainContext()).exportTo(backupPath);
        exported.waitForFinished();
        if (exported.resultCount() == 0 || !exported.result())
            qFatal("the dataset gives no backup");
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

// Runs the event loop until `done`, timing the longest gap between two turns of a 5 ms timer.
class StallWatch {
public:
    StallWatch() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void runUntil(const std::function<bool()>& done) {
        QDeadlineTimer deadline(600'000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tick();
    }
    qint64 maxStallMs() const { return m_maxGap; }

private:
    void tick() {
        const qint64 at = m_clock.elapsed();
        m_maxGap = std::max(m_maxGap, at - m_last);
        m_last = at;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_maxGap = 0;
};

// The flows over one context of the store: no Quick Entry, no windows to commit.
DataBackupServices servicesOver(ModelContext& context) {
    DataBackupServices services;
    services.isCloudBacked = [] { return false; };
    services.exportTo = [&context](const QString& path) {
        return BackupService::over(context).exportTo(path);
    };
    services.read = [](const QString& path) { return BackupFileIO::read(path); };
    services.validate = [](const BackupDocument& document) { return BackupService::validate(document); };
    services.restore = [&context](BackupDocument document, std::function<Status()> beforeReplace) {
        return BackupService::over(context).restore(std::move(document), tempPath(QStringLiteral("recovery")),
                                                    std::move(beforeReplace));
    };
    return services;
}

void report(benchmark::State& state, qint64 maxStall) {
    state.counters["maxStallMs"] = double(maxStall);
}

void BM_CoreExport(benchmark::State& state) {
    auto container = open(fixture().storePath);
    const QString path = tempPath(QStringLiteral("core.varnikbackup"));
    qint64 stall = 0;
    for (auto _ : state) {
        StallWatch watch;
        auto exported = BackupService::over(container->mainContext()).exportTo(path);
        watch.runUntil([&] { return exported.isFinished(); });
        if (exported.resultCount() == 0 || !exported.result())
            state.SkipWithError("export failed");
        stall = std::max(stall, watch.maxStallMs());
    }
    report(state, stall);
}

void BM_DataTabExport(benchmark::State& state) {
    auto container = open(fixture().storePath);
    const QString path = tempPath(QStringLiteral("pane.varnikbackup"));
    DataBackupFlow flow(servicesOver(container->mainContext()));
    qint64 stall = 0;
    for (auto _ : state) {
        StallWatch watch;
        flow.exportBackup();
        flow.exportFileChosen(path);
        watch.runUntil([&] { return !flow.isBusy(); });
        if (flow.failed())
            state.SkipWithError("export failed");
        stall = std::max(stall, watch.maxStallMs());
    }
    report(state, stall);
}

// A fresh copy of the dataset to restore over, made outside the timing.
std::shared_ptr<ModelContainer> freshCopy(benchmark::State& state, const QString& name) {
    state.PauseTiming();
    const QString path = tempPath(name);
    QFile::remove(path);
    QFile::copy(fixture().storePath, path);
    auto container = open(path);
    state.ResumeTiming();
    return container;
}

void BM_CoreReadAndRestore(benchmark::State& state) {
    qint64 stall = 0;
    for (auto _ : state) {
        auto container = freshCopy(state, QStringLiteral("core-restore.store"));
        StallWatch watch;
        auto read = BackupFileIO::read(fixture().backupPath);
        watch.runUntil([&] { return read.isFinished(); });
        // Taken, not copied; the restore checks the document on its worker.
        Result<BackupDocument> document = read.takeResult();
        if (!document) {
            state.SkipWithError("read failed");
            break;
        }
        auto restored = BackupService::over(container->mainContext())
                            .restore(std::move(document).value(), tempPath(QStringLiteral("recovery")));
        watch.runUntil([&] { return restored.isFinished(); });
        if (restored.resultCount() == 0 || !restored.result())
            state.SkipWithError("restore failed");
        stall = std::max(stall, watch.maxStallMs());
    }
    report(state, stall);
}

// `loaded`: the context holds a record of every board and entry, as a window that showed them all would.
void dataTabImportAndRestore(benchmark::State& state, bool loaded) {
    qint64 stall = 0;
    for (auto _ : state) {
        auto container = freshCopy(state, QStringLiteral("pane-restore.store"));
        if (loaded) {
            state.PauseTiming();
            if (!container->mainContext().fetch(EntryFetch{}))
                state.SkipWithError("cannot load the entries");
            state.ResumeTiming();
        }
        DataBackupFlow flow(servicesOver(container->mainContext()));
        StallWatch watch;
        flow.importBackup();
        flow.importFileChosen(fixture().backupPath);
        watch.runUntil([&] { return flow.step() != DataBackupFlow::Step::reading; });
        flow.confirmReplace(); // the user's click, at once
        watch.runUntil([&] { return !flow.isBusy(); });
        if (flow.failed())
            state.SkipWithError("restore failed");
        stall = std::max(stall, watch.maxStallMs());
    }
    report(state, stall);
}

void BM_DataTabImportAndRestore(benchmark::State& state) {
    dataTabImportAndRestore(state, false);
}
void BM_DataTabImportAndRestoreOverLoadedRecords(benchmark::State& state) {
    dataTabImportAndRestore(state, true);
}

} // namespace

BENCHMARK(BM_CoreExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DataTabExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CoreReadAndRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DataTabImportAndRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DataTabImportAndRestoreOverLoadedRecords)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.info=false\nvarnik.*.debug=false"));
    fixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QFile::remove(tempPath(QStringLiteral("recovery")));
    return 0;
}
