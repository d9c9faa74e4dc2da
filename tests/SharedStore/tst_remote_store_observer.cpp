#include "Fakes/FakeReminderScheduler.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/SharedModelContainer.h"
#include "Services/SharedStore/RemoteStoreObserver.h"
#include "Services/WidgetRefreshService.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace varnik;

namespace {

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
    context->setAuthor(author);
    context->insert(std::make_unique<Board>(QUuid::createUuid(), name));
    if (!context->save())
        qFatal("cannot write elsewhere");
}

struct Recorder {
    int refreshes = 0;
    int commits = 0;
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

} // namespace

class RemoteStoreObserverTests : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString storePath() const { return m_dir.filePath(QStringLiteral("Primary.store")); }

private Q_SLOTS:
    void init() {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(storePath() + suffix);
    }

    void ownSavesOnlyAdvanceTheToken() {
        auto container = openStore(storePath());
        Recorder recorder;
        auto observer = RemoteStoreObserver::create(container, false, nullptr, recorder.commitEditors(),
                                                    recorder.onRefresh());
        QVERIFY(observer.ok());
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
        ReminderScheduling::setShared(scheduler);
        Recorder recorder;
        auto created = RemoteStoreObserver::create(container, false, nullptr, recorder.commitEditors(),
                                                   recorder.onRefresh());
        QVERIFY(created.ok());
        RemoteStoreObserver& observer = **created;
        QSignalSpy changed(&observer, &RemoteStoreObserver::sharedStoreChanged);
        const QUuid revision = observer.revision();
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
        QTRY_COMPARE(recorder.refreshes, 1);
        QVERIFY(!observer.isRefreshPending());

        recorder.commitResult = false;
        writeElsewhere(storePath(), QStringLiteral("Varnik.Widget"));
        QVERIFY(observer.synchronize().ok());
        QVERIFY(observer.isRefreshPending());
        QCOMPARE(recorder.refreshes, 1);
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
        QCOMPARE(recorder.refreshes, 1);
    }

    void withoutObservingNothingTriggers() {
        auto container = openStore(storePath());
        Recorder recorder;
        auto created = RemoteStoreObserver::create(container, false, nullptr, recorder.commitEditors(),
                                                   recorder.onRefresh());
        writeElsewhere(storePath(), QStringLiteral("Varnik.Widget"));
        QTest::qWait(100);
        QCOMPARE(recorder.refreshes, 0);
        (*created)->refresh();
        QCOMPARE(recorder.refreshes, 1);
    }

    void anotherProcessWriteIsNoticed() {
        auto container = openStore(storePath());
        Recorder recorder;
        auto created = RemoteStoreObserver::create(container, true, nullptr, recorder.commitEditors(),
                                                   recorder.onRefresh());
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--write-as-widget"), storePath()});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), 0);
        // With a session bus the commit broadcast arrives at once; without one, becoming active finds it.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            (*created)->applicationBecameActive();
        QTRY_COMPARE_WITH_TIMEOUT(recorder.refreshes, 1, 5000);
        auto boards = (*created)->context().fetch(
            BoardFetch{BoardPredicate::equal(BoardField::name, QStringLiteral("From the widget")), {}, {}});
        QCOMPARE(boards->size(), 1u);
    }
};

int main(int argc, char** argv) {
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
