// What the application does with the user's answers to reminders.

#include "ReminderFixtures.h"
#include "Services/Reminders/TodoNotificationDelegate.h"
#include "Support/TestSupport.h"

using namespace varnik;
using namespace varnik::test;

namespace {

// Builds a delivered reminder whose request identifier comes from id and whose user info comes
// from entryID, so the two can disagree. An invalid QVariant clears the user info, which is a
// different case from an entryID of the wrong type.
DeliveredNotification reminderFor(const QUuid& id, const QVariant& entryID) {
    NotificationRequest request =
        NativeNotificationClient::notificationRequest({id, 760000000.0, QStringLiteral("T")});
    if (entryID.isValid())
        request.content.userInfo[QStringLiteral("entryID")] = entryID;
    else
        request.content.userInfo.clear();
    return {request, 760000000.0};
}

} // namespace

// Responses go from the fake centre to the delegate. The tests read the results from the opened
// list, the store, the recorded withdrawals and the counters.
class NotificationResponseTests : public QObject {
    Q_OBJECT

    struct Rig {
        SharedStoreFile store;
        SchedulerRig scheduler;
        std::vector<std::optional<QUuid>> opened;
        int storeOpenings = 0;
        // Declared after scheduler because its initialiser reads scheduler.scheduler, which has to
        // exist by then.
        TodoNotificationDelegate handler{[this](std::optional<QUuid> id) { opened.push_back(id); },
                                         scheduler.scheduler};
        Entry* todo = nullptr;

        Rig() {
            auto& seed = store.seed->mainContext();
            // The reminder lies an hour ahead, so a pass schedules it as pending and it does not
            // come due during the test.
            todo = addTodo(seed, addBoard(seed, QStringLiteral("B")), QStringLiteral("T"), now() + 3600);
            if (!seed.save())
                qFatal("seed");
            // Counting wraps the real factory, so a test can show that a response left the store
            // unopened.
            handler.setContainerFactory([this, factory = store.factory()] {
                ++storeOpenings;
                return factory();
            });
            scheduler.center.setDelegate(&handler);
        }
        // A destructor body runs before the members go, so the centre drops its delegate pointer
        // while handler still exists. Without this the centre, which outlives handler, would keep
        // a dangling pointer.
        ~Rig() { scheduler.center.setDelegate(nullptr); }

        void respond(const QString& action, const DeliveredNotification& notification) {
            bool handled = false;
            // The completion callback has to run before respond returns, since handled is checked
            // with no event loop in between.
            scheduler.center.respond(action, notification, [&] { handled = true; });
            QVERIFY(handled);
        }
    };

private Q_SLOTS:
    void remindersArePresentedAsBannersWithSound() {
        Rig rig;
        // deliver names the reminder by its request identifier, so the pass runs first to make it
        // pending.
        QVERIFY(rig.scheduler.reconcile(*rig.store.seed, std::nullopt));
        QVERIFY(rig.scheduler.center.deliver(reminderRequestIdentifier(rig.todo->id()), now()));
        const auto expected = NotificationPresentationOptions(NotificationPresentationOption::banner) |
                              NotificationPresentationOption::list | NotificationPresentationOption::sound;
        QCOMPARE(rig.scheduler.center.lastPresentationOptions(), std::optional(expected));
    }

    void clickingOpensTheEntry_data() {
        QTest::addColumn<QVariant>("entryID");
        QTest::addColumn<bool>("named");
        const QString text = QStringLiteral("5A0C3E1F-9B7D-4C2A-8E11-0F3B6D2A9C44");
        QTest::newRow("valid") << QVariant(text) << true;
        QTest::newRow("lower case") << QVariant(text.toLower()) << true;
        // An invalid QVariant makes reminderFor clear the user info.
        QTest::newRow("missing") << QVariant() << false;
        QTest::newRow("not a UUID") << QVariant(QStringLiteral("abc")) << false;
        QTest::newRow("not text") << QVariant(17) << false;
    }

    void clickingOpensTheEntry() {
        QFETCH(QVariant, entryID);
        QFETCH(bool, named);
        Rig rig;
        const QUuid id(QStringLiteral("{5a0c3e1f-9b7d-4c2a-8e11-0f3b6d2a9c44}"));
        rig.respond(notificationDefaultActionIdentifier, reminderFor(id, entryID));
        QCOMPARE(rig.opened.size(), std::size_t(1));
        // A click counts even without a usable entryID: the handler is called once, with nullopt.
        // Lower-case text is accepted here, unlike in the client's read-back, where it costs the
        // date.
        QCOMPARE(rig.opened.front(), named ? std::optional<QUuid>(id) : std::nullopt);
        // Opening an entry passes its id on without looking it up in the store.
        QCOMPARE(rig.storeOpenings, 0);
    }

    void otherResponsesChangeNothing() {
        Rig rig;
        PostCounter posts;
        // A valid entryID under another category: the category alone must be enough for both
        // actions to be ignored.
        DeliveredNotification other = reminderFor(rig.todo->id(), uuidText(rig.todo->id()));
        other.request.content.categoryIdentifier = QStringLiteral("OTHER");
        rig.respond(notificationDefaultActionIdentifier, other);
        rig.respond(QStringLiteral("TODO_REMINDER_COMPLETE"), other);
        const DeliveredNotification ours = reminderFor(rig.todo->id(), uuidText(rig.todo->id()));
        rig.respond(QStringLiteral("SNOOZE"), ours);
        // The request identifier still holds the right UUID in these two, yet completion relies on
        // the user info and does nothing without a valid id there.
        rig.respond(QStringLiteral("TODO_REMINDER_COMPLETE"), reminderFor(rig.todo->id(), QVariant()));
        rig.respond(QStringLiteral("TODO_REMINDER_COMPLETE"),
                    reminderFor(rig.todo->id(), QStringLiteral("x")));
        QVERIFY(rig.opened.empty());
        QCOMPARE(rig.storeOpenings, 0);
        QCOMPARE(posts.count(), 0);
        QVERIFY(rig.scheduler.center.calls().removedPending.isEmpty());
    }

    void markCompleteCompletesWithdrawsAndAnnounces() {
        Rig rig;
        QVERIFY(rig.scheduler.reconcile(*rig.store.seed, std::nullopt));
        const QString identifier = reminderRequestIdentifier(rig.todo->id());
        QVERIFY(rig.scheduler.center.deliver(identifier, now()));
        QCOMPARE(rig.scheduler.center.deliveredNotifications().size(), 1);

        ReloadCounter reloads;
        PostCounter posts;
        // A copy, because the first response removes the notification from the centre and the
        // second one needs it again.
        const DeliveredNotification delivered = rig.scheduler.center.deliveredNotifications().front();
        rig.respond(QStringLiteral("TODO_REMINDER_COMPLETE"), delivered);
        QVERIFY(rig.store.saved(rig.todo->id()).completed);
        QCOMPARE(rig.store.lastAuthor(), QString()); // no author: counted as a change made elsewhere
        QVERIFY(rig.scheduler.center.deliveredNotifications().isEmpty());
        QCOMPARE(reloads.count(), 1); // by the completion
        QCOMPARE(posts.count(), 1);

        // Twice: nothing more is completed; withdrawn again, reloaded by the handler, announced again.
        const qint64 token = rig.store.historyToken();
        // Clears the record so that the checks below see the withdrawals of the second response
        // alone.
        rig.scheduler.center.clearCalls();
        rig.respond(QStringLiteral("TODO_REMINDER_COMPLETE"), delivered);
        // An unchanged token shows that the second response saved nothing to the store.
        QCOMPARE(rig.store.historyToken(), token);
        // Checked first because back() on an empty list is undefined.
        QVERIFY(!rig.scheduler.center.calls().removedPending.isEmpty());
        QCOMPARE(rig.scheduler.center.calls().removedPending.back(), QStringList{identifier});
        QCOMPARE(reloads.count(), 2);
        QCOMPARE(posts.count(), 2);
        // Waits for a pass that may still be running before Rig is torn down.
        QTRY_VERIFY(!rig.scheduler.scheduler->isReconciling());
    }

    void markCompleteForADeletedEntry() {
        Rig rig;
        const QUuid id = rig.todo->id();
        rig.store.seed->mainContext().remove(rig.todo);
        QVERIFY(rig.store.seed->mainContext().save());
        ReloadCounter reloads;
        PostCounter posts;
        rig.respond(QStringLiteral("TODO_REMINDER_COMPLETE"), reminderFor(id, uuidText(id)));
        // With the entry gone there is nothing to complete, but its notification is still
        // withdrawn, the widgets reload and the change is announced.
        QCOMPARE(rig.scheduler.center.calls().removedPending,
                 QList<QStringList>{{reminderRequestIdentifier(id)}});
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(posts.count(), 1);
    }

    void markCompleteWhenTheStoreCannotBeOpened() {
        Rig rig;
        // Replaces the counting factory from Rig with one that fails, so the handler gets an Error
        // instead of a container.
        rig.handler.setContainerFactory([]() -> Result<std::shared_ptr<ModelContainer>> {
            return Error(SharedStoreError::cloudMigrationRequired);
        });
        LogCapture logs;
        PostCounter posts;
        ReloadCounter reloads;
        rig.respond(QStringLiteral("TODO_REMINDER_COMPLETE"),
                    reminderFor(rig.todo->id(), uuidText(rig.todo->id())));
        QCOMPARE(logs.count(QStringLiteral("Notification completion failed; code")), 1);
        QCOMPARE(logs.lines().front().type, QtWarningMsg);
        QVERIFY(rig.scheduler.center.calls().removedPending.isEmpty());
        QCOMPARE(posts.count(), 0);
        QCOMPARE(reloads.count(), 0);
        // saved opens the file itself, so the failing factory does not affect this check.
        QVERIFY(!rig.store.saved(rig.todo->id()).completed);
    }
};

VARNIK_TEST_MAIN(NotificationResponseTests)
#include "tst_notification_response.moc"
