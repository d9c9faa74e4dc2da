// The todo completion intent: what it refuses without writing, and a whole run on a store file.

#include "Persistence/PersistenceError.h"
#include "Reminders/ReminderFixtures.h"
#include "Support/FifoProbe.h"
#include "Support/TestSupport.h"

using namespace varnik;
using namespace varnik::test;

// The refusal tests call complete() directly with a context, a scheduler and a step of their own,
// so they see exactly what it touches. The perform tests run the whole intent on a store file and
// watch the outcome, the log, the posts and the reloads.
class CompleteTodoIntentTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusals_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logLine"); // empty: none
        QTest::addColumn<bool>("cancels");

        QTest::newRow("not a UUID") << "garbage"
                                    << "Invalid todo UUID" << false;
        // QUuid itself parses the braced form, so refusing it takes a stricter check than a plain
        // parse.
        QTest::newRow("braced UUID") << "braced"
                                     << "Invalid todo UUID" << false;
        QTest::newRow("no such entry") << "missing"
                                       << "Todo not found" << false;
        QTest::newRow("text entry") << "text"
                                    << "Rejected completion of a text entry" << false;
        QTest::newRow("unknown stored type") << "note"
                                             << "Rejected completion of a text entry" << false;
        QTest::newRow("archived board") << "archived"
                                        << "" << false;
        QTest::newRow("already completed") << "completed"
                                           << "" << true;
    }

    void refusals() {
        QFETCH(QString, kind);
        QFETCH(QString, logLine);
        QFETCH(bool, cancels);

        auto container = memoryContainer();
        auto& seed = container->mainContext();
        Board* board = addBoard(seed, QStringLiteral("B"), kind == QLatin1String("archived"));
        const QString type =
            kind == QLatin1String("text") || kind == QLatin1String("note") ? kind : QStringLiteral("todo");
        Entry* entry = addTodo(seed, board, QStringLiteral("T"), std::nullopt, std::nullopt,
                               type == QLatin1String("text") ? QStringLiteral("text") : type,
                               kind == QLatin1String("completed"));
        QVERIFY(seed.save());

        QString todoID = uuidText(entry->id()).toLower(); // either case is accepted
        if (kind == QLatin1String("garbage"))
            todoID = QStringLiteral("todo-1");
        else if (kind == QLatin1String("braced"))
            todoID = entry->id().toString();
        else if (kind == QLatin1String("missing"))
            todoID = uuidText(QUuid::createUuid());

        auto reminders = std::make_shared<FakeReminderScheduler>(container);
        // A second context on the same container: the entry has to be saved by the seeding context
        // first, and hasChanges() below then speaks only of what the intent did.
        auto context = container->makeContext();
        int steps = 0;
        // Takes the place of the actual completion and counts its calls. A refusal has to come
        // before it, so the count stays 0.
        const auto step = [&](const EntryService&, Entry&, Timestamp) -> Status {
            ++steps;
            return {};
        };
        LogCapture logs;
        auto result = CompleteTodoIntent::complete(todoID, *context, now(), reminders, step);
        // Two levels: the outer result says that nothing failed, the inner value that nothing was
        // completed. A refusal is thus no error.
        QVERIFY(result);
        QVERIFY(!*result);
        QCOMPARE(steps, 0);
        QVERIFY(!context->hasChanges());
        // The silent kinds must log nothing at all, not merely lack one particular line.
        if (logLine.isEmpty())
            QVERIFY(logs.lines().empty());
        else
            QVERIFY(logs.contains(logLine));
        if (cancels) {
            // Built from the parsed identifier, not from the text as received.
            QCOMPARE(reminders->cancelledRequests(),
                     std::vector<QStringList>{{QStringLiteral("todo-reminder-") + uuidText(entry->id())}});
        } else {
            QVERIFY(reminders->cancelledRequests().empty());
        }
        QVERIFY(reminders->reconcileRequests().empty());
    }

    void anOpenTodoIsCompletedThroughTheStep() {
        auto container = memoryContainer();
        auto& seed = container->mainContext();
        Entry* entry = addTodo(seed, addBoard(seed, QStringLiteral("B")), QStringLiteral("T"));
        QVERIFY(seed.save());
        auto reminders = std::make_shared<FakeReminderScheduler>();
        auto context = container->makeContext();
        // Taken once, so that the time reaching the step can be compared exactly.
        const Timestamp when = now();
        QUuid seen;
        Timestamp seenAt = 0;
        // The step reports a mismatch through its status, because the QtTest macros return from
        // the function they stand in and would not fit a lambda that returns a Status. A wrong
        // service therefore shows up as a failed result below.
        auto result =
            CompleteTodoIntent::complete(uuidText(entry->id()), *context, when, reminders,
                                         [&](const EntryService& service, Entry& e, Timestamp t) {
                                             seen = e.id();
                                             seenAt = t;
                                             // The service is built on the given context with the given
                                             // scheduler and no undo manager.
                                             return &service.modelContext == context.get() &&
                                                            service.reminders == reminders &&
                                                            !service.undoManager
                                                        ? Status()
                                                        : Status(Error(QStringLiteral("test"), 1, {}));
                                         });
        QVERIFY(result);
        QVERIFY(*result);
        QCOMPARE(seen, entry->id());
        QCOMPARE(seenAt, when);

        auto failing = CompleteTodoIntent::complete(uuidText(entry->id()), *context, when, reminders,
                                                    [](const EntryService&, Entry&, Timestamp) -> Status {
                                                        return Error(QStringLiteral("test"), 5, {});
                                                    });
        QVERIFY(!failing);
        QCOMPARE(failing.error().code(), 5);
    }

    // A whole run from the widget: completes as "Varnik.Widget", waits for the reconciliation it started,
    // then announces the change exactly once.
    void performCompletesWaitsAndAnnounces() {
        SharedStoreFile store;
        auto& seed = store.seed->mainContext();
        Entry* entry = addTodo(seed, addBoard(seed, QStringLiteral("B")), QStringLiteral("T"), now() + 3600);
        QVERIFY(seed.save());

        SchedulerRig rig;
        QVERIFY(rig.reconcile(*store.seed, std::nullopt));
        QCOMPARE(rig.center.pendingRequests().size(), 1);
        // Holds back the answer to the query for pending requests. The reconciliation started by
        // the completion cannot finish until this is released, which makes the waiting visible.
        rig.center.holdCompletions(FakeNotificationCenter::Operation::pending);

        CompleteTodoIntent intent;
        intent.todoID = uuidText(entry->id());
        intent.openStore = store.factory();
        intent.reminders = rig.scheduler;
        ReloadCounter reloads;
        PostCounter posts;
        std::optional<Status> outcome;
        // The callback may run after perform() has returned, so the optional has to outlive the
        // waits below; empty means not yet called.
        intent.perform([&](Status status) { outcome = std::move(status); });

        QVERIFY(rig.scheduler->isReconciling());
        // Runs the event loop until the query has arrived and is held. Only then does the missing
        // outcome show that the intent is waiting.
        QTRY_COMPARE(rig.center.heldCount(FakeNotificationCenter::Operation::pending), 1);
        QVERIFY(!outcome); // waits for the reconciliation
        QCOMPARE(posts.count(), 0);
        // Releases the held answer, so the reconciliation can end and the outcome can arrive.
        rig.center.holdCompletions(FakeNotificationCenter::Operation::pending, false);
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(*outcome);
        QVERIFY(!rig.scheduler->isReconciling());

        // Read back through the store helper, not from the seeding context's entry, whose object
        // was created before the intent ran.
        const auto saved = store.saved(entry->id());
        QVERIFY(saved.completed);
        QVERIFY(saved.completedAt);
        QCOMPARE(store.lastAuthor(), QStringLiteral("Varnik.Widget"));
        QVERIFY(rig.center.pendingRequests().isEmpty());
        QCOMPARE(posts.count(), 1);
        QCOMPARE(reloads.count(), 1); // the completion's own

        // Clicking again: nothing saved, the reminder withdrawn again, the widget reloaded, still announced.
        const qint64 token = store.historyToken();
        // Forgets the calls of the first run, so the removal found below belongs to the second.
        rig.center.clearCalls();
        // Without this the wait below would pass at once on the first run's outcome.
        outcome.reset();
        intent.perform([&](Status status) { outcome = std::move(status); });
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(*outcome);
        // An unchanged history token shows that the second run recorded no new change in the
        // store.
        QCOMPARE(store.historyToken(), token);
        QCOMPARE(rig.center.calls().removedPending,
                 QList<QStringList>{{QStringLiteral("todo-reminder-") + uuidText(entry->id())}});
        // Both counters run on from the first click, so 2 means one more reload and, below, one
        // more post.
        QCOMPARE(reloads.count(), 2);
        QCOMPARE(posts.count(), 2);
    }

    // Three failures run one after the other on the same intent, with only openStore exchanged
    // between them. The counters for posts and reloads are checked once at the end and so cover
    // all three.
    void performFailuresAnnounceNothing() {
        SharedStoreFile store;
        auto& seed = store.seed->mainContext();
        Entry* entry = addTodo(seed, addBoard(seed, QStringLiteral("B")), QStringLiteral("T"));
        QVERIFY(seed.save());

        CompleteTodoIntent intent;
        intent.todoID = uuidText(entry->id());
        intent.reminders = std::make_shared<FakeReminderScheduler>();
        PostCounter posts;
        ReloadCounter reloads;

        // The application never prepared the store.
        intent.openStore = [path = QString(store.path + QStringLiteral(".missing"))] {
            return SharedModelContainer::make({.storeURL = path, .existingStoreOnly = true});
        };
        LogCapture logs;
        std::optional<Status> outcome;
        intent.perform([&](Status status) { outcome = std::move(status); });
        // Checked without running the event loop: the failure has to be reported before perform()
        // returns.
        QVERIFY(outcome && !*outcome);
        QVERIFY(outcome->error().is(SharedStoreError::notPrepared));
        QCOMPARE(logs.count(QStringLiteral("Widget completion failed")), 1);
        QVERIFY(!QFileInfo::exists(store.path + QStringLiteral(".missing")));

        // A named pipe in place of the store: refused without being opened, as no store.
        FifoProbe pipe(store.path + QStringLiteral(".pipe"));
        intent.openStore = SharedStoreFile::factory(pipe.path());
        // Log and outcome are cleared before each further run, so that a count of 1 and a set
        // outcome belong to that run alone.
        logs.clear();
        outcome.reset();
        intent.perform([&](Status status) { outcome = std::move(status); });
        // Opening a pipe for reading can block until a writer appears, so the refusal has to come
        // from looking at the path without opening it.
        QVERIFY(!pipe.wasOpened());
        QVERIFY(outcome && !*outcome);
        QVERIFY(outcome->error().is(PersistenceError::notAStore));
        QCOMPARE(logs.count(QStringLiteral("Widget completion failed")), 1);

        // The completion's save fails.
        intent.openStore = [&store]() -> Result<std::shared_ptr<ModelContainer>> {
            auto container = SharedModelContainer::make({.storeURL = store.path, .existingStoreOnly = true});
            if (container)
                failSaves(**container);
            return container;
        };
        logs.clear();
        outcome.reset();
        intent.perform([&](Status status) { outcome = std::move(status); });
        QVERIFY(outcome && !*outcome);
        QCOMPARE(logs.count(QStringLiteral("Widget completion failed")), 1);
        // The failed save must leave the stored entry open.
        QVERIFY(!store.saved(entry->id()).completed);
        QCOMPARE(posts.count(), 0);
        QCOMPARE(reloads.count(), 0);
    }

    void performAnnouncesRefusals() {
        SharedStoreFile store;
        CompleteTodoIntent intent;
        intent.todoID = QStringLiteral("not-a-uuid");
        intent.openStore = store.factory();
        intent.reminders = std::make_shared<FakeReminderScheduler>(); // nothing to wait for
        PostCounter posts;
        ReloadCounter reloads;
        std::optional<Status> outcome;
        intent.perform([&](Status status) { outcome = std::move(status); });
        QVERIFY(outcome && *outcome); // at once: no reconciliation runs in this process
        QCOMPARE(posts.count(), 1);
        QCOMPARE(reloads.count(), 1);
    }

    void settings() {
        QCOMPARE(CompleteTodoIntent::title(), QStringLiteral("Complete Todo"));
        QCOMPARE(CompleteTodoIntent::todoIDParameterTitle(), QStringLiteral("Todo ID"));
        // The same author that the whole run above finds in the store's history.
        QCOMPARE(CompleteTodoIntent::transactionAuthor(), QStringLiteral("Varnik.Widget"));
    }
};

VARNIK_TEST_MAIN(CompleteTodoIntentTests)
#include "tst_complete_todo_intent.moc"
