// A two-word search over the generated 100,000-entry store, warm (the folded copy is kept), first after
// opening (the copy made in the background as the store opened), first of a new context, first after a save,
// and cold (a search before any copy, which reads the store directly), each with the rows of a first screen
// built, beside a raw SQLite LIKE scan (on a connection that scanned before, and on a fresh one) and a plain
// in-memory substring scan of the same texts, in the same run. The background copy is measured on its own:
// its duration and the memory it keeps.
#include "Persistence/Database.h"
#include "Persistence/FetchDescriptor.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/SearchCorpusCache.h"
#include "Services/SearchMatcher.h"
#include "Services/SearchService.h"
#include "support/Dataset.h"
#include "support/ProcessMemory.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <utility>

using namespace varnik;

namespace {

const QString query = QStringLiteral("Garden TAX");
// About as many rows as a search pane shows at once.
constexpr std::size_t screenRows = 40;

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

// Waits until the folded copy under way (asked for by a warm-up or a first search) is kept.
void waitForCopy(ModelContext& context) {
    QEventLoop loop;
    QObject::connect(&SearchCorpusCache::of(context), &SearchCorpusCache::copyReady, &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

// The store opens and its copy is made in the background, as at start-up: the time from the request to the
// kept copy. Memory, from the first round (later rounds reuse what the allocator kept of earlier copies):
// the resident size before and after the copy is kept, and the peak while it is made.
void BM_WarmUpAfterOpening(benchmark::State& state) {
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        auto container = bench::openSharedDataset();
        auto context = container->makeContext();
        const double before = bench::statusMiB("VmRSS");
        bench::resetResidentPeak();
        state.ResumeTiming();
        SearchCorpusCache::of(*context).warmUp();
        waitForCopy(*context);
        state.PauseTiming();
        if (std::exchange(first, false)) {
            state.counters["rssBeforeMiB"] = before;
            state.counters["rssAfterMiB"] = bench::statusMiB("VmRSS");
            state.counters["peakMiB"] = bench::statusMiB("VmHWM");
        }
        context.reset();
        container.reset();
        state.ResumeTiming();
    }
}

// The person's first search: the store opened and its background copy made (timed apart, not in the
// figure), then the search with its first screen of rows.
void BM_SearchFirstAfterOpening(benchmark::State& state) {
    double warmUpMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto container = bench::openSharedDataset();
        auto context = container->makeContext();
        QElapsedTimer warmUp;
        warmUp.start();
        SearchCorpusCache::of(*context).warmUp();
        waitForCopy(*context);
        warmUpMs += double(warmUp.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
        benchmark::DoNotOptimize(searchFirstScreen(state, *context, query));
        state.PauseTiming();
        context.reset();
        container.reset();
        state.ResumeTiming();
    }
    state.counters["warmUpMs"] = warmUpMs / double(state.iterations());
}

// The search view's case: the main window's context, which has searched before.
void BM_SearchTwoWordsWarm(benchmark::State& state) {
    auto container = bench::openSharedDataset();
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
    auto container = bench::openSharedDataset();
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

// A search before any copy was asked for (as after another process changed the store): nothing is kept, so
// it reads the store directly, then has the copy made.
void BM_SearchTwoWordsCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto container = bench::openSharedDataset();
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
    auto container = bench::openSharedDataset();
    auto context = container->makeContext();
    searchFirstScreen(state, *context, query);
    waitForCopy(*context);
    std::size_t rows = 0;
    for (auto _ : state)
        rows = searchFirstScreen(state, *context, QStringLiteral("e"));
    state.counters["rows"] = double(rows);
}

// The search's words as a plain SQL scan: the floor a search that reads the store stands on.
std::size_t rawLikeScan(Database& database) {
    auto stmt = database.prepare(
        "SELECT pk, content FROM entry WHERE content LIKE '%garden%' AND content LIKE '%tax%'");
    std::size_t rows = 0;
    while (*stmt->step()) {
        benchmark::DoNotOptimize(stmt->text(1));
        ++rows;
    }
    return rows;
}

void BM_RawLikeScan(benchmark::State& state) {
    auto container = bench::openSharedDataset();
    std::size_t rows = 0;
    for (auto _ : state)
        rows = rawLikeScan(container->database());
    state.counters["rows"] = double(rows);
}

// The raw scan as a store just opened runs it: a new connection, nothing of the store in its cache.
void BM_RawLikeScanFreshConnection(benchmark::State& state) {
    const QString path = bench::sharedDatasetPath();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto database = Database::open(path, Database::Mode::readOnly);
        if (!database) {
            state.SkipWithError("cannot open the dataset");
            return;
        }
        rows = rawLikeScan(**database);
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
    auto container = bench::openSharedDataset();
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
    auto container = bench::openSharedDataset();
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

BENCHMARK(BM_WarmUpAfterOpening)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFirstAfterOpening)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWordsWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWordsNewContext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWordsAfterSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWordsCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchOneLetterWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLikeScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLikeScanFreshConnection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InMemorySubstringScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatcherOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return varnik::bench::runBenchmarks(argc, argv);
}
