// The reminder notification format: what is handed to the centre, what is read back, what is withdrawn.

#include "ReminderFixtures.h"
#include "Support/TestSupport.h"

#include <limits>

using namespace varnik;
using namespace varnik::test;

namespace {

const QUuid entryID = QUuid(QStringLiteral("{5a0c3e1f-9b7d-4c2a-8e11-0f3b6d2a9c44}"));
// The same UUID as entryID in capitals, the form that requestFormat expects in identifiers and
// user info.
const QString upper = QStringLiteral("5A0C3E1F-9B7D-4C2A-8E11-0F3B6D2A9C44");

// The well-formed request from which the tests derive their damaged variants.
NotificationRequest canonical() {
    return NativeNotificationClient::notificationRequest({entryID, 760000000.0, QStringLiteral("Pay rent")});
}

} // namespace

class NotificationClientTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestFormat() {
        const NotificationRequest request =
            NativeNotificationClient::notificationRequest({entryID, 760000000.0, QStringLiteral("Pay rent")});
        QCOMPARE(request.identifier, QStringLiteral("todo-reminder-") + upper);
        // The prefix has 14 characters and the UUID text without braces 36, which makes 50.
        QCOMPARE(request.identifier.size(), 50);
        QCOMPARE(request.content.title, QStringLiteral("Todo Reminder"));
        QCOMPARE(request.content.body, QStringLiteral("Pay rent"));
        QVERIFY(request.content.playsDefaultSound);
        QCOMPARE(request.content.categoryIdentifier, QStringLiteral("TODO_REMINDER"));
        QCOMPARE(request.content.userInfo, (QVariantMap{{QStringLiteral("entryID"), upper}}));
        QVERIFY(request.trigger);
        QCOMPARE(request.trigger->fireDate, 760000000.0);
        QVERIFY(!request.trigger->repeats);

        // Reading the request back must restore the reminder it was made from, so writer and
        // reader cannot drift apart unnoticed.
        const auto back = NativeNotificationClient::reminderRequest(request);
        QVERIFY(back);
        QCOMPARE(*back, (ReminderRequest{entryID, 760000000.0, QStringLiteral("Pay rent")}));
    }

    // In these rows the identifier alone decides whether a request is reported; trigger, category
    // and user info decide whether its date is kept. Most rows start again from canonical() so
    // that a result can be traced to one change.
    void readBack_data() {
        QTest::addColumn<NotificationRequest>("request");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("keepsDate");

        QTest::newRow("as added") << canonical() << true << true;
        NotificationRequest r = canonical();
        r.identifier = QStringLiteral("todo-reminder-") + upper.toLower();
        QTest::newRow("lower-case identifier, upper-case user info") << r << true << true;
        // r still has the lower-case identifier here. The row before kept its date with it, so the
        // lost date comes from the user info, which has to match in capitals.
        r.content.userInfo[QStringLiteral("entryID")] = upper.toLower();
        QTest::newRow("lower-case user info") << r << true << false;
        r = canonical();
        r.trigger->repeats = true;
        QTest::newRow("repeating") << r << true << false;
        r = canonical();
        r.trigger.reset();
        QTest::newRow("no trigger") << r << true << false;
        r = canonical();
        // NaN compares unequal even to itself, so it cannot serve as a fire date and distantPast
        // is expected instead.
        r.trigger->fireDate = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("unusable date") << r << true << false;
        r = canonical();
        r.content.categoryIdentifier = QStringLiteral("OTHER");
        QTest::newRow("other category") << r << true << false;
        r = canonical();
        r.content.userInfo.clear();
        QTest::newRow("no entryID") << r << true << false;
        r = canonical();
        // A list wrapping the right text is not text: the type of the value counts too.
        r.content.userInfo[QStringLiteral("entryID")] = QVariantList{upper};
        QTest::newRow("entryID not text") << r << true << false;
        r = canonical();
        r.identifier = QStringLiteral("todo-reminder-not-a-uuid");
        QTest::newRow("not a UUID") << r << false << false;
        // QUuid would parse the braced form, so the reader must be stricter about the text than
        // QUuid is. r needs no reset here, as only its identifier is replaced.
        r.identifier = QStringLiteral("todo-reminder-{") + upper + QStringLiteral("}");
        QTest::newRow("braced UUID") << r << false << false;
        r.identifier = upper;
        QTest::newRow("no prefix") << r << false << false;
    }

    void readBack() {
        QFETCH(NotificationRequest, request);
        QFETCH(bool, reported);
        QFETCH(bool, keepsDate);
        const auto back = NativeNotificationClient::reminderRequest(request);
        QCOMPARE(back.has_value(), reported);
        // back is empty in the unreported rows and must not be dereferenced.
        if (!reported)
            return;
        QCOMPARE(back->entryID, entryID);
        // A request whose date is rejected stays visible: the repeating row, for example, carries
        // a fire date of 760000000.0 and still reads back as distantPast.
        QCOMPARE(back->date, keepsDate ? 760000000.0 : distantPast);
        // The identifier comes back letter for letter, lower case included, and is not rebuilt
        // from the UUID.
        QCOMPARE(back->pendingIdentifier, request.identifier);
    }

    void pendingSkipsForeignRequests() {
        FakeNotificationCenter center;
        NotificationRequest foreign = canonical();
        // All but the identifier matches a reminder, category and user info included, so the
        // identifier is what rules the request out.
        foreign.identifier = QStringLiteral("calendar-1");
        center.setPendingRequests({foreign, canonical()});
        NativeNotificationClient client(&center);
        std::optional<QList<ReminderRequest>> pending;
        client.pending([&](QList<ReminderRequest> requests) { pending = std::move(requests); });
        QVERIFY(!pending); // answered later, never inside the call
        QTRY_VERIFY(pending);
        QCOMPARE(pending->size(), 1);
        QCOMPARE(pending->front().entryID, entryID);
    }

    void cancelKeepsOnlyReminderIdentifiers() {
        FakeNotificationCenter center;
        NativeNotificationClient client(&center);
        // Neither an empty list nor one that filters down to nothing may reach the centre. The
        // bare prefix and the prefix with a non-UUID tail count as foreign.
        client.cancel({});
        client.cancel(
            {QStringLiteral("todo-reminder-"), QStringLiteral("todo-reminder-xyz"), QStringLiteral("other")});
        QVERIFY(center.calls().removedPending.isEmpty());
        QVERIFY(center.calls().removedDelivered.isEmpty());

        const QString ours = QStringLiteral("todo-reminder-") + upper;
        client.cancel({QStringLiteral("other"), ours});
        // One call gives one removal of each kind, with the foreign identifier dropped. Pending
        // and delivered are both withdrawn, as the reminder may have fired already.
        QCOMPARE(center.calls().removedPending, QList<QStringList>{{ours}});
        QCOMPARE(center.calls().removedDelivered, QList<QStringList>{{ours}});
    }

    void registerCategoryReplacesEveryOther() {
        FakeNotificationCenter center;
        // Two categories are in place beforehand, so the check on the full list shows that they
        // are replaced and not added to.
        center.setNotificationCategories({{QStringLiteral("A"), {}}, {QStringLiteral("B"), {}}});
        NativeNotificationClient client(&center);
        client.registerCategory();
        const QList<NotificationCategory> expected{
            {QStringLiteral("TODO_REMINDER"),
             {{QStringLiteral("TODO_REMINDER_COMPLETE"), QStringLiteral("Mark Complete")}}}};
        QCOMPARE(center.notificationCategories(), expected);
    }

    void aVanishedCentreAnswersEmpty() {
        auto center = std::make_unique<FakeNotificationCenter>();
        NativeNotificationClient client(center.get());
        // The client was given a plain pointer to a centre that is now destroyed. Its calls must
        // still answer: an empty list for pending, a failed status for add, and no crash for
        // cancel.
        center.reset();
        std::optional<QList<ReminderRequest>> pending;
        std::optional<Status> added;
        client.pending([&](QList<ReminderRequest> requests) { pending = std::move(requests); });
        client.add({entryID, 1, {}}, [&](Status status) { added = std::move(status); });
        client.cancel({QStringLiteral("todo-reminder-") + upper});
        QTRY_VERIFY(pending && added);
        QVERIFY(pending->isEmpty());
        QVERIFY(!*added);
    }
};

VARNIK_TEST_MAIN(NotificationClientTests)
#include "tst_notification_client.moc"
