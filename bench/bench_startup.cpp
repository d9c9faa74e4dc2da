// From start-up to the first painted main window on the 100,000-entry dataset, beside the raw steps it stands
// on, each measured on its own: opening the store, the integrity repair, the first board fetch (the boards
// and the Inbox's entries), and "StartupSteps", the three in a row as start-up runs them, which is the
// baseline to set the start beside. "StartupToFirstPaint" builds the whole application (store, services,
// windows) in a process set up as the application's own, and stops at the main window's first paint.
// Resident memory after start-up is reported as a counter, and so is the process's first round.
// "PaneChosenAfterStartup" starts the application the same way, then times choosing Upcoming or Completed
// in the sidebar to the first painted frame that holds the pane's rows (medianMs, maxMs, and firstMs, the
// first choice of that pane in the process, which pays its one-time costs).
#include "App/ContentView.h"
#include "App/MainWindow.h"
#include "App/MainWindowContent.h"
#include "App/VarnikApp.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Fakes/FakeNotificationCenter.h"
#include "Features/Board/BoardEntriesModel.h"
#include "Features/Completed/CompletedTodoRow.h"
#include "Features/Sidebar/SidebarView.h"
#include "Features/Upcoming/UpcomingEntryRow.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SharedModelContainer.h"
#include "Services/BoardService.h"
#include "Services/DataIntegrityService.h"
#include "support/Dataset.h"
#include "support/IterationTimes.h"
#include "support/PaintedFrame.h"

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

// Catches the first paint of a widget of one window, of any kind or only of `kind` and its subclasses.
class FirstPaint final : public QObject {
public:
    QWidget* window = nullptr;
    const QMetaObject* kind = nullptr;
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && window) {
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget && widget->window() == window && (!kind || widget->metaObject()->inherits(kind)))
                painted = true;
        }
        return false;
    }
};

// The whole application over the store at `path`, as a person's start builds it, with the desktop's services
// left out so that runs neither show nor change anything outside the process: notifications go to `center`,
// preferences and window frames stay in memory, and there is no session bus.
VarnikApp::Options appOptions(const QString& path, NotificationCenter& center) {
    VarnikApp::Options options;
    options.openStore = [path](int lockWait) {
        return SharedModelContainer::make({.storeURL = path, .lockWaitMilliseconds = lockWait});
    };
    options.preferences = std::make_shared<AppPreferences>(std::make_shared<AppPreferencesMemoryBackend>());
    options.frames = WindowFrameStore::inMemory();
    options.notificationCenter = &center;
    options.bus = QDBusConnection(QString());
    return options;
}

// Finishes launching `app` and runs the event loop until its main window's first paint, for 10 s at most;
// whether it came.
bool launchToFirstPaint(VarnikApp& app) {
    FirstPaint paint;
    qApp->installEventFilter(&paint);
    app.finishLaunching();
    paint.window = app.mainWindow();
    QElapsedTimer waited;
    waited.start();
    while (!paint.painted && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    qApp->removeEventFilter(&paint);
    return paint.painted;
}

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
        VarnikApp::Options options = appOptions(path, center);
        {
            QElapsedTimer round;
            round.start();
            VarnikApp app(std::move(options));
            const bool painted = launchToFirstPaint(app);
            state.PauseTiming();
            if (firstRound == 0)
                firstRound = double(round.nsecsElapsed()) / 1e6;
            resident = residentMegabytes();
            if (!painted)
                state.SkipWithError("the main window was never painted");
        }
        state.ResumeTiming();
    }
    state.counters["residentMB"] = resident;
    // The first round in the process, as a person's start: fonts, icons and styles are loaded then.
    state.counters["firstRoundMs"] = firstRound;
}

// The application started as StartupToFirstPaint starts it; once its main window has painted and a person
// could have seen it (half a second: the work deferred past the first frame has begun, as it would have by
// a click), `destination` is chosen in the sidebar with the call its click makes, and the time runs to the
// first painted frame in which a row of the kind `row` was drawn.
void PaneChosenAfterStartup(benchmark::State& state, SidebarSelection destination, const QMetaObject* row) {
    const QString path = bench::workingCopy(QStringLiteral("startup-pane"));
    std::vector<double> times;
    for (auto _ : state) {
        FakeNotificationCenter center;
        VarnikApp app(appOptions(path, center));
        if (!launchToFirstPaint(app) || !app.mainWindow()->content()) {
            state.SkipWithError("the main window was never painted with its boards");
            break;
        }
        bench::runFor(500);
        MainWindow& window = *app.mainWindow();
        FirstPaint rowPaint;
        rowPaint.window = &window;
        rowPaint.kind = row;
        QElapsedTimer clock;
        bench::PaintedFrame frame(window, clock, [&rowPaint] { return rowPaint.painted; });
        // Installed after the frame's watch, so it sees each paint first: the frame that draws the first row
        // is the one that ends the wait.
        qApp->installEventFilter(&rowPaint);
        clock.start();
        window.content()->contentView().sidebar().onSelect(destination);
        const std::optional<double> painted = frame.wait();
        qApp->removeEventFilter(&rowPaint);
        if (!painted) {
            state.SkipWithError("no row of the pane was ever painted");
            break;
        }
        times.push_back(*painted);
        state.SetIterationTime(*painted / 1000.0);
    }
    bench::reportMedianAndMax(state, times);
    state.counters["firstMs"] = times.empty() ? 0 : times.front();
}

} // namespace

BENCHMARK(StoreOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(IntegrityRepair)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FirstBoardFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(StartupSteps)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StartupToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(PaneChosenAfterStartup, upcoming, SidebarSelection::upcoming(),
                  &UpcomingEntryRow::staticMetaObject)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(PaneChosenAfterStartup, completed, SidebarSelection::completed(),
                  &CompletedTodoRow::staticMetaObject)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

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
