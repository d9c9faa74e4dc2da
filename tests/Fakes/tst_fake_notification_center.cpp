/*
 * Checks the fake notification centre itself, so that tests built on it can rely on its timing.
 * Each case makes its own centre, calls it, then compares what the callback got with the centre's
 * state: answers come on a later event-loop turn, held adds wait for their release, and set
 * failures reach the callback.
 */
#include "Fakes/FakeNotificationCenter.h"
#include "Platform/NotificationCenterError.h"
#include "Support/TestSupport.h"

using namespace varnik;

namespace {
NotificationRequest request(const QString& identifier) {
    NotificationRequest r;
    r.identifier = identifier;
    r.trigger = NotificationTrigger::calendar(1000.0);
    return r;
}
} // namespace

class FakeNotificationCenterTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersArriveLater() {
        FakeNotificationCenter center;
        bool answered = false;
        center.add(request(QStringLiteral("a")), [&](Status status) { answered = status.ok(); });
        // Checked before the event loop has had a turn: an answer given inside add() would fail
        // here.
        QVERIFY(!answered);
        QTRY_VERIFY(answered);
        QCOMPARE(center.pendingRequests().size(), 1);
    }

    void heldAddsTakeEffectWhenReleased() {
        FakeNotificationCenter center;
        center.holdCompletions(FakeNotificationCenter::Operation::add);
        QStringList finished;
        for (const QString& id : {QStringLiteral("a"), QStringLiteral("b")})
            center.add(request(id), [&finished, id](Status) { finished << id; });
        // Gives the loop time to deliver whatever is not held, so the empty pending list below
        // shows the hold and not just a slow turn.
        QTest::qWait(20);
        QCOMPARE(center.heldCount(FakeNotificationCenter::Operation::add), 2);
        QVERIFY(center.pendingRequests().isEmpty());
        QVERIFY(center.releaseNext(FakeNotificationCenter::Operation::add));
        QCOMPARE(finished, QStringList{QStringLiteral("a")});
        QCOMPARE(center.pendingRequests().size(), 1);
        center.releaseAll(FakeNotificationCenter::Operation::add);
        QCOMPARE(finished, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(!center.releaseNext(FakeNotificationCenter::Operation::add));
        // Two calls, two records: holding and releasing must not record an add twice.
        QCOMPARE(center.calls().added.size(), 2);
    }

    void injectedFailures() {
        FakeNotificationCenter center;
        center.setAddFailure([](const NotificationRequest& r) -> std::optional<Error> {
            if (r.identifier == QLatin1String("bad"))
                return Error(NotificationCenterError::stateNotSaved);
            return std::nullopt;
        });
        // Empty until the callbacks run, so the wait below can tell no answer yet from a failed
        // one.
        std::optional<Status> bad, good;
        center.add(request(QStringLiteral("bad")), [&](Status s) { bad = s; });
        center.add(request(QStringLiteral("good")), [&](Status s) { good = s; });
        QTRY_VERIFY(bad && good);
        QVERIFY(bad->error().is(NotificationCenterError::stateNotSaved));
        QVERIFY(good->ok());
        QCOMPARE(center.pendingRequests().size(), 1);

        center.setRequestAuthorizationFailure(Error(QStringLiteral("test"), 7, QString()));
        std::optional<Result<bool>> answer;
        center.requestAuthorization(NotificationAuthorizationOption::alert,
                                    [&](Result<bool> r) { answer = r; });
        QTRY_VERIFY(answer);
        QCOMPARE(answer->error().code(), 7);
        // An error is not a denial: the status stays undecided, so the next request still puts the
        // question to the user.
        QCOMPARE(center.authorizationStatus(), NotificationAuthorizationStatus::notDetermined);

        center.setRequestAuthorizationFailure(std::nullopt);
        center.setUserGrantsAuthorization(false);
        // Without this the wait below would pass at once on the earlier error.
        answer.reset();
        center.requestAuthorization(NotificationAuthorizationOption::alert,
                                    [&](Result<bool> r) { answer = r; });
        QTRY_VERIFY(answer);
        // A refusal is a successful result holding false, unlike the error above.
        QVERIFY(answer->ok() && !answer->value());
        QCOMPARE(center.authorizationStatus(), NotificationAuthorizationStatus::denied);
    }
};

VARNIK_TEST_MAIN(FakeNotificationCenterTests)
#include "tst_fake_notification_center.moc"
