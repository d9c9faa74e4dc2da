#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Persistence/StoredRecordRows.h"
#include "Support/TestSupport.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <map>

using namespace varnik;

namespace {

constexpr int entryCount = 12;

QUuid fixedId(int n) {
    return QUuid(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0')));
}

std::shared_ptr<ModelContainer> open(const QString& path) {
    auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
    if (!container)
        qFatal("cannot open the store");
    return *container;
}

template <class T> bool await(const QFuture<T>& future) {
    QDeadlineTimer deadline(30000);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents();
    return future.isFinished();
}

// Every board and entry as a context shows them, the boards with their entry lists.
std::map<QUuid, QString> shown(ModelContext& context) {
    std::map<QUuid, QString> records;
    const auto boards = context.fetch(BoardFetch{});
    for (const Board* board : *boards) {
        QStringList entries;
        for (const Entry* entry : board->storedEntries())
            entries << entry->content();
        entries.sort();
        records[board->id()] = board->name() + QLatin1Char(':') + entries.join(QLatin1Char(','));
    }
    const auto entries = context.fetch(EntryFetch{});
    for (const Entry* entry : *entries)
        records[entry->id()] = entry->content() +
                               (entry->isCompleted() ? QStringLiteral(" done") : QString()) +
                               QStringLiteral(" on ") + (entry->board() ? entry->board()->name() : QString());
    return records;
}

// A window's context holding a store's every record, and a second connection to the same file writing to it
// as a restore's worker does.
class Store {
public:
    Store() {
        const QString path = m_dir.filePath(QStringLiteral("Primary.store"));
        window = open(path);
        writer = open(path);
        auto seeding = writer->makeContext();
        Board* a = seeding->insert(std::make_unique<Board>(fixedId(1), QStringLiteral("A")));
        Board* b = seeding->insert(std::make_unique<Board>(fixedId(2), QStringLiteral("B")));
        for (int n = 0; n < entryCount; ++n) {
            Entry* entry = seeding->insert(
                std::make_unique<Entry>(fixedId(100 + n), EntryType::todo, QStringLiteral("old %1").arg(n)));
            entry->setBoard(n % 2 ? b : a);
        }
        if (!seeding->save())
            qFatal("cannot seed");
        const auto boards = context().fetch(BoardFetch{});
        for (const Board* board : *boards)
            board->storedEntries(); // every board and, through them, every entry
        context().setRefreshSlice({.records = 1});
    }

    ModelContext& context() { return window->mainContext(); }

    // Through the second connection: every entry's text becomes `text` and n, odd ones are completed, the
    // first moves to B, the second goes, B is renamed and a board C with one entry comes.
    void rewrite(const QString& text) {
        auto context = writer->makeContext();
        auto boards = context->fetch(BoardFetch{{}, {{BoardField::name}}, {}});
        Board* b = boards->at(1);
        b->setName(text + QStringLiteral(" B"));
        const auto entries = context->fetch(EntryFetch{{}, {{EntryField::id}}, {}});
        for (Entry* entry : *entries) {
            const int n = int(entry->id().data1) - 100;
            entry->setContent(text + QStringLiteral(" %1").arg(n));
            entry->setIsCompleted(n % 2 == 1);
            if (n == 0)
                entry->setBoard(b);
            if (n == 1)
                context->remove(entry);
        }
        if (*context->fetchCount(BoardFetch{BoardPredicate::equal(BoardField::id, fixedId(3)), {}, {}}) ==
            0) {
            Board* c = context->insert(std::make_unique<Board>(fixedId(3), QStringLiteral("C")));
            context->insert(std::make_unique<Entry>(fixedId(200), EntryType::text, QStringLiteral("in C")))
                ->setBoard(c);
        }
        if (!context->save())
            qFatal("cannot rewrite");
    }

    StoredRecordRows rowsFor(const ModelContext::RowsRequest& request) {
        auto rows = StoredRecordRows::read(writer->database(), request.keys());
        if (!rows)
            qFatal("cannot read the rows");
        return std::move(rows).value();
    }

    // What a context made now reads from the store.
    std::map<QUuid, QString> stored() {
        auto fresh = window->makeContext();
        return shown(*fresh);
    }

    Entry* entry(int n) {
        auto found =
            context().fetch(EntryFetch{EntryPredicate::equal(EntryField::id, fixedId(100 + n)), {}, {}});
        return found->empty() ? nullptr : found->front();
    }

    std::shared_ptr<ModelContainer> window;
    std::shared_ptr<ModelContainer> writer;

private:
    QTemporaryDir m_dir;
};

// What the context told its observers: whether a refresh was still under way, and how many entries.
struct Notifications {
    explicit Notifications(ModelContext& context) {
        QObject::connect(&context, &ModelContext::objectsDidChange, &context,
                         [this, &context](const QList<QUuid>&, const QList<QUuid>& entryIds) {
                             told.push_back({context.isRefreshing(), entryIds.size()});
                         });
    }
    std::vector<std::pair<bool, qsizetype>> told;
};

} // namespace

class SlicedRefreshTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The records are brought up to the store over several turns of the event loop, and the change is told
    // once, when all of them are; with the rows read beforehand or, without them, each record read here.
    void refreshesInSlicesAndTellsOnceAtTheEnd_data() {
        QTest::addColumn<bool>("withRows");
        QTest::newRow("rows read beforehand") << true;
        QTest::newRow("each record read here") << false;
    }
    void refreshesInSlicesAndTellsOnceAtTheEnd() {
        QFETCH(bool, withRows);
        Store store;
        ModelContext& context = store.context();
        Entry* gone = store.entry(1);
        const ModelContext::RowsRequest request = context.rowsRequest();
        store.rewrite(QStringLiteral("new"));
        Notifications notifications(context);

        QFuture<Status> refreshed = context.refreshAllObjectsInSlices(
            withRows ? store.rowsFor(request) : StoredRecordRows{}, request);
        QCoreApplication::processEvents();
        QVERIFY(context.isRefreshing());
        QVERIFY(!refreshed.isFinished());
        QVERIFY(notifications.told.empty());

        QVERIFY(await(refreshed));
        QVERIFY(refreshed.result().ok());
        QCoreApplication::processEvents();
        QCOMPARE(notifications.told.size(), 1u);
        QCOMPARE(notifications.told.front(), std::pair(false, qsizetype(entryCount - 1)));
        QCOMPARE(shown(context), store.stored());
        QCOMPARE(gone->modelContext(), nullptr);
        QVERIFY(!context.hasChanges());
    }

    // A change made to a record the refresh has not reached yet is kept over the stored values, saved or
    // not, and a save writes only that change: never the record's other values as they were before.
    void changesMadeMeanwhileAreKept_data() {
        QTest::addColumn<bool>("savedMeanwhile");
        QTest::newRow("saved meanwhile") << true;
        QTest::newRow("saved afterwards") << false;
    }
    void changesMadeMeanwhileAreKept() {
        QFETCH(bool, savedMeanwhile);
        Store store;
        ModelContext& context = store.context();
        const int last = entryCount - 1; // odd: completed by the rewrite
        Entry* late = store.entry(last);
        const ModelContext::RowsRequest request = context.rowsRequest();
        store.rewrite(QStringLiteral("new"));

        QFuture<Status> refreshed = context.refreshAllObjectsInSlices(store.rowsFor(request), request);
        QCoreApplication::processEvents();
        QVERIFY(context.isRefreshing());
        QCOMPARE(late->content(), QStringLiteral("old %1").arg(last)); // not reached yet
        late->setContent(QStringLiteral("mine"));
        if (savedMeanwhile)
            QVERIFY(context.save().ok());

        QVERIFY(await(refreshed));
        QVERIFY(refreshed.result().ok());
        QCOMPARE(late->content(), QStringLiteral("mine"));
        QVERIFY(late->isCompleted());
        QCOMPARE(context.hasChanges(), !savedMeanwhile);
        QVERIFY(context.save().ok());
        const auto stored = store.stored();
        QCOMPARE(stored.at(fixedId(100 + last)), QStringLiteral("mine done on new B"));
        QCOMPARE(shown(context), stored);
    }

    // A refresh started while another is under way takes it over: both futures finish, the context shows the
    // later rows, and the change is told once.
    void aLaterRefreshTakesOverTheOneUnderWay() {
        Store store;
        ModelContext& context = store.context();
        const ModelContext::RowsRequest first = context.rowsRequest();
        store.rewrite(QStringLiteral("new"));
        Notifications notifications(context);
        QFuture<Status> earlier = context.refreshAllObjectsInSlices(store.rowsFor(first), first);
        QCoreApplication::processEvents();
        QVERIFY(context.isRefreshing());

        const ModelContext::RowsRequest second = context.rowsRequest();
        store.rewrite(QStringLiteral("newer"));
        QFuture<Status> later = context.refreshAllObjectsInSlices(store.rowsFor(second), second);
        QVERIFY(await(later));
        QVERIFY(earlier.isFinished());
        QVERIFY(earlier.result().ok());
        QVERIFY(later.result().ok());
        QCoreApplication::processEvents();
        QCOMPARE(notifications.told.size(), 1u);
        QCOMPARE(shown(context), store.stored());
        QCOMPARE(store.entry(2)->content(), QStringLiteral("newer 2"));
    }

    // A context that goes during its refresh cancels the refresh's future.
    void aContextThatGoesCancelsItsRefresh() {
        Store store;
        auto context = store.window->makeContext();
        context->setRefreshSlice({.records = 1});
        QVERIFY(context->fetch(EntryFetch{}).ok());
        const ModelContext::RowsRequest request = context->rowsRequest();
        store.rewrite(QStringLiteral("new"));
        QFuture<Status> refreshed = context->refreshAllObjectsInSlices(store.rowsFor(request), request);
        QCoreApplication::processEvents();
        QVERIFY(context->isRefreshing());
        context.reset();
        QVERIFY(refreshed.isFinished());
        QVERIFY(refreshed.isCanceled());
        QCOMPARE(refreshed.resultCount(), 0);
    }
};

VARNIK_TEST_MAIN(SlicedRefreshTests)
#include "tst_sliced_refresh.moc"
