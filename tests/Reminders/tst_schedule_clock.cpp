// The schedule clock: the next transition across midnights, time zones and daylight-saving changes (in
// fixed zones, never the machine's), what makes it look again, and its timer.

#include "Persistence/Database.h"
#include "ReminderFixtures.h"
#include "Services/Reminders/ScheduleClock.h"
#include "Services/SharedStore/SharedStoreChangeNotifier.h"
#include "Support/TestSupport.h"

#include <QSignalSpy>

using namespace varnik;
using namespace varnik::test;

namespace {

// Qt reads an ISO string without an offset as local time, so the strings given here need a Z or an
// offset to mean the same instant on every machine. For example, 15:00:00+02:00 is 13:00Z. A
// string that cannot be parsed aborts the run, because a wrong timestamp would only show up later
// as a puzzling comparison.
Timestamp at(const QString& iso) {
    const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    if (!dt.isValid())
        qFatal("bad date in test: %s", qPrintable(iso));
    return timestampFromDateTime(dt);
}

// A hand-set clock for the tests; each reading can advance it so that every refresh sees a new instant.
Timestamp fakeNow = 0;
// Seconds added after each reading; 0 keeps the clock still.
double fakeStep = 0;
// The reading is returned before the step is added, so the first call gives exactly the start
// time. The state is kept at file scope because the clock is installed as a plain function
// pointer, which cannot capture anything.
Timestamp fakeClock() {
    const Timestamp t = fakeNow;
    fakeNow += fakeStep;
    return t;
}

// Puts the fake clock in place for one scope and restores the real one on every way out, including
// the early return of a failed check. The tests declare it before the ScheduleClock, so it is
// destroyed after it and the clock object does not outlive the fake time.
struct FakeClockScope {
    explicit FakeClockScope(Timestamp start, double step = 0) {
        fakeNow = start;
        fakeStep = step;
        setClockForTesting(&fakeClock);
    }
    ~FakeClockScope() { setClockForTesting(nullptr); }
};

const QTimeZone berlin("Europe/Berlin");

} // namespace

// The two calculations, nextMidnight and nextTransition, are static and take the instant and the
// zone as arguments. The other tests run a ScheduleClock object, which gets its zone from a
// callable; apart from the timer test, they also replace the time.
class ScheduleClockTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nextMidnight_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("midnight");

        QTest::newRow("UTC afternoon") << QByteArray("UTC") << "2025-06-10T15:00:00Z"
                                       << "2025-06-11T00:00:00Z";
        QTest::newRow("one second before") << QByteArray("UTC") << "2025-06-10T23:59:59Z"
                                           << "2025-06-11T00:00:00Z";
        // The result has to be strictly later than now. Returning the present midnight would arm a
        // target that has already been reached.
        QTest::newRow("exactly midnight") << QByteArray("UTC") << "2025-06-11T00:00:00Z"
                                          << "2025-06-12T00:00:00Z";
        QTest::newRow("half-hour zone") << QByteArray("Asia/Kolkata") << "2025-06-10T15:00:00+05:30"
                                        << "2025-06-10T18:30:00Z";
        // At UTC+14, 09:00Z is 23:00 on the same date, so the local midnight is one hour away
        // although the UTC day has 15 hours left.
        QTest::newRow("day ahead of UTC") << QByteArray("Pacific/Kiritimati") << "2025-06-10T09:00:00Z"
                                          << "2025-06-10T10:00:00Z";
        QTest::newRow("before spring forward") << QByteArray("Europe/Berlin") << "2025-03-29T15:00:00+01:00"
                                               << "2025-03-29T23:00:00Z";
        // Berlin goes from +01:00 to +02:00 during this day, which lasts from 23:00Z to 22:00Z.
        // Adding 24 hours to its start would give 23:00Z, one hour too late.
        QTest::newRow("23-hour day") << QByteArray("Europe/Berlin") << "2025-03-30T00:30:00+01:00"
                                     << "2025-03-30T22:00:00Z";
        // This row's instant is 23:30Z on the 25th and the next row's is 00:30Z on the 26th. Both
        // lie in the Berlin day that runs from 22:00Z to 23:00Z, 25 hours later, so they share one
        // answer.
        QTest::newRow("25-hour day, first 01:30")
            << QByteArray("Europe/Berlin") << "2025-10-26T01:30:00+02:00"
            << "2025-10-26T23:00:00Z";
        QTest::newRow("25-hour day, second 01:30")
            << QByteArray("Europe/Berlin") << "2025-10-26T01:30:00+01:00"
            << "2025-10-26T23:00:00Z";
        // The clocks jump from 00:00 to 01:00 on 4 November, so that date has no midnight. Its
        // first moment is 01:00 at -02:00, which is 03:00Z.
        QTest::newRow("day starting at 01:00")
            << QByteArray("America/Sao_Paulo") << "2018-11-03T12:00:00-03:00"
            << "2018-11-04T03:00:00Z";
        // Samoa left out 30 December 2011 when it moved across the date line. The day after the
        // 29th is therefore the 31st, which begins at +14:00, or 10:00Z on the 30th.
        QTest::newRow("skipped day") << QByteArray("Pacific/Apia") << "2011-12-29T12:00:00-10:00"
                                     << "2011-12-30T10:00:00Z";
        QTest::newRow("invalid zone reads as UTC") << QByteArray("Not/AZone") << "2025-06-10T15:00:00Z"
                                                   << "2025-06-11T00:00:00Z";
    }

    void nextMidnight() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(QString, midnight);
        QCOMPARE(ScheduleClock::nextMidnight(at(now), QTimeZone(zone)), at(midnight));
    }

    void nextTransition_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("onBoard");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QString>("due");      // empty: none
        QTest::addColumn<QString>("reminder"); // empty: none
        QTest::addColumn<QString>("expected");

        // now: 15:00 in Berlin on 10 June 2025; the next midnight is 22:00Z.
        const QString midnight = QStringLiteral("2025-06-10T22:00:00Z");
        QTest::newRow("nothing") << "todo" << false << true << false << ""
                                 << "" << midnight;
        QTest::newRow("due at 15:30") << "todo" << false << true << false << "2025-06-10T15:30:00+02:00"
                                      << ""
                                      << "2025-06-10T13:30:00Z";
        // Both dates lie beyond tonight, so midnight comes first and is the answer.
        QTest::newRow("reminder tomorrow, due next week")
            << "todo" << false << true << false << "2025-06-17T12:00:00+02:00"
            << "2025-06-11T09:00:00+02:00" << midnight;
        QTest::newRow("reminder before due")
            << "todo" << false << true << false << "2025-06-10T20:00:00+02:00"
            << "2025-06-10T16:00:00+02:00"
            << "2025-06-10T14:00:00Z";
        QTest::newRow("completed") << "todo" << true << true << false << "2025-06-10T15:30:00+02:00"
                                   << "" << midnight;
        QTest::newRow("text entry") << "text" << false << true << false << "2025-06-10T15:30:00+02:00"
                                    << "2025-06-10T15:10:00+02:00" << midnight;
        QTest::newRow("no board") << "todo" << false << false << false << "2025-06-10T15:30:00+02:00"
                                  << "" << midnight;
        QTest::newRow("archived board counts")
            << "todo" << false << true << true << "2025-06-10T15:30:00+02:00"
            << ""
            << "2025-06-10T13:30:00Z";
        // A date equal to now is no longer ahead, so it is passed over in the same way as one in
        // the past.
        QTest::newRow("due equal to now") << "todo" << false << true << false << "2025-06-10T15:00:00+02:00"
                                          << "" << midnight;
        QTest::newRow("due in the past") << "todo" << false << true << false << "2025-06-10T09:00:00+02:00"
                                         << "" << midnight;
    }

    void nextTransition() {
        QFETCH(QString, type);
        QFETCH(bool, completed);
        QFETCH(bool, onBoard);
        QFETCH(bool, archived);
        QFETCH(QString, due);
        QFETCH(QString, reminder);
        QFETCH(QString, expected);

        auto container = memoryContainer();
        auto& context = container->mainContext();
        Board* board = addBoard(context, QStringLiteral("B"), archived);
        const auto optionalAt = [](const QString& iso) {
            return iso.isEmpty() ? std::nullopt : std::optional<Timestamp>(at(iso));
        };
        addTodo(context, onBoard ? board : nullptr, QStringLiteral("T"), optionalAt(reminder),
                optionalAt(due), type, completed);
        // A todo with only a due day never sets a target.
        Entry* dayOnly = addTodo(context, board, QStringLiteral("Day"));
        dayOnly->setDueDay(20250610);
        QVERIFY(context.save());

        // A new context reads what was saved, not the objects that the main context still holds.
        auto fresh = container->makeContext();
        auto next =
            ScheduleClock::nextTransition(*fresh, at(QStringLiteral("2025-06-10T15:00:00+02:00")), berlin);
        QVERIFY(next);
        QCOMPARE(*next, at(expected));
    }

    void refreshFollowsTheTimeZone() {
        FakeClockScope clock(at(QStringLiteral("2025-06-10T15:00:00Z")));
        QTimeZone zone("UTC");
        // The zone is captured by reference, so assigning to the variable below changes what the
        // clock is told the next time it asks.
        ScheduleClock scheduleClock([&] { return zone; });
        scheduleClock.start(memoryContainer());
        QCOMPARE(scheduleClock.now(), at(QStringLiteral("2025-06-10T15:00:00Z")));
        QCOMPARE(*scheduleClock.armedTarget(), at(QStringLiteral("2025-06-11T00:00:00Z")));

        // The same zone again changes nothing.
        scheduleClock.timeZoneMayHaveChanged();
        zone = QTimeZone("Asia/Kolkata");
        scheduleClock.timeZoneMayHaveChanged();
        // 15:00Z is 20:30 in Kolkata, so the new target is 18:30Z on the same day, earlier than
        // the UTC midnight armed before. The check waits because the new target may be armed only
        // after the call has returned.
        QTRY_COMPARE(*scheduleClock.armedTarget(), at(QStringLiteral("2025-06-11T00:00:00+05:30")));

        // The clock set back by a day: the next look gives the earlier day's midnight.
        fakeNow = at(QStringLiteral("2025-06-09T15:00:00Z"));
        QSignalSpy nowChanged(&scheduleClock, &ScheduleClock::nowChanged);
        scheduleClock.refresh();
        QCOMPARE(nowChanged.count(), 1);
        QCOMPARE(scheduleClock.now(), at(QStringLiteral("2025-06-09T15:00:00Z")));
        QCOMPARE(*scheduleClock.armedTarget(), at(QStringLiteral("2025-06-10T00:00:00+05:30")));
    }

    void noContainerMeansMidnightOnly() {
        FakeClockScope clock(at(QStringLiteral("2025-06-10T15:00:00Z")));
        ScheduleClock scheduleClock([] { return QTimeZone("UTC"); });
        // Nothing is armed by construction alone; the first refresh sets the target, and without a
        // store it can only be the next midnight.
        QVERIFY(!scheduleClock.armedTarget());
        scheduleClock.refresh();
        QCOMPARE(*scheduleClock.armedTarget(), at(QStringLiteral("2025-06-11T00:00:00Z")));
    }

    void savesAnnouncementsAndActivationRefreshOnceEach() {
        // The step of one second keeps two refreshes from reading the same instant, so the number
        // of nowChanged signals can stand for the number of refreshes.
        FakeClockScope clock(at(QStringLiteral("2025-06-10T15:00:00Z")), 1.0);
        auto container = memoryContainer();
        ScheduleClock scheduleClock([] { return QTimeZone("UTC"); });
        scheduleClock.start(container);
        scheduleClock.start(container); // observers are not doubled
        // The spy is created after both starts, so the refreshes they cause are not counted.
        QSignalSpy nowChanged(&scheduleClock, &ScheduleClock::nowChanged);
        ReloadCounter reloads;

        auto& context = container->mainContext();
        Entry* todo = addTodo(context, addBoard(context, QStringLiteral("B")), QStringLiteral("T"),
                              std::nullopt, at(QStringLiteral("2025-06-10T18:00:00Z")));
        QVERIFY(context.save());
        QTRY_COMPARE(nowChanged.count(), 1);
        QCOMPARE(*scheduleClock.armedTarget(), at(QStringLiteral("2025-06-10T18:00:00Z")));

        SharedStoreChangeNotifier::post(QDBusConnection(QString()));
        QTRY_COMPARE(nowChanged.count(), 2);
        // Gives a surplus refresh time to arrive; without the pause, a second one for the same
        // announcement could go unnoticed.
        QTest::qWait(20);
        QCOMPARE(nowChanged.count(), 2);
        QCOMPARE(reloads.count(), 0); // only the clock's own timer reloads the widget

        scheduleClock.applicationBecameActive();
        QTRY_COMPARE(nowChanged.count(), 3);
        Q_UNUSED(todo);
    }

    void aFailedFetchFallsBackToMidnight() {
        FakeClockScope clock(at(QStringLiteral("2025-06-10T15:00:00Z")));
        auto container = memoryContainer();
        auto& context = container->mainContext();
        addTodo(context, addBoard(context, QStringLiteral("B")), QStringLiteral("T"), std::nullopt,
                at(QStringLiteral("2025-06-10T16:00:00Z")));
        QVERIFY(context.save());
        QVERIFY(container->database().prepare("ALTER TABLE entry RENAME TO entry_gone")->run());

        LogCapture logs;
        ScheduleClock scheduleClock([] { return QTimeZone("UTC"); });
        scheduleClock.start(container);
        QVERIFY(logs.contains(QStringLiteral("Could not read due transitions")));
        QCOMPARE(*scheduleClock.armedTarget(), at(QStringLiteral("2025-06-11T00:00:00Z")));
    }

    // On the real clock: a todo due in a moment fires the timer, which moves `now` past it, arms the next
    // transition and reloads the widget once.
    void theTimerFiresAtTheTransition() {
        auto container = memoryContainer();
        auto& context = container->mainContext();
        const Timestamp due = now() + 0.3;
        addTodo(context, addBoard(context, QStringLiteral("B")), QStringLiteral("T"), std::nullopt, due);
        QVERIFY(context.save());

        ScheduleClock scheduleClock([] { return QTimeZone("Pacific/Kiritimati"); });
        scheduleClock.start(container);
        QCOMPARE(*scheduleClock.armedTarget(), due);
        ReloadCounter reloads;
        QTRY_COMPARE_WITH_TIMEOUT(reloads.count(), 1, 5000);
        QVERIFY(scheduleClock.now() >= due + 0.05);
        QVERIFY(*scheduleClock.armedTarget() > due);
    }
};

VARNIK_TEST_MAIN(ScheduleClockTests)
#include "tst_schedule_clock.moc"
