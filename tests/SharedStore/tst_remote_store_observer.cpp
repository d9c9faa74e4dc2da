/*
 * Exercises an observer that watches a store for saves made by other writers and then replaces the
 * interface's ModelContext. The tests open one store file through several containers: the observer
 * sits on one, while the helpers write through another in the same thread, on a worker thread or
 * in a child process. synchronize() reads what was saved, and if another author wrote, the editors
 * are asked to commit, a new context is put in place and the refresh callback runs. Unsaved
 * changes or a refusing editor leave that refresh pending. Undo is tested across such
 * replacements, because an action's original context may no longer exist by then.
 */
#include "Fakes/FakeReminderScheduler.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/SharedModelContainer.h"
#include "Platform/UndoManager.h"
#include "Services/EntryService.h"
#include "Services/SharedStore/RemoteStoreObserver.h"
#include "Services/WidgetRefreshService.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

using namespace varnik;

namespace {

// Opens the file as a new container, so two calls with the same path give two independent views of
// one store. A failure ends the process through qFatal, because QVERIFY contains a plain `return;`
// and cannot be used in a function that returns a value.
std::shared_ptr<ModelContainer> openStore(const QString& path) {
    auto container = SharedModelContainer::make({.storeURL = path});
    if (!container)
        qFatal("cannot open the test store");
    return *container;
}

// Saves one new board through a separate container, as the widget or a notification action would.
void writeElsewhere(const QString& path, const QString& author,
                    const QString& name = QStringLiteral("Elsewhere")) {
    auto other = openStore(path);
    auto context = other->makeContext();
    // The author has to be set before save(), since it is what lets the observer tell this save
    // from one made by the interface.
    context->setAuthor(author);
    context->insert(std::make_unique<Board>(QUuid::createUuid(), name));
    if (!context->save())
        qFatal("cannot write elsewhere");
}

// Deletes the entry with this identifier through a separate container, as the widget would.
void deleteElsewhere(const QString& path, const QUuid& entryID) {
    auto other = openStore(path);
    auto context = other->makeContext();
    context->setAuthor(QStringLiteral("Varnik.Widget"));
    // The entry is fetched again by identifier because an Entry pointer from the observer's
    // context belongs to that context and cannot be removed through this one.
    auto found = context->fetch(EntryFetch{EntryPredicate::equal(EntryField::id, entryID), {}, {}});
    if (!found || found->empty())
        qFatal("nothing to delete elsewhere");
    context->remove(found->front());
    if (!context->save())
        qFatal("cannot delete elsewhere");
}

// A board with one todo, saved in `context`; returns the todo's identifier.
QUuid saveTodo(ModelContext& context) {
    Board* board = context.insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Board")));
    auto todo = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, QStringLiteral("Call"));
    todo->setBoard(board);
    const QUuid id = context.insert(std::move(todo))->id();
    if (!context.save())
        qFatal("cannot save the todo");
    return id;
}

// Gives null when the fetch fails as well as when no entry matches. The pointer belongs to
// `context` and must not be kept across a refresh that may drop it.
Entry* entryIn(ModelContext& context, const QUuid& id) {
    auto found = context.fetch(EntryFetch{EntryPredicate::equal(EntryField::id, id), {}, {}});
    return found && !found->empty() ? found->front() : nullptr;
}

// Counts the observer's callbacks. The lambdas capture `this`, so a Recorder has to stay at its
// address and outlive the observer they are given to; the tests therefore declare it before the
// observer.
struct Recorder {
    int refreshes = 0;
    int commits = 0;
    // What the editors answer when asked to commit. Setting it to false after the observer was
    // created still takes effect, because the lambda reads the field at each call.
    bool commitResult = true;
    RemoteStoreObserver::CommitEditors commitEditors() {
        return [this] {
            ++commits;
            return commitResult;
        };
    }
    RemoteStoreObserver::OnRefresh onRefresh() {
        return [this](ModelContext&) { ++refreshes; };
    }
};

// An observer whose interface context has been replaced once, so that it is one the observer owns and
// drops two refreshes later; it holds one saved todo. Services made here act with `undo`.
struct ReplacedInterface {
    QString path;
    // This initialiser reads `path`, and members are initialised in the order of their
    // declaration, so `path` has to stay above it. In the same way `recorder` stands before
    // `observer`, so that it is destroyed after it.
    std::shared_ptr<ModelContainer> container = openStore(path);
    Recorder recorder;
    std::unique_ptr<RemoteStoreObserver> observer;
    UndoManager undo;
    QUuid todoID;

    explicit ReplacedInterface(const QString& storePath)
        : path(storePath) {
        auto created = RemoteStoreObserver::create(container, false, nullptr, recorder.commitEditors(),
                                                   recorder.onRefresh());
        if (!created)
            qFatal("cannot create the observer");
        observer = std::move(created).value();
        refreshAfterWidgetSave();
        todoID = saveTodo(observer->context());
    }
    // A save by the widget, synchronised.
    void refreshAfterWidgetSave() {
        writeElsewhere(path, QStringLiteral("Varnik.Widget"));
        if (!observer->synchronize())
            qFatal("cannot synchronise");
    }
    // With `followInterface` the service gets the observer's context source and can reach the
    // interface context of the moment. Without it the source is empty, which leaves an undo only
    // the context that was current when the service was made.
    EntryService service(bool followInterface = true) {
        return EntryService{observer->context(),
                            {},
                            &undo,
                            followInterface ? observer->contextSource() : EntryService::ContextSource()};
    }
    Entry* todo() { return entryIn(observer->context(), todoID); }
};

} // namespace

class RemoteStoreObserverTests : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString storePath() const { return m_dir.filePath(QStringLiteral("Primary.store")); }

private Q_SLOTS:
    void init() {
        // All tests share one path, and init() runs before each test and each data row. SQLite
        // keeps the `-wal` and `-shm` files beside a database in WAL mode, so removing only the
        // main file would leave parts of the previous store behind.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(storePath() + suffix);
    }

    void ownSavesOnlyAdvanceTheToken() {
        auto container = openStore(storePath());
        Recorder recorder;
        auto observer = RemoteStoreObserver::create(container, false, nullptr, recorder.commitEditors(),
                                                    recorder.onRefresh());
        QVERIFY(observer.ok());
        // The address is kept because identity is the check: if it is the same after
        // synchronize(), the context was not replaced.
        ModelContext* original = &(*observer)->context();
        QVERIFY((*observer)->localAuthor().startsWith(QLatin1String("Varnik.UI.")));
        original->insert(std::make_unique<Board>());
        QVERIFY(original->save().ok());
        QVERIFY((*observer)->synchronize().ok());
        QCOMPARE(&(*observer)->context(), original);
        QCOMPARE(recorder.refreshes, 0);
        QCOMPARE(recorder.commits, 0);
    }

    void anotherAuthorReplacesTheContextOnce_data() {
        QTest::addColumn<QString>("author");
        QTest::newRow("widget") << "Varnik.Widget";
        QTest::newRow("no author") << "";
    }

    void anotherAuthorReplacesTheContextOnce() {
        QFETCH(QString, author);
        auto container = openStore(storePath());
        auto scheduler = std::make_shared<FakeReminderScheduler>(container);
        // The shared scheduler is global state, so the test puts the fake in place before the
        // observer acts and takes it out again at the end.
        ReminderScheduling::setShared(scheduler);
        Recorder recorder;
        auto created = RemoteStoreObserver::create(container, false, nullptr, recorder.commitEditors(),
                                                   recorder.onRefresh());
        QVERIFY(created.ok());
        RemoteStoreObserver& observer = **created;
        QSignalSpy changed(&observer, &RemoteStoreObserver::sharedStoreChanged);
        const QUuid revision = observer.revision();
        // The counter belongs to the whole process and may already have been raised by an earlier
        // row, so the test compares against this starting value and not against 1.
        const int reloads = WidgetRefreshService::reloadRequestCountForTesting();

        writeElsewhere(storePath(), author);
        QVERIFY(observer.synchronize().ok());
        QVERIFY(&observer.context() != &container->mainContext());
        QVERIFY(observer.revision() != revision);
        QCOMPARE(recorder.refreshes, 1);
        QCOMPARE(recorder.commits, 1);
        QCOMPARE(scheduler->reconcileRequests().size(), 1u);
        QCOMPARE(WidgetRefreshService::reloadRequestCountForTesting(), reloads + 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(*observer.context().fetchCount(BoardFetch{}),
                 1); // the new context sees the other writer's board

        // The repair's own save is local: nothing more happens.
        QVERIFY(observer.synchronize().ok());
        QCOMPARE(recorder.refreshes, 1);
        ReminderScheduling::setShared(nullptr);
    }

    void unsavedChangesOrUncommittedEditorsDefer() {
        auto container = openStore(storePath());
        Recorder recorder;
        auto created = RemoteStoreObserver::create(container, true, nullptr, recorder.commitEditors(),
                                                   recorder.onRefresh());
        RemoteStoreObserver& observer = **created;
        ModelContext& interface = observer.context();
        // The board is inserted but not saved, which gives the context pending changes. Replacing
        // the context now would lose them, so the refresh has to wait.
        Board* draft =
            interface.insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Draft")));

        writeElsewhere(storePath(), QStringLiteral("Varnik.Widget"));
        QVERIFY(observer.synchronize().ok());
        QVERIFY(observer.isRefreshPending());
        QCOMPARE(recorder.commits, 0); // unsaved changes: editors are not even asked
        QCOMPARE(&observer.context(), &interface);

        // The next save anywhere lets the deferred refresh run.
        draft->setName(QStringLiteral("Saved"));
        QVERIFY(interface.save().ok());
        // The save is noticed through the event loop, because no synchronize() is called here; the
        // observer was created with observing switched on. `interface` and `draft` belong to the
        // context that this refresh replaces and are not used afterwards.
        QTRY_COMPARE(recorder.refreshes, 1);
        QVERIFY(!observer.isRefreshPending());

        // Now the context has no unsaved changes but the editors refuse to commit. That alone must
        // defer the refresh too, so the count stays at 1.
        recorder.commitResult = false;
        writeElsewhere(storePath(), QStringLiteral("Varnik.Widget"));
        QVERIFY(observer.synchronize().ok());
        QVERIFY(observer.isRefreshPending());
        QCOMPARE(recorder.refreshes, 1);
    }

    // Undo keeps working after refreshes have replaced (and dropped) the context the action ran on: the
    // inverse runs on the interface context of the moment and finds the todo there by identifier.
    void undoRunsOnTheCurrentInterfaceContext_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("delete") << "delete";
        QTest::newRow("complete") << "complete";
    }

    void undoRunsOnTheCurrentInterfaceContext() {
        QFETCH(QString, action);
        ReplacedInterface store(storePath());
        // The service is a temporary that ends with this statement, so what it registered with
        // `undo` has to work later without it.
        if (action == QLatin1String("delete"))
            QVERIFY(store.service().deleteEntry(*store.todo()).ok());
        else
            QVERIFY(store.service().completeTodo(*store.todo(), 1000, std::nullopt, true).ok());
        store.refreshAfterWidgetSave();
        store.refreshAfterWidgetSave();
        // One refresh from the constructor and two from the calls above. After the second of
        // these, the context the action ran on has been dropped.
        QCOMPARE(store.recorder.refreshes, 3);

        QSignalSpy failures(&store.undo, &UndoManager::actionFailed);
        store.undo.undo();
        QCOMPARE(failures.count(), 0);
        QVERIFY(store.todo());
        QVERIFY(!store.todo()->isCompleted());
        // The inverse has to save its own work. Changes left unsaved here would defer the next
        // refresh.
        QVERIFY(!store.observer->context().hasChanges());
        QVERIFY(store.undo.canRedo());
        // The undo's save is the interface's own: it replaces nothing.
        QVERIFY(store.observer->synchronize().ok());
        QCOMPARE(store.recorder.refreshes, 3);

        store.undo.redo();
        QCOMPARE(failures.count(), 0);
        QVERIFY(action == QLatin1String("delete") ? !store.todo() : store.todo()->isCompleted());
    }

    // When the undo cannot find what it acts on, the undo manager reports the failure.
    void undoThatCannotRunIsReported_data() {
        QTest::addColumn<bool>("followInterface");
        QTest::newRow("the todo was deleted elsewhere") << true;
        QTest::newRow("the action's context is gone") << false;
    }

    void undoThatCannotRunIsReported() {
        QFETCH(bool, followInterface);
        ReplacedInterface store(storePath());
        QVERIFY(store.service(followInterface).completeTodo(*store.todo(), 1000, std::nullopt, true).ok());
        deleteElsewhere(storePath(), store.todoID);
        QVERIFY(store.observer->synchronize().ok());
        store.refreshAfterWidgetSave();

        QSignalSpy failures(&store.undo, &UndoManager::actionFailed);
        store.undo.undo();
        QCOMPARE(failures.count(), 1);
        // The signal carries the name of the action first and the error second.
        QCOMPARE(failures.front().at(0).toString(), QStringLiteral("Complete Todo"));
        QVERIFY(failures.front().at(1).value<Error>().is(EntryServiceError::entryUnavailable));
        // A failed undo must not turn into a redo, since nothing was undone that could be
        // repeated.
        QVERIFY(!store.undo.canRedo());
        QVERIFY(!store.todo());
    }

    void expiredTokenReadsTheWholeHistory() {
        auto container = openStore(storePath());
        Recorder recorder;
        auto created = RemoteStoreObserver::create(container, false, nullptr, recorder.commitEditors(),
                                                   recorder.onRefresh());
        writeElsewhere(storePath(), QStringLiteral("Varnik.Widget"));
        writeElsewhere(storePath(), QStringLiteral("Varnik.Widget"));
        // Pretend the history before the newest transaction was purged.
        QVERIFY(container->database().exec("UPDATE history_state SET purged_through = 1000").ok());
        QVERIFY((*created)->synchronize().ok());
        // Two foreign saves were waiting, but they are handled in one pass and cause one refresh,
        // not two.
        QCOMPARE(recorder.refreshes, 1);
    }

    void withoutObservingNothingTriggers() {
        auto container = openStore(storePath());
        Recorder recorder;
        auto created = RemoteStoreObserver::create(container, false, nullptr, recorder.commitEditors(),
                                                   recorder.onRefresh());
        writeElsewhere(storePath(), QStringLiteral("Varnik.Widget"));
        // qWait runs the event loop, so a notification that was sent by mistake would be delivered
        // within this time. Without the wait a count of 0 would prove nothing.
        QTest::qWait(100);
        QCOMPARE(recorder.refreshes, 0);
        (*created)->refresh();
        QCOMPARE(recorder.refreshes, 1);
    }

    // A restore saves through a container of its own on a worker thread; the commit's announcement crosses
    // to the observer on the main thread.
    void aSaveOnAWorkerThreadIsNoticed() {
        // Qt prints this warning and drops the call when a queued signal has an argument of an
        // unregistered type. Failing on it names the cause directly, where otherwise only the
        // timeout below would show.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Cannot queue arguments")));
        auto container = openStore(storePath());
        Recorder recorder;
        auto created = RemoteStoreObserver::create(container, true, nullptr, recorder.commitEditors(),
                                                   recorder.onRefresh());
        QVERIFY(created);
        // The path is captured by value for the worker. waitForFinished() blocks the main thread
        // without running its event loop, so the queued announcement is only handled while the
        // check below polls.
        QtConcurrent::run([path = storePath()] {
            writeElsewhere(path, QStringLiteral("Varnik.Restore"));
        }).waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(recorder.refreshes, 1, 5000);
    }

    void anotherProcessWriteIsNoticed() {
        auto container = openStore(storePath());
        Recorder recorder;
        auto created = RemoteStoreObserver::create(container, true, nullptr, recorder.commitEditors(),
                                                   recorder.onRefresh());
        QProcess child;
        // Starts this same test program again; main() sees the option and does a single save
        // instead of running the tests. The store path goes along because the child would
        // otherwise have a temporary directory of its own.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--write-as-widget"), storePath()});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), 0);
        // With a session bus the commit broadcast arrives at once; without one, becoming active finds it.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            (*created)->applicationBecameActive();
        QTRY_COMPARE_WITH_TIMEOUT(recorder.refreshes, 1, 5000);
        // The child alone uses this board name, so finding it shows that the current context reads
        // the child's save.
        auto boards = (*created)->context().fetch(
            BoardFetch{BoardPredicate::equal(BoardField::name, QStringLiteral("From the widget")), {}, {}});
        QCOMPARE(boards->size(), 1u);
    }
};

int main(int argc, char** argv) {
    // The child mode has to be handled before qExec, which would take the option for one of its
    // own and reject it. It returns at once, so the child runs no tests and starts no further
    // child.
    if (argc == 3 && qstrcmp(argv[1], "--write-as-widget") == 0) {
        QCoreApplication app(argc, argv);
        writeElsewhere(QString::fromLocal8Bit(argv[2]), QStringLiteral("Varnik.Widget"),
                       QStringLiteral("From the widget"));
        return 0;
    }
    varnik::test::prepareHome();
    QCoreApplication app(argc, argv);
    RemoteStoreObserverTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_remote_store_observer.moc"
