// From start-up to the first painted main window on the 100,000-entry dataset, beside the raw steps it stands
// on, each measured on its own: opening the store, the integrity repair, the first board fetch (the boards
// and the Inbox's entries), and "StartupSteps", the three in a row as start-up runs them, which is the
// baseline to set the start beside. "StartupToFirstPaint" builds the whole application (store, services,
// windows) in a process set up as the application's own, and stops at the main window's first paint.
// Resident memory after start-up is reported as a counter, and so is the process's first round.
#include "App/MainWindow.h"
#include "App/VarnikApp.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Fakes/FakeNotificationCenter.h"
#include "Features/Board/BoardEntriesModel.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "Services/BoardService.h"
#include "Services/DataIntegrityService.h"
#include "support/Dataset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

std::shared_ptr<ModelContainer> open(const QString& path) {
    auto container = SharedModelContainer::make({.storeURL = path});
    if (!container)
        qFatal("cannot open the dataset");
    return *container;
}

// Catches the first paint of any widget of one window.
class FirstPaint final : public QObject {
public:
    QWidget* window = nullptr;
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && window) {
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == window)
                painted = true;
        }
        return false;
    }
};

void StoreOpen(benchmark::State& state) {
    const QString path = bench::workingCopy(QStringLiteral("startup-open"));
    for (auto _ : state)
        benchmark::DoNotOptimize(open(path));
}

void IntegrityRepair(benchmark::State& state) {
    const QString path = bench::workingCopy(QStringLiteral("startup-repair"));
    for (auto _ : state) {
        state.PauseTiming();
        auto container = open(path);
        state.ResumeTiming();
        ModelContext& context = container->mainContext();
        if (!BoardService{context}.initializeDefaultBoards(now(), true))
            qFatal("cannot ensure the Inbox");
        benchmark::DoNotOptimize(DataIntegrityService{context}.repair(true, false));
    }
}

void FirstBoardFetch(benchmark::State& state) {
    const QString path = bench::workingCopy(QStringLiteral("startup-fetch"));
    for (auto _ : state) {
        state.PauseTiming();
        auto container = open(path);
        state.ResumeTiming();
        ModelContext& context = container->mainContext();
        const auto boards = BoardService{context}.boards();
        // The model reads the board's entries as it is made, as the board view's does.
        BoardEntriesModel model([&context] { return &context; }, boards->front()->id());
        state.counters["entries"] = double(model.rowCount());
    }
}

void StartupSteps(benchmark::State& state) {
    const QString path = bench::workingCopy(QStringLiteral("startup-steps"));
    for (auto _ : state) {
        auto container = open(path);
        ModelContext& context = container->mainContext();
        if (!BoardService{context}.initializeDefaultBoards(now(), true))
            qFatal("cannot ensure the Inbox");
        benchmark::DoNotOptimize(DataIntegrityService{context}.repair(true, false));
        const auto boards = context.fetch(BoardFetch{.sortBy = standardBoardOrder()});
        const auto inbox = BoardService{context}.inboxBoard();
        if (!boards || !inbox || !*inbox)
            qFatal("cannot read the boards");
        const BoardEntriesModel model([&context] { return &context; }, (*inbox)->id());
        state.counters["entries"] = double(model.rowCount());
        state.PauseTiming();
        container.reset();
        state.ResumeTiming();
    }
}

void StartupToFirstPaint(benchmark::State& state) {
    const QString path = bench::workingCopy(QStringLiteral("startup-app"));
    double resident = 0;
    // The process's first round, whichever repetition this is.
    static double firstRound = 0;
    for (auto _ : state) {
        FakeNotificationCenter center;
        VarnikApp::Options options;
        options.openStore = [&path] { return SharedModelContainer::make({.storeURL = path}); };
        options.preferences =
            std::make_shared<AppPreferences>(std::make_shared<AppPreferencesMemoryBackend>());
        options.frames = WindowFrameStore::inMemory();
        options.notificationCenter = &center;
        options.bus = QDBusConnection(QString());
        FirstPaint paint;
        qApp->installEventFilter(&paint);
        {
            QElapsedTimer round;
            round.start();
            VarnikApp app(std::move(options));
            app.finishLaunching();
            paint.window = app.mainWindow();
            QElapsedTimer waited;
            waited.start();
            while (!paint.painted && waited.elapsed() < 10'000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            state.PauseTiming();
            if (firstRound == 0)
                firstRound = double(round.nsecsElapsed()) / 1e6;
            resident = residentMegabytes();
            qApp->removeEventFilter(&paint);
            if (!paint.painted)
                state.SkipWithError("the main window was never painted");
        }
        state.ResumeTiming();
    }
    state.counters["residentMB"] = resident;
    // The first round in the process, as a person's start: fonts, icons and styles are loaded then.
    state.counters["firstRoundMs"] = firstRound;
}

} // namespace

BENCHMARK(StoreOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(IntegrityRepair)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FirstBoardFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupSteps)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StartupToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    VarnikApp::prepareProcess();
    QApplication app(argc, argv);
    VarnikApp::configureApplication();
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.info=false\nvarnik.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
