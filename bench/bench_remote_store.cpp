// Time from another process's commit to the observer's refreshed interface context. Run it under
// dbus-run-session to measure the bus path; without a session bus the observer only notices changes when the
// application becomes active or on its data-version poll (RemoteStoreObserver::pollIntervalMs).
#include "Models/Board.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "Services/SharedStore/RemoteStoreObserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace varnik;

namespace {

// Measures how long a commit by one process takes to reach an observer in another. The program
// plays both parts: the benchmark starts its own executable with --write, and that child saves one
// board and prints the time of its commit. The parent then runs its event loop until the
// observer's callback has noted a time, and reports the difference. Both sides read the system
// clock because the two times must be comparable across processes.
qint64 realtimeMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

QString storePath() {
    return QDir::tempPath() + QStringLiteral("/varnik-bench-remote.store");
}

// On failure nothing is printed; the parent then parses empty output as 0 and ends the benchmark
// with an error.
int writeAsWidget(const QString& path) {
    auto container = SharedModelContainer::make({.storeURL = path, .existingStoreOnly = true});
    if (!container)
        return 1;
    auto context = (*container)->makeContext();
    context->setAuthor(QStringLiteral("Varnik.Widget"));
    context->insert(std::make_unique<Board>());
    if (!context->save())
        return 1;
    // Read after save() has returned, so the child's start-up and the write itself stay out of the
    // figure.
    std::printf("%lld\n", static_cast<long long>(realtimeMicros()));
    return 0;
}

void BM_RemoteCommitToRefreshedContext(benchmark::State& state) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(storePath() + suffix);
    auto container = SharedModelContainer::make({.storeURL = storePath()});
    qint64 refreshedAt = 0;
    auto observer = RemoteStoreObserver::create(
        *container, true, nullptr, [] { return true; },
        [&](ModelContext&) { refreshedAt = realtimeMicros(); });
    const bool bus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    for (auto _ : state) {
        // Zero means that no refresh has arrived, so it must be reset before the child can commit.
        refreshedAt = 0;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write"), storePath()});
        child.waitForFinished(20000);
        const qint64 committedAt = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLongLong();
        if (!bus)
            (*observer)->applicationBecameActive();
        QElapsedTimer wait;
        wait.start();
        // Gives up after 30 s; each call handles events for at most about 5 ms before the
        // conditions are tested again.
        while (refreshedAt == 0 && wait.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (refreshedAt == 0 || committedAt == 0) {
            state.SkipWithError("no refresh");
            break;
        }
        // Takes seconds: a refresh 12,500 microseconds after the commit is passed as 0.0125 and
        // shown as 12.5 ms.
        state.SetIterationTime(double(refreshedAt - committedAt) / 1e6);
    }
    state.SetLabel(bus ? "session bus" : "no bus: on becoming active");
}

} // namespace

BENCHMARK(BM_RemoteCommitToRefreshedContext)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Comes before the benchmark set-up, so the child writes and exits without running any
    // benchmarks itself.
    if (argc == 3 && qstrcmp(argv[1], "--write") == 0)
        return writeAsWidget(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
