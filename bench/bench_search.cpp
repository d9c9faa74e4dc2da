// A two-word search over the generated 100,000-entry store, warm (the folded copy is kept), first of a new
// context, first after a save, and cold (the first search on a freshly opened store, which reads the store
// directly), each with the rows of a first screen built, beside a raw SQLite LIKE scan and a plain in-memory
// substring scan of the same texts, in the same run.
#include "Persistence/Database.h"
#include "Persistence/FetchDescriptor.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/SearchCorpusCache.h"
#include "Services/SearchMatcher.h"
#include "Services/SearchService.h"
#include "support/Dataset.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

const QString query = QStringLiteral("Garden TAX");
// About as many rows as a search pane shows at once.
constexpr std::size_t screenRows = 40;

std::shared_ptr<ModelContainer> openDataset() {
    ModelConfiguration configuration;
    configuration.url = bench::sharedDatasetPath();
    configuration.allowsSave = false; // searching never writes
    auto container = ModelContainer::create(configuration);
    if (!container)
        qFatal("cannot open the dataset");
    return *container;
}

// What the search pane waits for: the search, then the rows of its first screen.
std::size_t searchFirstScreen(benchmark::State& state, ModelContext& context, const QString& text) {
    auto result = SearchService{context}.search(text);
    if (!result) {
        state.SkipWithError("search failed");
        return 0;
    }
    for (std::size_t row = 0; row < std::min(screenRows, result->size()); ++row)
        benchmark::DoNotOptimize((*result)[row]);
    return result->size();
}

// Waits until the folded copy that the context's first search asked for is kept.
void waitForCopy(ModelContext& context) {
    QEventLoop loop;
    QObject::connect(&SearchCorpusCache::of(context), &SearchCorpusCache::copyReady, &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

// The search view's case: the main window's context, which has searched before.
void BM_SearchTwoWordsWarm(benchmark::State& state) {
    auto container = openDataset();
    auto context = container->makeContext();
    searchFirstScreen(state, *context, query);
    waitForCopy(*context);
    std::size_t rows = 0;
    for (auto _ : state)
        rows = searchFirstScreen(state, *context, query);
    state.counters["rows"] = double(rows);
}

// The first search of a new context on a store that was searched before.
void BM_SearchTwoWordsNewContext(benchmark::State& state) {
    auto container = openDataset();
    {
        auto first = container->makeContext();
        searchFirstScreen(state, *first, query);
        waitForCopy(*first);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto context = container->makeContext();
        state.ResumeTiming();
        benchmark::DoNotOptimize(searchFirstScreen(state, *context, query));
        state.PauseTiming();
        context.reset();
        state.ResumeTiming();
    }
}

// The first search after a save: another context of the same store edits a few entries and saves them.
void BM_SearchTwoWordsAfterSave(benchmark::State& state) {
    auto container = [] {
        ModelConfiguration configuration;
        configuration.url = bench::workingCopy(QStringLiteral("search-after-save"));
        auto opened = ModelContainer::create(configuration);
        if (!opened)
            qFatal("cannot open the dataset");
        return *opened;
    }();
    auto context = container->makeContext();
    searchFirstScreen(state, *context, query);
    waitForCopy(*context);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto writer = container->makeContext();
            auto entries = writer->fetch(EntryFetch{{}, {}, 5});
            if (!entries)
                qFatal("cannot fetch entries");
            for (Entry* entry : *entries)
                entry->setContent(QStringLiteral("garden tax round %1").arg(++round));
            if (!writer->save())
                qFatal("cannot save");
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(searchFirstScreen(state, *context, query));
    }
}

// The first search on a store just opened: nothing is kept yet, so it reads the store while the copy is
// made.
void BM_SearchTwoWordsCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto container = openDataset();
        auto context = container->makeContext();
        state.ResumeTiming();
        benchmark::DoNotOptimize(searchFirstScreen(state, *context, query));
        // Outside the time: the copy, so copies of earlier rounds never compete with the next, and
        // dropping the store with everything it holds.
        state.PauseTiming();
        waitForCopy(*context);
        context.reset();
        container.reset();
        state.ResumeTiming();
    }
}

// A one-letter query matches nearly every entry: the full count, yet only a screenful of rows is built.
void BM_SearchOneLetterWarm(benchmark::State& state) {
    auto container = openDataset();
    auto context = container->makeContext();
    searchFirstScreen(state, *context, query);
    waitForCopy(*context);
    std::size_t rows = 0;
    for (auto _ : state)
        rows = searchFirstScreen(state, *context, QStringLiteral("e"));
    state.counters["rows"] = double(rows);
}

void BM_RawLikeScan(benchmark::State& state) {
    auto container = openDataset();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto stmt = container->database().prepare(
            "SELECT pk, content FROM entry WHERE content LIKE '%garden%' AND content LIKE '%tax%'");
        rows = 0;
        while (*stmt->step()) {
            benchmark::DoNotOptimize(stmt->text(1));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

QStringList allTexts(ModelContainer& container) {
    QStringList texts;
    auto stmt = container.database().prepare("SELECT content FROM entry");
    while (*stmt->step())
        texts.append(stmt->text(0));
    return texts;
}

void BM_InMemorySubstringScan(benchmark::State& state) {
    auto container = openDataset();
    const QStringList texts = allTexts(*container);
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const QString& text : texts) {
            if (text.contains(QLatin1String("garden"), Qt::CaseInsensitive) &&
                text.contains(QLatin1String("tax"), Qt::CaseInsensitive))
                ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// Only the word test of the search on unfolded texts (the rule for texts that are not kept folded).
void BM_MatcherOnly(benchmark::State& state) {
    auto container = openDataset();
    const QStringList texts = allTexts(*container);
    const SearchMatcher matcher(query);
    for (auto _ : state) {
        std::size_t rows = 0;
        for (const QString& text : texts)
            rows += matcher.matches(text) ? 1 : 0;
        benchmark::DoNotOptimize(rows);
    }
}

} // namespace

BENCHMARK(BM_SearchTwoWordsWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWordsNewContext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWordsAfterSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWordsCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchOneLetterWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLikeScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InMemorySubstringScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatcherOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return varnik::bench::runBenchmarks(argc, argv);
}
