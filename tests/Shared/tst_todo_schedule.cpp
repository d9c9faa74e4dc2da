#include "Models/Entry.h"
#include "Shared/CalendarDays.h"
#include "Shared/TodoSchedule.h"
#include "Support/TestSupport.h"

#include <limits>

using namespace varnik;

Q_DECLARE_METATYPE(varnik::TodoSchedule)

namespace {
// NaN makes every ordered comparison false, so a range check that only looks for values that are
// too small or too large would let it through.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

QTimeZone zone(const char* id) {
    const QTimeZone z{QByteArray(id)};
    if (!z.isValid())
        qFatal("time zone %s missing", id);
    return z;
}

// Builds an expected moment directly in UTC, without going through
// CalendarDays::timestampOfLocal(), whose results it is compared with.
Timestamp utcMoment(int y, int m, int d, int h, int min = 0) {
    return timestampFromDateTime(QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc()));
}

// Wall-clock reading of a moment in a zone, for readable expectations.
QString wallClock(Timestamp t, const QTimeZone& z) {
    return CalendarDays::localDateTime(t, z).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Chosen for their differences: Lord Howe changes its clocks by half an hour, Apia skipped a whole
// day, and Tokyo and Los Angeles can be on different dates at one moment.
const char* const zones[] = {"UTC",          "America/New_York", "Europe/Berlin",      "Australia/Lord_Howe",
                             "Pacific/Apia", "Asia/Tokyo",       "America/Los_Angeles"};
} // namespace

class TodoScheduleTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dayNumbersRoundTrip_data();
    void dayNumbersRoundTrip();
    void numbersThatAreNoDate_data();
    void numbersThatAreNoDate();
    void dayOfUnrepresentableMoments();
    void sameDayInTwoZones();
    void skippedDay();
    void wallClockResolution_data();
    void wallClockResolution();
    void addingDaysAcrossTransitions();
    void validity_data();
    void validity();
    void effectiveDate();
    void predicatesAndEquality();
    void entrySchedule();
};

void TodoScheduleTests::dayNumbersRoundTrip_data() {
    QTest::addColumn<QByteArray>("zoneId");
    for (const char* id : zones)
        QTest::newRow(id) << QByteArray(id);
}

// Every converted day is noon of that day in the zone and converts back to its own number.
void TodoScheduleTests::dayNumbersRoundTrip() {
    QFETCH(QByteArray, zoneId);
    const QTimeZone z = zone(zoneId.constData());
    // A number is year times 10000 plus month times 100 plus day, so 10101 is 1 January of year 1.
    // The list holds leap days, days on which clocks change, and both sides of the calendar switch
    // of October 1582. 15000229 exists only because years before that switch follow the Julian
    // leap rule.
    QList<qint64> numbers = {20240229, 20250309, 20250330, 20251005, 20251102, 19700101, 20000229,
                             99991231, 15821004, 15821015, 15000229, 10101,    10102,    40010101};
    // Steps of 13 days sample two centuries, about 5600 dates, without testing every day.
    for (QDate d(1900, 1, 1); d.year() < 2100; d = d.addDays(13))
        numbers.append(CalendarDays::dayNumberOfDate(d));
    for (const qint64 number : numbers) {
        const auto noon = TodoSchedule::date(number, z);
        if (zoneId == "Pacific/Apia" && number == 20111230)
            continue;
        QVERIFY2(noon.has_value(), QByteArray::number(number).constData());
        // Asks only that the noon falls on some real date; the exact number is compared below,
        // where the range allows it.
        QCOMPARE(CalendarDays::dayNumberOfDate(CalendarDays::localDateTime(*noon, z).date()) != 0, true);
        // date() reaches further than day(). 99991231 has a noon, but it lies past distantFuture,
        // where day() answers 0, so the way back is compared only for valid moments.
        if (TodoSchedule::valid(*noon))
            QCOMPARE(TodoSchedule::day(*noon, z), number);
        QCOMPARE(CalendarDays::localDateTime(*noon, z).time(), QTime(12, 0));
    }
    // The first day of year 1 exists where its noon is representable.
    QVERIFY(TodoSchedule::date(10101, QTimeZone::utc()).has_value());
}

void TodoScheduleTests::numbersThatAreNoDate_data() {
    QTest::addColumn<qint64>("number");
    // Covers a missing leap day in 1900, both ends of the ten days dropped in October 1582, days
    // and months that are zero or too large, year 10000, zero and a negative number. None may roll
    // over into a neighbouring date.
    for (qint64 n : {19000229LL, 15821005LL, 15821014LL, 20230229LL, 20250431LL, 20251300LL, 20250100LL,
                     20250132LL, 20250001LL, 10100LL, 100000101LL, 0LL, -20250314LL})
        QTest::newRow(QByteArray::number(n).constData()) << n;
}

void TodoScheduleTests::numbersThatAreNoDate() {
    QFETCH(qint64, number);
    for (const char* id : zones)
        QVERIFY2(!TodoSchedule::date(number, zone(id)).has_value(), id);
}

void TodoScheduleTests::dayOfUnrepresentableMoments() {
    for (const char* id : zones) {
        const QTimeZone z = zone(id);
        // Zero is the answer for "no day", and it cannot clash with a real one because the
        // smallest day number is 10101.
        for (double t : {notANumber, infinity, -infinity, distantPast - 1, distantFuture + 1})
            QCOMPARE(TodoSchedule::day(t, z), qint64(0));
    }
    // Both ends of the range belong to it, so the limits themselves still have a day.
    QCOMPARE(TodoSchedule::day(distantPast, QTimeZone::utc()), qint64(10101));
    QCOMPARE(TodoSchedule::day(distantFuture, QTimeZone::utc()), qint64(40010101));
    // New York is behind UTC, so the same last moment still falls on 31 December of the year 4000.
    QCOMPARE(TodoSchedule::day(distantFuture, zone("America/New_York")), qint64(40001231));
    QVERIFY(TodoSchedule::valid(distantPast) && TodoSchedule::valid(distantFuture));
    QVERIFY(!TodoSchedule::valid(notANumber) && !TodoSchedule::valid(infinity) &&
            !TodoSchedule::valid(distantFuture + 0.5));
}

void TodoScheduleTests::sameDayInTwoZones() {
    const QTimeZone tokyo = zone("Asia/Tokyo");
    const QTimeZone losAngeles = zone("America/Los_Angeles");
    const auto inTokyo = TodoSchedule::date(20250314, tokyo);
    const auto inLosAngeles = TodoSchedule::date(20250314, losAngeles);
    QVERIFY(inTokyo && inLosAngeles);
    // Noon in Tokyo, nine hours ahead, is 03:00 UTC. Los Angeles is already on summer time on 14
    // March, seven hours behind, so its noon is 19:00 UTC.
    QCOMPARE(*inTokyo, utcMoment(2025, 3, 14, 3));
    QCOMPARE(*inLosAngeles, utcMoment(2025, 3, 14, 19));
    QCOMPARE(TodoSchedule::day(*inTokyo, tokyo), qint64(20250314));
    QCOMPARE(TodoSchedule::day(*inLosAngeles, losAngeles), qint64(20250314));
    // 19:00 UTC is 04:00 on the 15th in Tokyo. A moment alone does not keep its day across zones,
    // which is why a schedule stores the day as a number.
    QCOMPARE(TodoSchedule::day(*inLosAngeles, tokyo), qint64(20250315));
}

// Samoa moved across the date line: 30 December 2011 never happened there.
void TodoScheduleTests::skippedDay() {
    const QTimeZone apia = zone("Pacific/Apia");
    QVERIFY(!TodoSchedule::date(20111230, apia).has_value());
    QVERIFY(TodoSchedule::date(20111229, apia).has_value());
    QVERIFY(TodoSchedule::date(20111231, apia).has_value());
    // The same number is a real day elsewhere, so whether it converts depends on the zone and not
    // only on the calendar.
    QVERIFY(TodoSchedule::date(20111230, QTimeZone::utc()).has_value());
}

// For the first row, 2:30 in New York on 9 March does not exist. Read with the offset before the
// change, five hours behind UTC, it is 07:30 UTC, which the clocks there show as 3:30.
void TodoScheduleTests::wallClockResolution_data() {
    QTest::addColumn<QByteArray>("zoneId");
    QTest::addColumn<QDateTime>("wall"); // date and time read as wall-clock values
    QTest::addColumn<Timestamp>("expected");
    const auto wall = [](int y, int m, int d, int h, int min) {
        return QDateTime(QDate(y, m, d), QTime(h, min));
    };
    // Gaps move forward by their length; repeated times take the first occurrence.
    QTest::newRow("New York gap") << QByteArray("America/New_York") << wall(2025, 3, 9, 2, 30)
                                  << utcMoment(2025, 3, 9, 7, 30);
    // 1:30 happens twice. The first time is still summer time, four hours behind UTC, and gives
    // 05:30; the second would give 06:30.
    QTest::newRow("New York repeat") << QByteArray("America/New_York") << wall(2025, 11, 2, 1, 30)
                                     << utcMoment(2025, 11, 2, 5, 30);
    QTest::newRow("Berlin gap") << QByteArray("Europe/Berlin") << wall(2025, 3, 30, 2, 30)
                                << utcMoment(2025, 3, 30, 1, 30);
    // The first 2:30 is two hours ahead of UTC and gives 00:30; the second would be 01:30.
    QTest::newRow("Berlin repeat") << QByteArray("Europe/Berlin") << wall(2025, 10, 26, 2, 30)
                                   << utcMoment(2025, 10, 26, 0, 30);
    // Lord Howe moves its clocks by half an hour, from 2:00 to 2:30.
    QTest::newRow("Lord Howe gap") << QByteArray("Australia/Lord_Howe") << wall(2025, 10, 5, 2, 15)
                                   << utcMoment(2025, 10, 4, 15, 45);
    // After the change the island is 11 hours ahead, so 3:00 is 16:00 UTC on the day before. In
    // the gap row above, 2:15 is read with the old offset of 10 and a half hours, which gives
    // 15:45.
    QTest::newRow("Lord Howe ordinary")
        << QByteArray("Australia/Lord_Howe") << wall(2025, 10, 5, 3, 0) << utcMoment(2025, 10, 4, 16, 0);
}

void TodoScheduleTests::wallClockResolution() {
    QFETCH(QByteArray, zoneId);
    QFETCH(QDateTime, wall);
    QFETCH(Timestamp, expected);
    const auto resolved = CalendarDays::timestampOfLocal(wall.date(), wall.time(), zone(zoneId.constData()));
    QVERIFY(resolved.has_value());
    QCOMPARE(*resolved, expected);
}

void TodoScheduleTests::addingDaysAcrossTransitions() {
    const QTimeZone newYork = zone("America/New_York");
    // 2:30 exists on 8 March but not on the 9th, so one day later lands in the gap and moves to
    // 3:30.
    const auto start = CalendarDays::timestampOfLocal(QDate(2025, 3, 8), QTime(2, 30), newYork);
    QVERIFY(start);
    QCOMPARE(wallClock(*CalendarDays::addingDays(*start, 1, newYork), newYork),
             QStringLiteral("2025-03-09 03:30"));
    // Two days are added in one step from the start. Going through the 9th would carry the shifted
    // 3:30 along; here the original 2:30 returns.
    QCOMPARE(wallClock(*CalendarDays::addingDays(*start, 2, newYork), newYork),
             QStringLiteral("2025-03-10 02:30"));

    const QTimeZone apia = zone("Pacific/Apia");
    const auto before = CalendarDays::timestampOfLocal(QDate(2011, 12, 29), QTime(10, 0), apia);
    QVERIFY(before);
    // The target, 30 December, is missing in Apia, so the result moves on by a whole day and keeps
    // its time of 10:00.
    QCOMPARE(wallClock(*CalendarDays::addingDays(*before, 1, apia), apia),
             QStringLiteral("2011-12-31 10:00"));
    QCOMPARE(wallClock(*CalendarDays::addingDays(*before, -1, apia), apia),
             QStringLiteral("2011-12-28 10:00"));

    // Fractions of a second survive, and the edges of the range give nothing.
    const Timestamp fractional = utcMoment(2025, 1, 1, 12) + 0.25;
    // UTC has no clock changes, so a calendar day is exactly 86400 seconds here and the quarter
    // second has to come through.
    QCOMPARE(*CalendarDays::addingDays(fractional, 1, QTimeZone::utc()), fractional + 86400);
    QVERIFY(!CalendarDays::addingDays(distantFuture, 1, QTimeZone::utc()));
    QVERIFY(!CalendarDays::addingDays(notANumber, 1, QTimeZone::utc()));
}

void TodoScheduleTests::validity_data() {
    QTest::addColumn<TodoSchedule>("schedule");
    QTest::addColumn<bool>("valid");
    const Timestamp t = utcMoment(2025, 3, 14, 9);
    QTest::newRow("empty") << TodoSchedule{} << true;
    QTest::newRow("day") << TodoSchedule{20250314, {}, {}, {}} << true;
    // A schedule is due either on a day or at a moment, never both.
    QTest::newRow("day and date") << TodoSchedule{20250314, t, {}, {}} << false;
    QTest::newRow("no such day") << TodoSchedule{20230229, {}, {}, {}} << false;
    QTest::newRow("day and reminder") << TodoSchedule{20250314, {}, {}, t} << true;
    QTest::newRow("window") << TodoSchedule{{}, t, t - 3600, {}} << true;
    // The start has to lie strictly before the due moment. dueLabel() still copes with such a
    // schedule by showing the due time alone, but isValid() refuses it.
    QTest::newRow("window of no length") << TodoSchedule{{}, t, t, {}} << false;
    QTest::newRow("window backwards") << TodoSchedule{{}, t, t + 1, {}} << false;
    // A start means something only together with a due moment; neither a missing due nor an
    // all-day one can close the window.
    QTest::newRow("start without end") << TodoSchedule{{}, {}, t, {}} << false;
    QTest::newRow("start with day") << TodoSchedule{20250314, {}, t, {}} << false;
    QTest::newRow("reminder only") << TodoSchedule{{}, {}, {}, t} << true;
    // The reminder is not tied to the due moment: even 400 days after it, the schedule stays
    // valid.
    QTest::newRow("reminder after due, in the past") << TodoSchedule{{}, t, {}, t + 86400 * 400.0} << true;
    QTest::newRow("infinite due") << TodoSchedule{{}, infinity, {}, {}} << false;
    // Comparing NaN with the due moment never reports a wrong order, so each moment needs its own
    // range check as well.
    QTest::newRow("NaN start") << TodoSchedule{{}, t, notANumber, {}} << false;
    QTest::newRow("due past the distant future") << TodoSchedule{{}, distantFuture + 1, {}, {}} << false;
    QTest::newRow("due at the distant past") << TodoSchedule{{}, distantPast, {}, {}} << true;
    QTest::newRow("NaN reminder") << TodoSchedule{{}, {}, {}, notANumber} << false;
}

void TodoScheduleTests::validity() {
    QFETCH(TodoSchedule, schedule);
    QFETCH(bool, valid);
    QCOMPARE(schedule.isValid(), valid);
}

void TodoScheduleTests::effectiveDate() {
    const QTimeZone berlin = zone("Europe/Berlin");
    const Timestamp due = utcMoment(2025, 3, 14, 9);
    const Timestamp reminder = utcMoment(2025, 3, 13, 9);
    // An all-day due is placed at noon in the zone asked for, never at its reminder.
    QCOMPARE(TodoSchedule({20250314, {}, {}, reminder}).effectiveDate(berlin), utcMoment(2025, 3, 14, 11));
    // Noon on the 14th is 03:00 UTC in Tokyo but 11:00 in Berlin, as above: the day moves with the
    // zone asked for.
    QCOMPARE(TodoSchedule({20250314, {}, {}, {}}).effectiveDate(zone("Asia/Tokyo")),
             utcMoment(2025, 3, 14, 3));
    // A day the zone skipped falls back to noon in UTC; no date at all gives nothing.
    QCOMPARE(TodoSchedule({20111230, {}, {}, {}}).effectiveDate(zone("Pacific/Apia")),
             utcMoment(2011, 12, 30, 12));
    // Once a day number is set it decides alone. This one exists in no calendar, so there is no
    // fallback to UTC, and the usable due moment and reminder beside it are not consulted.
    QCOMPARE(TodoSchedule({20230229, due, {}, reminder}).effectiveDate(berlin), std::nullopt);
    // A window is placed by its end.
    QCOMPARE(TodoSchedule({{}, due, due - 3600, reminder}).effectiveDate(berlin), due);
    QCOMPARE(TodoSchedule({{}, {}, {}, reminder}).effectiveDate(berlin), reminder);
    // An unusable due moment counts as missing, so the reminder takes its place; when that is
    // unusable too, nothing is left.
    QCOMPARE(TodoSchedule({{}, infinity, {}, reminder}).effectiveDate(berlin), reminder);
    QCOMPARE(TodoSchedule({{}, infinity, {}, notANumber}).effectiveDate(berlin), std::nullopt);
    // A start alone never places a schedule.
    QCOMPARE(TodoSchedule({{}, {}, due, {}}).effectiveDate(berlin), std::nullopt);
    QCOMPARE(TodoSchedule{}.effectiveDate(berlin), std::nullopt);
}

void TodoScheduleTests::predicatesAndEquality() {
    const Timestamp t = utcMoment(2025, 3, 14, 9);
    const TodoSchedule reminderOnly{{}, {}, {}, t};
    QVERIFY(!reminderOnly.isEmpty());
    QVERIFY(!reminderOnly.hasDue());
    // Only a day or a due moment makes a schedule due; a start or a reminder does not.
    QVERIFY(!TodoSchedule({{}, {}, t, {}}).hasDue());
    QVERIFY(TodoSchedule({20250314, {}, {}, {}}).hasDue());
    QVERIFY(TodoSchedule{}.isEmpty());
    QVERIFY(!TodoSchedule{}.hasDue());

    QCOMPARE(TodoSchedule({{}, t, {}, {}}), TodoSchedule({{}, t, {}, {}}));
    // The same moment in another field makes a different schedule.
    QVERIFY(TodoSchedule({{}, t, {}, {}}) != TodoSchedule({{}, {}, {}, t}));
    // NaN is not equal to itself, so a schedule holding it differs even from an identical copy.
    QVERIFY(TodoSchedule({{}, notANumber, {}, {}}) != TodoSchedule({{}, notANumber, {}, {}}));
    // A day of 0 is not the same as no day, although day() uses 0 for "no day".
    QVERIFY(TodoSchedule({{}, {}, {}, {}}) != TodoSchedule({0, {}, {}, {}}));
}

void TodoScheduleTests::entrySchedule() {
    Entry entry(QUuid::createUuid(), EntryType::todo, QStringLiteral("Pay rent"));
    QVERIFY(entry.schedule().isEmpty());
    const Timestamp t = utcMoment(2025, 3, 14, 9);
    entry.setDueDate(t);
    // The three moments differ by 60 and 600 seconds, so two fields mixed up in Entry::schedule()
    // would show in the comparison.
    entry.setDueStartDate(t - 60);
    entry.setReminderDate(t - 600);
    QCOMPARE(entry.schedule(), TodoSchedule({{}, t, t - 60, t - 600}));
    // Due and start are cleared before the day is set, since a day combined with either is not a
    // valid schedule. The reminder is left alone and has to survive.
    entry.setDueDate(std::nullopt);
    entry.setDueStartDate(std::nullopt);
    entry.setDueDay(20250314);
    QCOMPARE(entry.schedule(), TodoSchedule({20250314, {}, {}, t - 600}));
}

VARNIK_TEST_MAIN(TodoScheduleTests)
#include "tst_todo_schedule.moc"
