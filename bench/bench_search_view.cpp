// Typing a two-word query in the search pane over the 100,000-entry dataset: from the pause ending to the
// first screen of results painted (offscreen), beside the search and its first screen of rows alone, in
// the same run.
#include "AppState/StoreHub.h"
#include "Features/Search/SearchView.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/SearchCorpusCache.h"
#include "Services/SearchService.h"
#include "support/Dataset.h"

#include <QApplication>
#include <QEventLoop>
#include <QListView>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

const QString query = QStringLiteral("Garden TAX");
constexpr std::size_t screenRows = 40;

std::shared_ptr<ModelContainer> openDataset() {
    ModelConfiguration configuration;
    configuration.url = bench::sharedDatasetPath();
    configuration.allowsSave = false;
    auto container = ModelContainer::create(configuration);
    if (!container)
        qFatal("cannot open the dataset");
    return *container;
}

// The main window's context has searched before: its folded copy is kept.
void warmUp(ModelContext& context) {
    QEventLoop loop;
    QObject::connect(&SearchCorpusCache::of(context), &SearchCorpusCache::copyReady, &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    (void)SearchService{context}.search(query);
    loop.exec();
}

void BM_SearchPaneFirstScreenPainted(benchmark::State& state) {
    auto container = openDataset();
    auto context = container->makeContext();
    warmUp(*context);
    StoreHub store;
    store.setContext(container, *context);
    SearchView pane(store);
    pane.resize(680, 600);
    pane.show();
    pane.state().setQuery(query);
    std::size_t rows = 0;
    for (auto _ : state) {
        pane.state().refresh(); // the pause ended
        QListView& list = pane.list();
        list.doItemsLayout();
        benchmark::DoNotOptimize(list.viewport()->grab());
        rows = pane.state().results().size();
    }
    state.counters["rows"] = double(rows);
}

// The raw work beneath it: the search and the values of a first screen of rows.
void BM_SearchAndFirstScreenRowsOnly(benchmark::State& state) {
    auto container = openDataset();
    auto context = container->makeContext();
    warmUp(*context);
    for (auto _ : state) {
        auto result = SearchService{*context}.search(query);
        for (std::size_t row = 0; row < std::min(screenRows, result->size()); ++row)
            benchmark::DoNotOptimize((*result)[row]);
    }
}

} // namespace

BENCHMARK(BM_SearchPaneFirstScreenPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAndFirstScreenRowsOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.info=false\nvarnik.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
