// A two-word search over the generated 100,000-entry store, beside a raw SQLite LIKE scan and a plain
// in-memory substring scan of the same texts, measured in the same run.
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/SearchService.h"
#include "support/Dataset.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

using namespace varnik;

namespace {

const QString query = QStringLiteral("Garden TAX");

std::shared_ptr<ModelContainer> openDataset() {
    ModelConfiguration configuration{QStringLiteral("Primary"), bench::sharedDatasetPath()};
    configuration.allowsSave = false; // searching never writes
    auto container = ModelContainer::create(configuration);
    if (!container)
        qFatal("cannot open the dataset");
    return *container;
}

// The search view's case: the main window's context, which has read the entries before.
void BM_SearchTwoWords(benchmark::State& state) {
    auto container = openDataset();
    auto context = container->makeContext();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto result = SearchService{*context}.search(query);
        if (!result)
            state.SkipWithError("search failed");
        rows = result->size();
        benchmark::DoNotOptimize(result->data());
    }
    state.counters["rows"] = double(rows);
}

// A context that has read nothing yet.
void BM_SearchTwoWordsColdContext(benchmark::State& state) {
    auto container = openDataset();
    for (auto _ : state) {
        auto context = container->makeContext();
        auto result = SearchService{*context}.search(query);
        benchmark::DoNotOptimize(result->data());
    }
}

// The store's part of a search: every entry of a context that has read them before.
void BM_FetchAllEntriesWarm(benchmark::State& state) {
    auto container = openDataset();
    auto context = container->makeContext();
    for (auto _ : state) {
        auto entries = context->fetch(EntryFetch{});
        benchmark::DoNotOptimize(entries->data());
    }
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

void BM_InMemorySubstringScan(benchmark::State& state) {
    auto container = openDataset();
    QStringList texts;
    auto stmt = container->database().prepare("SELECT content FROM entry");
    while (*stmt->step())
        texts.append(stmt->text(0));
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const QString& text : std::as_const(texts)) {
            if (text.contains(QLatin1String("garden"), Qt::CaseInsensitive) &&
                text.contains(QLatin1String("tax"), Qt::CaseInsensitive))
                ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// Only the word test of the search, over the same texts.
void BM_MatcherOnly(benchmark::State& state) {
    auto container = openDataset();
    QStringList texts;
    auto stmt = container->database().prepare("SELECT content FROM entry");
    while (*stmt->step())
        texts.append(stmt->text(0));
    const SearchMatcher matcher(query);
    for (auto _ : state) {
        std::size_t rows = 0;
        for (const QString& text : std::as_const(texts))
            rows += matcher.matches(text) ? 1 : 0;
        benchmark::DoNotOptimize(rows);
    }
}

} // namespace

BENCHMARK(BM_SearchTwoWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWordsColdContext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchAllEntriesWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLikeScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InMemorySubstringScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatcherOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return varnik::bench::runBenchmarks(argc, argv);
}
