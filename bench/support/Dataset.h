#pragma once

#include <QString>

#include <memory>

namespace varnik {
class ModelContainer;
}

namespace varnik::bench {

struct DatasetShape {
    int boards = 200;
    int entries = 100000;
    // Every n-th entry carries formatted text, every m-th an attachment list.
    int richTextEvery = 10;
    int attachmentEvery = 50;
    // `count` todos in `outOf` are completed.
    struct Share {
        int count = 1;
        int outOf = 4;
    };
    Share completedTodos;
    // Entries come in runs of `entriesPerMoment` made at one moment and, where completed, completed at one
    // moment (as a Quick Entry of several lines, then its todos checked off together), the runs
    // `momentStep` seconds apart. The default, one entry a second, spreads the completions over about a day.
    int entriesPerMoment = 1;
    double momentStep = 1.0;
    quint32 seed = 20261214;
};

// Writes a generated dataset into a new store at `path` (replacing any file there) through raw SQL in one
// transaction, so generating 100,000 entries takes about a second. Realistic text lengths: mostly short
// todos and notes, some long ones.
void generateStore(const QString& path, const DatasetShape& shape = {});

// A store of the shape under the system's temporary folder, generated once and reused by every benchmark.
QString sharedDatasetPath(const DatasetShape& shape = {});

// The shared dataset opened read-only (for benchmarks that never write); fatal when it cannot be opened.
std::shared_ptr<ModelContainer> openSharedDataset(const DatasetShape& shape = {});

// A fresh copy of the shared dataset named after `name`: benchmarks that write never touch the original.
QString workingCopy(const QString& name);

// The usual benchmark program: a core application, the store's routine log lines silenced, every benchmark.
int runBenchmarks(int argc, char** argv);

} // namespace varnik::bench
