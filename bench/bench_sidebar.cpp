// The sidebar column with the dataset's 200 boards: built and painted offscreen, beside the boards' fetch
// alone; the archived boards pane with 20,000 boards, from the list given to the painted frame and scrolled
// to its end; and a board reorder by drag (the drop's service call and save) on a copy of the dataset, beside
// a raw save of one changed board, in the same run.
#include "AppState/StoreHub.h"
#include "Features/Sidebar/ArchivedBoardsView.h"
#include "Features/Sidebar/BoardDragPayload.h"
#include "Features/Sidebar/SidebarBoardListView.h"
#include "Features/Sidebar/SidebarView.h"
#include "Models/Board.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "support/Dataset.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLoggingCategory>
#include <QPixmap>
#include <QScrollBar>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

std::shared_ptr<ModelContainer> openDataset(const QString& path, bool allowsSave) {
    ModelConfiguration configuration;
    configuration.url = path;
    configuration.allowsSave = allowsSave;
    auto container = ModelContainer::create(configuration);
    if (!container)
        qFatal("cannot open the dataset");
    return *container;
}

std::vector<SidebarBoardItem> activeItems(ModelContext& context) {
    auto boards = context.fetch(BoardFetch{.sortBy = standardBoardOrder()});
    return SidebarBoardItem::of(BoardService::activeBoards(*boards));
}

// What the window does for its sidebar: read the boards, build the column, lay it out and paint it.
void BM_SidebarBuildAndPaint200Boards(benchmark::State& state) {
    auto container = openDataset(bench::sharedDatasetPath(), false);
    std::size_t rows = 0;
    for (auto _ : state) {
        auto context = container->makeContext();
        SidebarView sidebar([&context]() -> ModelContext* { return context.get(); });
        sidebar.resize(220, 800);
        const auto items = activeItems(*context);
        rows = items.size();
        sidebar.setBoards(items);
        benchmark::DoNotOptimize(sidebar.grab());
    }
    state.counters["boards"] = double(rows);
}

// The raw work beneath it: the boards' fetch alone.
void BM_BoardsFetchOnly(benchmark::State& state) {
    auto container = openDataset(bench::sharedDatasetPath(), false);
    for (auto _ : state) {
        auto context = container->makeContext();
        benchmark::DoNotOptimize(context->fetch(BoardFetch{.sortBy = standardBoardOrder()}));
    }
}

// A board dropped before another: the payload read back and the reorder saved.
void BM_BoardReorderByDrag(benchmark::State& state) {
    auto container = openDataset(bench::workingCopy(QStringLiteral("sidebar-reorder")), true);
    auto context = container->makeContext();
    SidebarController controller([&context]() -> ModelContext* { return context.get(); });
    const auto items = activeItems(*context);
    std::size_t round = 0;
    for (auto _ : state) {
        const QUuid moved = items[(round * 7) % items.size()].id;
        const QUuid anchor = items[(round * 13 + 1) % items.size()].id;
        ++round;
        const auto payload = BoardDragPayload::decode(BoardDragPayload{moved}.encoded());
        if (moved != anchor && !controller.reorderBoard(payload->boardID, anchor, EntryPlacement::before))
            state.SkipWithError("reorder failed");
    }
}

// The raw work beneath it: one board's changed order saved.
void BM_RawSaveOfOneBoard(benchmark::State& state) {
    auto container = openDataset(bench::workingCopy(QStringLiteral("sidebar-raw")), true);
    auto context = container->makeContext();
    auto boards = *context->fetch(BoardFetch{.sortBy = standardBoardOrder()});
    qint64 order = 0;
    for (auto _ : state) {
        boards.front()->setSortOrder(--order);
        if (!context->save())
            state.SkipWithError("save failed");
    }
}

std::vector<SidebarBoardItem> archivedItems(int count) {
    std::vector<SidebarBoardItem> boards;
    for (int i = 0; i < count; ++i)
        boards.push_back(SidebarBoardItem{.id = QUuid::createUuid(),
                                          .name = QStringLiteral("Archived board %1").arg(i),
                                          .iconSystemName = QStringLiteral("square.grid.2x2.fill"),
                                          .isArchived = true});
    return boards;
}

std::unique_ptr<ArchivedBoardsView> archivedPane() {
    auto pane = std::make_unique<ArchivedBoardsView>([]() -> ModelContext* { return nullptr; });
    pane->resize(700, 800);
    return pane;
}

// The archived boards pane given 20,000 boards, up to its painted frame.
void BM_ArchivedBoardsSetAndPaint20000(benchmark::State& state) {
    const auto boards = archivedItems(20000);
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = archivedPane();
        state.ResumeTiming();
        pane->setBoards(boards);
        benchmark::DoNotOptimize(pane->grab());
        state.PauseTiming();
        pane.reset();
        state.ResumeTiming();
    }
}

// The same pane's list scrolled from its top to its end, up to the painted frame.
void BM_ArchivedBoardsScrollToEnd20000(benchmark::State& state) {
    auto pane = archivedPane();
    pane->setBoards(archivedItems(20000));
    QScrollBar* bar = pane->findChild<QAbstractScrollArea*>()->verticalScrollBar();
    pane->grab();
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(0);
        pane->grab();
        state.ResumeTiming();
        bar->setValue(bar->maximum());
        benchmark::DoNotOptimize(pane->grab());
    }
}

} // namespace

BENCHMARK(BM_ArchivedBoardsSetAndPaint20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchivedBoardsScrollToEnd20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SidebarBuildAndPaint200Boards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardsFetchOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardReorderByDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSaveOfOneBoard)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.info=false\nvarnik.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
