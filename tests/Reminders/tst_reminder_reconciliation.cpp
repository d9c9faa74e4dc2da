// The reminder scheduler's passes against the in-memory notification centre: what is wanted, what is
// withdrawn, how requests during a pass are folded, and how permission and failures are reported.

#include "Persistence/Database.h"
#include "ReminderFixtures.h"
#include "Support/TestSupport.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace varnik;
using namespace varnik::test;

namespace {

// Handed to the passes as the current time, so these results do not depend on the machine's clock.
// Because it is whole, flooring moment + 0.5 gives moment itself, and the dates derived from it
// can be compared exactly.
constexpr Timestamp moment = 700000000.0; // a whole second

// The identifier decides whose request this is: the tests use it with names that must survive a
// pass, and also with a well-formed reminder identifier to plant a stray one. The body and date
// stay the same in both cases.
NotificationRequest foreignRequest(const QString& identifier) {
    NotificationRequest request;
    request.identifier = identifier;
    request.content.body = QStringLiteral("not ours");
    request.trigger = NotificationTrigger::calendar(moment + 50);
    return request;
}

} // namespace

// The tests drive the scheduler in two ways. rig.reconcile runs one pass at a given time and
// returns whether it succeeded, so its effects can be checked on the next line. requestReconcile
// and start only set the work going and read the real clock, so those tests wait with QTRY until
// isReconciling is false and place their reminders relative to now().
class ReminderReconciliationTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows that are refused for a property of the entry or its board all use moment + 60, a
    // date that would otherwise be scheduled. The changed property is therefore the sole reason
    // for the missing request.
    void wantedRequests_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("onBoard");
        QTest::addColumn<double>("reminder");
        QTest::addColumn<double>("scheduledAt"); // NaN: not scheduled

        // NaN compares unequal to everything, itself included, so the test has to ask std::isnan
        // rather than compare with this value.
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("future, floored") << "todo" << false << false << true << moment + 30.75 << moment + 30;
        QTest::newRow("whole second") << "todo" << false << false << true << moment + 1 << moment + 1;
        QTest::newRow("equal to now") << "todo" << false << false << true << moment << none;
        // The reminder is later than now, yet its floored date is moment, which is not. The
        // comparison with now therefore has to use the floored date; using the raw one would
        // schedule a request for the present second.
        QTest::newRow("fraction after now") << "todo" << false << false << true << moment + 0.5 << none;
        QTest::newRow("past") << "todo" << false << false << true << moment - 60 << none;
        QTest::newRow("completed") << "todo" << true << false << true << moment + 60 << none;
        QTest::newRow("text entry") << "text" << false << false << true << moment + 60 << none;
        QTest::newRow("unknown type") << "note" << false << false << true << moment + 60 << none;
        QTest::newRow("archived board") << "todo" << false << true << true << moment + 60 << none;
        QTest::newRow("no board") << "todo" << false << false << false << moment + 60 << none;
        // The limit itself is still accepted and floored like other dates, while the next row, ten
        // seconds beyond it, yields no request at all.
        QTest::newRow("last representable")
            << "todo" << false << false << true << distantFuture << std::floor(distantFuture);
        QTest::newRow("beyond representable")
            << "todo" << false << false << true << distantFuture + 10 << none;
    }

    void wantedRequests() {
        QFETCH(QString, type);
        QFETCH(bool, completed);
        QFETCH(bool, archived);
        QFETCH(bool, onBoard);
        QFETCH(double, reminder);
        QFETCH(double, scheduledAt);

        auto container = memoryContainer();
        auto& context = container->mainContext();
        Board* board = addBoard(context, QStringLiteral("Work"), archived);
        // The board exists in the store in every row; with onBoard false the entry simply is not
        // attached to it.
        Entry* entry = addTodo(context, onBoard ? board : nullptr, QStringLiteral("Call back"), reminder,
                               std::nullopt, type, completed);
        QVERIFY(context.save());

        SchedulerRig rig;
        // The pass must return true even when nothing is wanted: an entry that is not eligible is
        // an ordinary result, not a failure.
        QVERIFY(rig.reconcile(*container, moment));
        const QString identifier = reminderRequestIdentifier(entry->id());
        // Leaving here also keeps the checks below from calling front() on an empty list.
        if (std::isnan(scheduledAt)) {
            QVERIFY(rig.center.pendingRequests().isEmpty());
            return;
        }
        QCOMPARE(rig.center.pendingRequests().size(), 1);
        const NotificationRequest& request = rig.center.pendingRequests().front();
        QCOMPARE(request.identifier, identifier);
        QCOMPARE(request.trigger->fireDate, scheduledAt);
        QCOMPARE(request.content.body, QStringLiteral("Call back"));

        // Read back equal, so a second pass leaves it alone.
        rig.center.clearCalls();
        QVERIFY(rig.reconcile(*container, moment));
        QVERIFY(rig.center.calls().added.isEmpty());
        QVERIFY(rig.center.calls().removedPending.isEmpty());
    }

    void changesOfTheStoreReplaceOrWithdraw() {
        auto container = memoryContainer();
        auto& context = container->mainContext();
        Board* board = addBoard(context, QStringLiteral("Work"));
        Board* other = addBoard(context, QStringLiteral("Old"));
        Entry* retitled = addTodo(context, board, QStringLiteral("Draft"), moment + 100);
        Entry* completed = addTodo(context, board, QStringLiteral("Done soon"), moment + 100);
        Entry* deleted = addTodo(context, board, QStringLiteral("Gone"), moment + 100);
        Entry* archived = addTodo(context, other, QStringLiteral("Archived"), moment + 100);
        Entry* retyped = addTodo(context, board, QStringLiteral("Text now"), moment + 100);
        Entry* cleared = addTodo(context, board, QStringLiteral("No reminder"), moment + 100);
        Entry* kept = addTodo(context, board, QStringLiteral("Kept"), moment + 100);
        QVERIFY(context.save());

        SchedulerRig rig;
        QVERIFY(rig.reconcile(*container, moment));
        QCOMPARE(rig.center.pendingRequests().size(), 7);

        // One character over 10000, far longer than a notification body may be. The body expected
        // below is the first 500 characters plus an ellipsis, 501 in all.
        const QString longText(10001, QLatin1Char('x'));
        retitled->setContent(longText);
        completed->setIsCompleted(true);
        // The pointer is not used after this; the checks below take identifiers from the retitled
        // and kept entries, which stay in the store.
        context.remove(deleted);
        other->setIsArchived(true);
        retyped->setTypeRawValue(QStringLiteral("text"));
        cleared->setReminderDate(std::nullopt);
        QVERIFY(context.save());

        rig.center.clearCalls();
        QVERIFY(rig.reconcile(*container, moment));
        const auto pending = rig.center.pendingRequests();
        QCOMPARE(pending.size(), 2);
        QCOMPARE(rig.center.calls().removedPending.size(), 1); // one withdrawal for all stale ones
        QCOMPARE(rig.center.calls().removedPending.front().size(), 6);
        QCOMPARE(rig.center.calls().added.size(), 1);
        const NotificationRequest& added = rig.center.calls().added.front();
        QCOMPARE(added.identifier, reminderRequestIdentifier(retitled->id()));
        QCOMPARE(added.content.body, longText.left(500) + QChar(0x2026));
        QVERIFY(rig.pendingDates().contains(reminderRequestIdentifier(kept->id())));
        Q_UNUSED(archived);
    }

    // The status travels as a plain int and is cast back to the enumeration in the test, which
    // also lets it be compared with int(authorizationStatus()).
    void withoutPermissionEveryReminderGoes_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("not determined") << int(NotificationAuthorizationStatus::notDetermined);
        QTest::newRow("denied") << int(NotificationAuthorizationStatus::denied);
    }

    void withoutPermissionEveryReminderGoes() {
        QFETCH(int, status);
        auto container = memoryContainer();
        auto& context = container->mainContext();
        Entry* todo =
            addTodo(context, addBoard(context, QStringLiteral("B")), QStringLiteral("T"), moment + 60);
        QVERIFY(context.save());

        SchedulerRig rig;
        QVERIFY(rig.reconcile(*container, moment));
        QCOMPARE(rig.center.pendingRequests().size(), 1);

        rig.center.setAuthorizationStatus(static_cast<NotificationAuthorizationStatus>(status));
        auto pending = rig.center.pendingRequests();
        pending << foreignRequest(QStringLiteral("calendar-event-1"))
                << foreignRequest(QStringLiteral("todo-reminder-not-a-uuid"));
        rig.center.setPendingRequests(pending);
        LogCapture logs;
        QVERIFY(rig.reconcile(*container, moment));
        QStringList left;
        for (const auto& request : rig.center.pendingRequests())
            left << request.identifier;
        QCOMPARE(left, (QStringList{QStringLiteral("calendar-event-1"),
                                    QStringLiteral("todo-reminder-not-a-uuid")}));
        QVERIFY(rig.center.calls().added.size() == 1); // only the first pass added
        // The scheduler was not told about the change directly; it has to pick up the new status
        // from the centre during the pass.
        QCOMPARE(int(rig.scheduler->authorizationStatus()), status);
        // Lacking permission is a normal state, so it must produce neither an error sentence nor a
        // failure in the log.
        QVERIFY(!rig.scheduler->schedulingErrorMessage());
        QVERIFY(!logs.contains(QStringLiteral("failed")));
        Q_UNUSED(todo);
    }

    // A state file edited by hand can hold requests in our namespace that differ from what we add; they are
    // replaced, and a lower-case twin of a good request is withdrawn under its own name.
    void malformedPendingRequestsAreReplaced() {
        auto container = memoryContainer();
        auto& context = container->mainContext();
        Board* board = addBoard(context, QStringLiteral("B"));
        Entry* first = addTodo(context, board, QStringLiteral("One"), moment + 60);
        Entry* second = addTodo(context, board, QStringLiteral("Two"), moment + 60);
        QVERIFY(context.save());

        SchedulerRig rig;
        QVERIFY(rig.reconcile(*container, moment));
        auto pending = rig.center.pendingRequests();
        for (NotificationRequest& request : pending) {
            // The identifier and the rest of the request stay correct, so the number in place of
            // the entry's text is the one difference the pass can find.
            if (request.identifier == reminderRequestIdentifier(first->id()))
                request.content.userInfo[QStringLiteral("entryID")] = 42; // not text
        }
        NotificationRequest twin = pending.back();
        twin.identifier = QStringLiteral("todo-reminder-") + uuidText(second->id()).toLower();
        twin.content.userInfo[QStringLiteral("entryID")] = uuidText(second->id()).toLower();
        pending.prepend(twin);
        NotificationRequest broken = foreignRequest(reminderRequestIdentifier(QUuid::createUuid()));
        broken.trigger->fireDate = std::numeric_limits<double>::infinity();
        pending.append(broken);
        rig.center.setPendingRequests(pending);

        rig.center.clearCalls();
        QVERIFY(rig.reconcile(*container, moment));
        QStringList expected{reminderRequestIdentifier(first->id()), reminderRequestIdentifier(second->id())};
        expected.sort();
        QCOMPARE(rig.pendingDates().keys(), expected);
        QCOMPARE(rig.center.calls().added.size(), 1); // only the one whose user info was broken
        // The replacement was added last, so it stands at the end of the pending list, now with
        // the entry ID as text again.
        QCOMPARE(
            rig.center.pendingRequests().last().content.userInfo.value(QStringLiteral("entryID")).toString(),
            uuidText(first->id()));
    }

    // Three additions are needed and the second is refused. The pass must stop there, keep the
    // request that was accepted, and show one sentence to the user while the error code goes to
    // the log. A later pass that succeeds fills the gap and clears the sentence.
    void aRefusedAdditionIsReportedUntilAPassSucceeds() {
        auto container = memoryContainer();
        auto& context = container->mainContext();
        Board* board = addBoard(context, QStringLiteral("B"));
        for (int i = 0; i < 3; ++i)
            addTodo(context, board, QStringLiteral("T%1").arg(i), now() + 3600 + i);
        QVERIFY(context.save());

        SchedulerRig rig;
        int adds = 0;
        // The counter is captured by reference and raised on each attempt, so the first addition
        // passes and the second returns the error.
        rig.center.setAddFailure([&](const NotificationRequest&) -> std::optional<Error> {
            return ++adds == 2 ? std::optional<Error>(Error(QStringLiteral("center"), 7, {})) : std::nullopt;
        });
        LogCapture logs;
        rig.scheduler->requestReconcile(container);
        QTRY_VERIFY(!rig.scheduler->isReconciling());
        QCOMPARE(rig.center.pendingRequests().size(), 1); // the third was never tried
        // The record of calls includes the refused attempt, which is why it shows two additions
        // while just one request is pending.
        QCOMPARE(rig.center.calls().added.size(), 2);
        QCOMPARE(rig.scheduler->schedulingErrorMessage(),
                 std::optional<QString>(QStringLiteral(
                     "Reminders could not be updated on this desktop. Try again by reopening Varnik.")));
        QVERIFY(logs.contains(QStringLiteral("Reminder reconciliation failed; code 7")));

        // An empty function takes the failure away, so the next pass can add the two requests that
        // are still missing.
        rig.center.setAddFailure({});
        rig.scheduler->requestReconcile(container);
        QTRY_VERIFY(!rig.scheduler->isReconciling());
        QCOMPARE(rig.center.pendingRequests().size(), 3);
        QVERIFY(!rig.scheduler->schedulingErrorMessage());
    }

    // Holding the centre's answer to the pending query stops a pass at a known point. Requests
    // made in that time must be folded into one further pass, and isReconciling has to stay true
    // across both.
    void requestsDuringAPassCauseExactlyOneMore() {
        auto container = memoryContainer();
        auto& context = container->mainContext();
        Entry* todo =
            addTodo(context, addBoard(context, QStringLiteral("B")), QStringLiteral("T"), now() + 3600);
        QVERIFY(context.save());

        SchedulerRig rig;
        rig.center.holdCompletions(FakeNotificationCenter::Operation::pending);
        QSignalSpy reconciling(rig.scheduler.get(), &ReminderScheduler::reconcilingChanged);
        rig.scheduler->requestReconcile(container);
        // The state changes within the call itself, before the event loop runs, so a caller can
        // rely on it at once.
        QVERIFY(rig.scheduler->isReconciling());
        // Waiting for the held query makes sure the first pass is really under way; otherwise the
        // requests below might not fall inside it.
        QTRY_COMPARE(rig.center.heldCount(FakeNotificationCenter::Operation::pending), 1);

        bool waited = false;
        // Registered while the first pass is held, this callback must wait for the follow-up pass
        // as well, not just for the one that was running.
        rig.scheduler->waitForReconciliation([&] { waited = true; });
        for (int i = 0; i < 10; ++i)
            rig.scheduler->requestReconcile(container);
        // A change saved during the pass is seen by the next one.
        todo->setContent(QStringLiteral("Renamed"));
        QVERIFY(context.save());

        QVERIFY(rig.center.releaseNext(FakeNotificationCenter::Operation::pending));
        // The first answer was released, so a query held now belongs to the second pass. That pass
        // is still open, which is why the callback must not have run yet.
        QTRY_COMPARE(rig.center.heldCount(FakeNotificationCenter::Operation::pending), 1);
        QVERIFY(!waited);
        QVERIFY(rig.center.releaseNext(FakeNotificationCenter::Operation::pending));
        QTRY_VERIFY(!rig.scheduler->isReconciling());
        QVERIFY(waited);
        // Eleven requests led to two passes: the first request started one, and the ten that came
        // during it shared the other.
        QCOMPARE(rig.center.calls().pending, 2);
        QCOMPARE(reconciling.count(), 2); // started once, ended once
        QCOMPARE(rig.center.pendingRequests().front().content.body, QStringLiteral("Renamed"));

        // After the worker ended, a request starts a new one.
        rig.center.holdCompletions(FakeNotificationCenter::Operation::pending, false);
        rig.scheduler->requestReconcile(container);
        QVERIFY(rig.scheduler->isReconciling());
        QTRY_VERIFY(!rig.scheduler->isReconciling());
        QCOMPARE(rig.center.calls().pending, 3);

        // Idle: waiting returns at once.
        bool immediate = false;
        rig.scheduler->waitForReconciliation([&] { immediate = true; });
        QVERIFY(immediate);
    }

    // Before start there is no store to work on, so reconcileStartedStore must do nothing: the
    // revision stays 0 and no pass begins. After start the same call counts as a request.
    void startedStoreAndIdentity() {
        auto container = memoryContainer();
        SchedulerRig rig;
        rig.scheduler->reconcileStartedStore();
        QCOMPARE(rig.scheduler->revision(), 0);
        QVERIFY(!rig.scheduler->isReconciling());
        QVERIFY(!rig.scheduler->isStarted(container.get()));

        // A category is already set beforehand, so the comparison after start shows that the list
        // is replaced by the reminder category and not extended.
        rig.center.setNotificationCategories({{QStringLiteral("OTHER"), {}}});
        rig.scheduler->start(container);
        QVERIFY(rig.scheduler->isStarted(container.get()));
        // Another container of the same kind does not count, because the match is by identity. The
        // temporary lives until the check is finished, so the two addresses cannot coincide.
        QVERIFY(!rig.scheduler->isStarted(memoryContainer().get()));
        QCOMPARE(rig.center.notificationCategories(),
                 QList<NotificationCategory>{NativeNotificationClient::reminderCategory()});
        // Starting requests the first pass itself and raises the revision to 1; the explicit call
        // further down makes it 2.
        QCOMPARE(rig.scheduler->revision(), 1);
        QTRY_VERIFY(!rig.scheduler->isReconciling());
        rig.scheduler->reconcileStartedStore();
        QCOMPARE(rig.scheduler->revision(), 2);
        QTRY_VERIFY(!rig.scheduler->isReconciling());
    }

    // The services find the real scheduler through the shared slot, by container identity.
    void sharedSchedulerGoesThroughTheServicesSlot() {
        auto rig = std::make_unique<SchedulerRig>();
        ReminderScheduling::setShared(rig->scheduler);
        auto container = memoryContainer();
        rig->scheduler->start(container);
        QCOMPARE(ReminderScheduler::shared(), rig->scheduler);
        // The caller has just a context in hand, and the lookup goes from it to its container and
        // compares that with the one the scheduler was started with.
        QCOMPARE(ReminderScheduling::sharedStartedWith(container->mainContext()), rig->scheduler.get());
        QTRY_VERIFY(!rig->scheduler->isReconciling());
        ReminderScheduling::setShared(std::make_shared<FakeReminderScheduler>());
        QVERIFY(!ReminderScheduler::shared()); // another kind in the slot
        // The slot is static and outlasts this test, so it is emptied at the end to keep the fake
        // scheduler from being found by later tests.
        ReminderScheduling::setShared(nullptr);
    }

    // Three rounds follow one another on the same rig: a request that fails, one that is granted,
    // and one that is not made because the answer is already known. The order matters, since each
    // round starts from the status the previous one left.
    void permissionRequest() {
        SchedulerRig rig(NotificationAuthorizationStatus::notDetermined);
        rig.center.setRequestAuthorizationFailure(Error(QStringLiteral("center"), 9, {}));
        LogCapture logs;
        QSignalSpy changed(rig.scheduler.get(), &ReminderScheduler::permissionErrorMessageChanged);
        bool done = false;
        // Passing true permits the scheduler to ask the user, which it does here because the
        // status is still undetermined.
        rig.scheduler->refreshAuthorization(true, [&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(rig.scheduler->permissionErrorMessage(),
                 std::optional<QString>(QStringLiteral(
                     "Notification permission could not be requested. Your reminder can still be saved.")));
        QVERIFY(logs.contains(QStringLiteral("Notification permission request failed; code 9")));
        QCOMPARE(rig.center.calls().authorizationStatus, 2); // read again after the request
        QCOMPARE(changed.count(), 1);

        // Asking again succeeds (the user grants it) and clears the sentence.
        rig.center.setRequestAuthorizationFailure(std::nullopt);
        done = false;
        rig.scheduler->refreshAuthorization(true, [&] { done = true; });
        QTRY_VERIFY(done);
        QVERIFY(!rig.scheduler->permissionErrorMessage());
        QCOMPARE(rig.scheduler->authorizationStatus(), NotificationAuthorizationStatus::authorized);
        QCOMPARE(rig.scheduler->statusLabel(), QStringLiteral("Allowed"));

        // Already decided: no request.
        const int requests = rig.center.calls().requestAuthorization;
        done = false;
        rig.scheduler->refreshAuthorization(true, [&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(rig.center.calls().requestAuthorization, requests);
    }

    // The labels are looked up by raw number, so values with no known meaning must still give a
    // text. Here 2, 3 and 4 share one label, and both 5 and -1 fall to the last one.
    void statusLabels_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << "Not Requested";
        QTest::newRow("1") << 1 << "Disabled";
        QTest::newRow("2") << 2 << "Allowed";
        QTest::newRow("3") << 3 << "Allowed";
        QTest::newRow("4") << 4 << "Allowed";
        QTest::newRow("5") << 5 << "Unavailable";
        QTest::newRow("-1") << -1 << "Unavailable";
    }

    void statusLabels() {
        QFETCH(int, status);
        QFETCH(QString, label);
        QCOMPARE(ReminderScheduler::statusLabel(status), label);
    }

    // An unreadable store must not be taken for an empty one. If it were, no reminder would seem
    // wanted and the pass would withdraw the request that the first pass added.
    void aFailedFetchLeavesTheCentreAlone() {
        auto container = memoryContainer();
        auto& context = container->mainContext();
        addTodo(context, addBoard(context, QStringLiteral("B")), QStringLiteral("T"), moment + 60);
        QVERIFY(context.save());
        SchedulerRig rig;
        QVERIFY(rig.reconcile(*container, moment));
        rig.center.clearCalls();
        // A store whose entry table is gone cannot be read.
        QVERIFY(container->database().prepare("DROP TABLE entry_attachment")->run());
        QVERIFY(container->database().prepare("ALTER TABLE entry RENAME TO entry_gone")->run());
        // The pass reports the failure through its result, and it does so before it withdraws
        // anything, as the two checks below confirm.
        QVERIFY(!rig.reconcile(*container, moment));
        QVERIFY(rig.center.calls().removedPending.isEmpty());
        QCOMPARE(rig.center.pendingRequests().size(), 1);
    }
};

VARNIK_TEST_MAIN(ReminderReconciliationTests)
#include "tst_reminder_reconciliation.moc"
