// The folded copy made in the background as a store opens: searches that come before it is ready, writes that
// land while it is read, and a copy whose worker has not begun when a search needs it.
#include "Services/SearchCorpusCache.h"
#include "Services/SearchService.h"
#include "Services/ServiceFixtures.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>

using namespace varnik;
using namespace varnik::test;

namespace {

// Who writes while the copy is read: a context of the searching store, or another connection to its file.
enum class Writer { sameStore, anotherConnection };
// What is written: the entry "bread" comes to hold "milk", or the entry "milk" goes away.
enum class Change { textEdited, entryDeleted };

constexpr int patience = 10000; // ms: far longer than a copy of a few entries takes

// A new store file with the entries "milk" and "bread" on two boards, opened, with a context to search on.
struct SearchedStore {
    QString path;
    std::shared_ptr<ModelContainer> container;
    std::unique_ptr<ModelContext> context;

    explicit SearchedStore(const QString& name)
        : path(homePath(name)) {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        container = fileContainer(path);
        context = container->makeContext();
        BoardTable boards;
        boards.add(*context, {"A 1 0", "B 2 1"});
        EntryTable entries;
        entries.add(*context, boards, {"milk A text 0", "bread B text 0"});
        if (!context->save())
            qFatal("cannot save the store");
    }
    SearchCorpusCache& cache() const { return SearchCorpusCache::of(*context); }
};

bool apply(Change change, ModelContext& context) {
    const bool edit = change == Change::textEdited;
    const QString text = edit ? QStringLiteral("bread") : QStringLiteral("milk");
    auto found = context.fetch(EntryFetch{EntryPredicate::equal(EntryField::content, text), {}, {}});
    if (!found || found->size() != 1)
        return false;
    if (edit)
        found->front()->setContent(QStringLiteral("bread and MILK"));
    else
        context.remove(found->front());
    return context.save().ok();
}

QStringList milkRows(ModelContext& context) {
    const auto results = SearchService{context}.search(QStringLiteral("milk"));
    if (!results)
        return {QStringLiteral("search failed: ") + results.error().errorDescription()};
    QStringList got;
    for (const SearchResult& row : *results)
        got.append(row.content);
    return got;
}

// Holds a copy on its worker once it has read the store, until released (at the latest when the gate goes).
struct CopyGate {
    // Shared with the worker, which may still be leaving the gate as a failed test ends.
    std::shared_ptr<QSemaphore> reached = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> released = std::make_shared<QSemaphore>();

    ~CopyGate() { released->release(); }

    // Installs the gate for the next copy of `cache` only, begins that copy in the background, and waits
    // until the copy has read the store.
    bool warmUpHeld(SearchCorpusCache& cache) {
        cache.setCopyReadHookForTesting([reached = reached, released = released] {
            reached->release();
            released->tryAcquire(1, patience);
        });
        cache.warmUp();
        cache.setCopyReadHookForTesting({});
        return reached->tryAcquire(1, patience);
    }
    void release() { released->release(); }
};

} // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Change)

class SearchWarmUpTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Warmed up as the store opens, and again after another connection changed it: the next search scans
    // the copy, and no copy is made after it.
    void searchScansTheWarmedCopy_data() {
        QTest::addColumn<bool>("changedElsewhere");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("store just opened") << false << QStringList{"milk"};
        QTest::newRow("changed by another connection") << true << QStringList{"milk", "bread and MILK"};
    }
    void searchScansTheWarmedCopy() {
        QFETCH(bool, changedElsewhere);
        QFETCH(QStringList, found);
        const SearchedStore store(QStringLiteral("warmed.store"));
        SearchCorpusCache& cache = store.cache();
        QSignalSpy copied(&cache, &SearchCorpusCache::copyReady);
        cache.warmUp();
        QVERIFY(copied.wait(patience));
        if (changedElsewhere) {
            QVERIFY(apply(Change::textEdited, *fileContainer(store.path)->makeContext()));
            cache.warmUp();
            QVERIFY(copied.wait(patience));
        }
        cache.warmUp(); // the copy is current: nothing to do
        QCOMPARE(milkRows(*store.context), found);
        QVERIFY2(!copied.wait(200), "the search did not use the warmed copy");
    }

    // A write that lands after the worker read the store, before the search: the search finds it.
    void writeDuringWarmUpIsFound_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("found");
        const QStringList edited{"milk", "bread and MILK"};
        QTest::newRow("same store, edit") << Writer::sameStore << Change::textEdited << edited;
        QTest::newRow("same store, delete") << Writer::sameStore << Change::entryDeleted << QStringList{};
        QTest::newRow("other connection, edit") << Writer::anotherConnection << Change::textEdited << edited;
        QTest::newRow("other connection, delete")
            << Writer::anotherConnection << Change::entryDeleted << QStringList{};
    }
    void writeDuringWarmUpIsFound() {
        QFETCH(Writer, writer);
        QFETCH(Change, change);
        QFETCH(QStringList, found);
        const SearchedStore store(QStringLiteral("racing.store"));
        SearchCorpusCache& cache = store.cache();
        CopyGate gate;
        QVERIFY(gate.warmUpHeld(cache));
        const auto other = writer == Writer::sameStore ? store.container : fileContainer(store.path);
        QVERIFY(apply(change, *other->makeContext()));
        QSignalSpy copied(&cache, &SearchCorpusCache::copyReady);
        gate.release();

        QCOMPARE(milkRows(*store.context), found);
        // Whatever copy lands afterwards, the next search still sees the write.
        copied.wait(500);
        QCOMPARE(milkRows(*store.context), found);
    }

    // The only copying thread is busy with another store: the search makes the copy it waits for itself,
    // and the worker, when it gets to it, leaves it be.
    void searchMakesTheCopyWhoseWorkerHasNotBegun() {
        const SearchedStore busy(QStringLiteral("busy.store"));
        const SearchedStore store(QStringLiteral("waiting.store"));
        QSignalSpy busyCopied(&busy.cache(), &SearchCorpusCache::copyReady);
        CopyGate gate;
        QVERIFY(gate.warmUpHeld(busy.cache()));

        QSignalSpy copied(&store.cache(), &SearchCorpusCache::copyReady);
        store.cache().warmUp();
        QCOMPARE(milkRows(*store.context), QStringList{"milk"});
        QCOMPARE(copied.count(), 1);

        gate.release();
        QVERIFY(busyCopied.wait(patience));
        QVERIFY(!copied.wait(200));
        QCOMPARE(milkRows(*store.context), QStringList{"milk"});
    }
};

VARNIK_TEST_MAIN(SearchWarmUpTests)
#include "tst_search_warm_up.moc"
