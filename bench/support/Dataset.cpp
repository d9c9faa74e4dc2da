/*
 * Builds a benchmark store with raw SQL, keeps it in the temporary folder and hands it out for
 * reading or as a private copy. Both openSharedDataset and workingCopy go through
 * sharedDatasetPath, which generates a store only when no file has its name; a store from an
 * earlier run is reused as it is, so delete it after changing generateStore. Text and proportions
 * come from one seeded generator, while the ids are new in each generation. Failures that are
 * checked end the program through qFatal, as a benchmark on a partial store would mean nothing.
 */
#include "support/Dataset.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/SchemaHistory.h"
#include "Shared/EntryAttachment.h"
#include "Shared/UuidText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace varnik::bench {

namespace {
const char* const words[] = {"plan",  "review", "call",   "email", "draft",   "meeting", "notes", "idea",
                             "book",  "travel", "budget", "fix",   "release", "design",  "read",  "write",
                             "order", "garden", "tax",    "gift",  "check",   "update",  "clean", "learn"};

QString sentence(QRandomGenerator& random, int wordCount) {
    QString text;
    for (int i = 0; i < wordCount; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += QLatin1String(words[random.bounded(int(std::size(words)))]);
    }
    return text;
}

void check(const Status& status) {
    if (!status) {
        qFatal("dataset generation failed: %s", qPrintable(status.error().errorDescription()));
    }
}
} // namespace

void generateStore(const QString& path, const DatasetShape& shape) {
    // SQLite finds its side files by name, so a leftover -wal or -shm would be taken for the new
    // store's own.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    {
        // The container is created only to lay down the tables, and it is released at the end of
        // this block, before the raw connection opens.
        auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
        if (!container)
            qFatal("cannot create dataset store: %s", qPrintable(container.error().errorDescription()));
    }
    auto opened = Database::open(path, Database::Mode::readWrite);
    if (!opened)
        qFatal("cannot open dataset store");
    Database& db = **opened;
    QRandomGenerator random(shape.seed);
    // One transaction for all rows; otherwise each insert would be committed on its own.
    check(db.exec("BEGIN IMMEDIATE"));
    auto board = db.prepare("INSERT INTO board (id, name, created_at, updated_at, sort_order, is_system, "
                            "system_identifier) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int b = 0; b < shape.boards; ++b) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        board->reset();
        board->bind(1, uuidBytes(QUuid::createUuid()));
        board->bind(2, b == 0 ? QStringLiteral("Inbox") : sentence(random, 2));
        board->bind(3, 700000000.0 + b);
        board->bind(4, 700000000.0 + b);
        board->bind(5, qint64(b));
        board->bind(6, b == 0);
        board->bind(7, b == 0 ? std::optional<QString>(QStringLiteral("inbox")) : std::nullopt);
        check(board->run());
    }
    auto entry =
        db.prepare("INSERT INTO entry (id, type_raw_value, content, rich_text_data, created_at, "
                   "updated_at, sort_order, is_completed, completed_at, due_day, reminder_date, board_pk) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto attachment = db.prepare("INSERT INTO entry_attachment (entry_pk, data) VALUES (?, ?)");
    // One real attachment list (a 64 KiB file), stored as the application stores it.
    const QByteArray attachmentList = [] {
        auto encoded = EntryAttachment::encode(
            {EntryAttachment{QUuid::createUuid(), QStringLiteral("notes.txt"), QByteArray(64 * 1024, 'a')}});
        if (!encoded || !*encoded)
            qFatal("cannot encode the dataset's attachment list");
        return **encoded;
    }();
    // The next sort_order of each board, so a board's entries count 0, 1, 2 and so on in the order
    // they are made.
    std::vector<qint64> perBoard(std::size_t(shape.boards), 0);
    for (int e = 0; e < shape.entries; ++e) {
        // The first board is large (a busy Inbox), the second holds exactly one entry in a hundred (1,000 of
        // 100,000), the rest share the remainder.
        const int b = (e % 10 == 0)    ? 0
                      : (e % 100 == 1) ? 1
                                       : 2 + random.bounded(std::max(1, shape.boards - 2));
        // All draws come from one sequence, so adding, removing or reordering one changes the
        // entries that follow, even with the same seed.
        const bool todo = random.bounded(2) == 0;
        const bool longText = random.bounded(20) == 0;
        const QString content = sentence(random, longText ? 300 : (todo ? 5 : 30));
        const bool completed =
            b != 1 && todo && random.bounded(shape.completedTodos.outOf) < shape.completedTodos.count;
        entry->reset();
        entry->bind(1, uuidBytes(QUuid::createUuid()));
        entry->bind(2, todo ? QStringLiteral("todo") : QStringLiteral("text"));
        entry->bind(3, content);
        // Only text entries get formatted text. With the default of 10 the candidates are entries
        // 0, 10, 20 and so on, which all belong to the first board.
        if (!todo && e % shape.richTextEvery == 0)
            entry->bind(4, QByteArray("{\\rtf1\\ansi ") + content.toUtf8() + "}");
        else
            entry->bind(4, std::nullopt);
        // The division is between integers, which forms the runs: with 40 entries per moment and a
        // step of 60, entries 0 to 39 get 0 and entries 40 to 79 get 60. entriesPerMoment must not
        // be 0.
        const double moment = (e / shape.entriesPerMoment) * shape.momentStep;
        entry->bind(5, 700000000.0 + moment);
        entry->bind(6, 700000000.0 + moment);
        entry->bind(7, perBoard[std::size_t(b)]++);
        entry->bind(8, completed);
        // The base is 10,000,000 s above that of created_at, so each completion follows its
        // creation by the same gap.
        entry->bind(9, completed ? std::optional<double>(710000000.0 + moment) : std::nullopt);
        entry->bind(10, todo && e % 7 == 0 ? std::optional<qint64>(20270101 + e % 28) : std::nullopt);
        entry->bind(11, todo && e % 13 == 0 ? std::optional<double>(820000000.0 + e) : std::nullopt);
        // Relies on the boards having received the keys 1, 2, 3 and so on in insertion order, so
        // the Inbox at index 0 has key 1.
        entry->bind(12, qint64(b + 1));
        check(entry->run());
        if (e % shape.attachmentEvery == 0) {
            attachment->reset();
            // Must be read after the entry's insert and before the attachment's own, which would
            // replace it.
            attachment->bind(1, db.lastInsertRowId());
            attachment->bind(2, attachmentList);
            check(attachment->run());
        }
    }
    check(db.exec("COMMIT"));
}

QString sharedDatasetPath(const DatasetShape& shape) {
    // The default shape keeps its plain name; another one is named by what differs in the generation.
    const DatasetShape usual;
    const bool otherCompletions = shape.completedTodos.count != usual.completedTodos.count ||
                                  shape.completedTodos.outOf != usual.completedTodos.outOf ||
                                  shape.entriesPerMoment != usual.entriesPerMoment ||
                                  shape.momentStep != usual.momentStep;
    const QString completions = otherCompletions ? QStringLiteral("-completed-%1-of-%2-%3-every-%4s")
                                                       .arg(shape.completedTodos.count)
                                                       .arg(shape.completedTodos.outOf)
                                                       .arg(shape.entriesPerMoment)
                                                       .arg(shape.momentStep)
                                                 : QString();
    // The default shape gives varnik-bench-200-100000.store; completing 1 of 2 in runs of 40 every
    // 60 s gives varnik-bench-200-100000-completed-1-of-2-40-every-60s.store.
    const QString path =
        QDir::tempPath() +
        QStringLiteral("/varnik-bench-%1-%2%3.store").arg(shape.boards).arg(shape.entries).arg(completions);
    static QSet<QString> ready;
    if (!ready.contains(path)) {
        if (!QFile::exists(path))
            generateStore(path, shape);
        ready.insert(path);
    }
    return path;
}

QString workingCopy(const QString& name) {
    const QString path = QDir::tempPath() + QStringLiteral("/varnik-bench-%1-copy.store").arg(name);
    // QFile::copy does not overwrite, so the earlier copy has to go first. A second call with the
    // same name therefore replaces the first one's store.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    if (!QFile::copy(sharedDatasetPath(), path))
        qFatal("cannot copy the dataset");
    return path;
}

std::shared_ptr<ModelContainer> openSharedDataset(const DatasetShape& shape) {
    ModelConfiguration configuration;
    configuration.url = sharedDatasetPath(shape);
    configuration.allowsSave = false;
    auto container = ModelContainer::create(configuration);
    if (!container)
        qFatal("cannot open the dataset");
    return *container;
}

int runBenchmarks(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.*.info=false\nvarnik.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace varnik::bench
