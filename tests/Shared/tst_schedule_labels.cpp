#include "Shared/CalendarDays.h"
#include "Shared/TodoSchedule.h"
#include "Support/TestSupport.h"

#include <QLocale>

using namespace varnik;

// Lets QTest::addColumn and QFETCH carry the type through QVariant. The macro specialises a Qt
// template, so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(varnik::TodoSchedule)

namespace {
QTimeZone zone(const char* id) {
    const QTimeZone z{QByteArray(id)};
    // Stops the whole run when the system lacks the zone, since results computed with an invalid
    // zone would only mislead.
    if (!z.isValid())
        qFatal("time zone %s missing", id);
    return z;
}

// A wall-clock moment in a zone.
Timestamp at(const char* zoneId, int y, int m, int d, int h, int min = 0) {
    // The optional is dereferenced unchecked, so callers must pass a date and time for which
    // timestampOfLocal() gives a value.
    return *CalendarDays::timestampOfLocal(QDate(y, m, d), QTime(h, min), zone(zoneId));
}

// Newer locale data puts a narrow no-break space before AM/PM; the tests read either form.
QString plain(QString text) {
    return text.replace(QChar(0x202F), QLatin1Char(' '));
}

const char* const newYork = "America/New_York";
} // namespace

class ScheduleLabelsTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls initTestCase() once before the other tests. Without it, a machine set to
    // another locale would produce other day names and a different time format.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void dueLabel_data();
    void dueLabel();
    void todayInEveryZone_data();
    void todayInEveryZone();
    void accessibilityLabel_data();
    void accessibilityLabel();
};

void ScheduleLabelsTests::dueLabel_data() {
    // The fields are, in order, the day as a yyyymmdd number, the due moment, the start of a
    // window and the reminder. Empty braces leave a field unset.
    QTest::addColumn<TodoSchedule>("schedule");
    QTest::addColumn<Timestamp>("now");
    QTest::addColumn<QByteArray>("zoneId");
    QTest::addColumn<QString>("expected"); // empty: no label

    const Timestamp friday = at(newYork, 2025, 3, 14, 10); // Friday 14 March 2025, 10:00 in New York
    const QByteArray ny(newYork);
    // At 23:59 the noon of this day is long past, yet an all-day due has to read "Today" until the
    // day ends.
    QTest::newRow("all-day today, late evening")
        << TodoSchedule{20250314, {}, {}, {}} << at(newYork, 2025, 3, 14, 23, 59) << ny << "Today";
    QTest::newRow("all-day tomorrow") << TodoSchedule{20250315, {}, {}, {}} << friday << ny << "Tomorrow";
    QTest::newRow("all-day yesterday") << TodoSchedule{20250313, {}, {}, {}} << friday << ny << "Yesterday";
    // Three days ahead there is no relative word, so the weekday and the full date appear.
    QTest::newRow("all-day in three days")
        << TodoSchedule{20250317, {}, {}, {}} << friday << ny << "Mon, Mar 17, 2025";
    // The stored day is shown whatever the zone, even one far ahead of UTC.
    QTest::newRow("all-day in three days, Apia")
        << TodoSchedule{20250317, {}, {}, {}} << friday << QByteArray("Pacific/Apia") << "Mon, Mar 17, 2025";
    QTest::newRow("all-day with a reminder shows no time")
        << TodoSchedule{20250315, {}, {}, friday} << friday << ny << "Tomorrow";
    // 2023 is not a leap year, so the number names no day and there is no label.
    QTest::newRow("no such day") << TodoSchedule{20230229, {}, {}, {}} << friday << ny << "";

    // New York is four hours behind UTC on this date, so 23:30 is 03:30 UTC on the 15th. Berlin,
    // one hour ahead of UTC, reads 4:30 AM on the 15th.
    const Timestamp lateToday = at(newYork, 2025, 3, 14, 23, 30);
    QTest::newRow("timed today") << TodoSchedule{{}, lateToday, {}, {}} << friday << ny << "Today · 11:30 PM";
    // The same moment is already tomorrow morning in Berlin.
    QTest::newRow("timed, tomorrow in Berlin") << TodoSchedule{{}, lateToday, {}, {}} << friday
                                               << QByteArray("Europe/Berlin") << "Tomorrow · 4:30 AM";
    QTest::newRow("timed next week") << TodoSchedule{{}, at(newYork, 2025, 3, 21, 9, 5), {}, {}} << friday
                                     << ny << "Fri, Mar 21, 2025 · 9:05 AM";
    // Both ends fall on one day, so the day is named once and only the times form a range.
    QTest::newRow("same-day window") << TodoSchedule{{},
                                                     at(newYork, 2025, 3, 14, 10, 30),
                                                     at(newYork, 2025, 3, 14, 9),
                                                     {}}
                                     << friday << ny << "Today · 9:00 AM–10:30 AM";
    // The start is on the 13th, which is yesterday, but it is written as a date; only the end gets
    // the relative word.
    QTest::newRow("window across midnight")
        << TodoSchedule{{}, at(newYork, 2025, 3, 14, 1), at(newYork, 2025, 3, 13, 22), {}} << friday << ny
        << "Mar 13, 2025, 10:00 PM – Today · 1:00 AM";
    // A start that is not before the due moment is ignored here and in the next row, and the label
    // shows the due time alone.
    QTest::newRow("window of no length")
        << TodoSchedule{{}, friday, friday, {}} << friday << ny << "Today · 10:00 AM";
    QTest::newRow("window backwards")
        << TodoSchedule{{}, friday, friday + 60, {}} << friday << ny << "Today · 10:00 AM";
    QTest::newRow("reminder only") << TodoSchedule{{}, {}, {}, friday} << friday << ny << "";
    QTest::newRow("empty") << TodoSchedule{} << friday << ny << "";
    QTest::newRow("due past the distant future")
        << TodoSchedule{{}, distantFuture + 1, {}, {}} << friday << ny << "";

    // Across a half-hour daylight-saving change and across a skipped day.
    QTest::newRow("Lord Howe, tomorrow across the change")
        << TodoSchedule{20251005, {}, {}, {}} << at("Australia/Lord_Howe", 2025, 10, 4, 23, 45)
        << QByteArray("Australia/Lord_Howe") << "Tomorrow";
    // One day after 29 December would be the skipped 30th, which moves forward to the 31st, so the
    // 31st is "Tomorrow".
    QTest::newRow("Apia, the day after the skipped day is tomorrow")
        << TodoSchedule{20111231, {}, {}, {}} << at("Pacific/Apia", 2011, 12, 29, 10)
        << QByteArray("Pacific/Apia") << "Tomorrow";
    // One day before 31 December is the skipped 30th, which calendar arithmetic moves forward to the 31st:
    // no day is "Yesterday" then, and the 29th is shown as a date.
    QTest::newRow("Apia, the day before the skipped day")
        << TodoSchedule{20111229, {}, {}, {}} << at("Pacific/Apia", 2011, 12, 31, 10)
        << QByteArray("Pacific/Apia") << "Thu, Dec 29, 2011";
}

void ScheduleLabelsTests::dueLabel() {
    QFETCH(TodoSchedule, schedule);
    QFETCH(Timestamp, now);
    QFETCH(QByteArray, zoneId);
    QFETCH(QString, expected);
    const auto label = schedule.dueLabel(now, zone(zoneId.constData()));
    if (expected.isEmpty()) {
        // An empty expectation means no label at all, so an empty string would fail too. The
        // message shows the label that was not expected.
        QVERIFY2(!label.has_value(), qPrintable(label.value_or(QString())));
        return;
    }
    QVERIFY(label.has_value());
    QCOMPARE(plain(*label), expected);
}

void ScheduleLabelsTests::todayInEveryZone_data() {
    QTest::addColumn<QByteArray>("zoneId");
    // Kiritimati is 14 hours ahead of UTC and Pago Pago 11 behind, so the list reaches zones that
    // can be on different dates at the same moment.
    for (const char* id : {"UTC", "America/New_York", "Europe/Berlin", "Australia/Lord_Howe", "Pacific/Apia",
                           "Pacific/Kiritimati", "Pacific/Pago_Pago"})
        QTest::newRow(id) << QByteArray(id);
}

// An all-day due on the current day reads "Today" from the first to the last minute of that day.
void ScheduleLabelsTests::todayInEveryZone() {
    QFETCH(QByteArray, zoneId);
    const TodoSchedule schedule{20250314, {}, {}, {}};
    for (const int hour : {0, 12, 23}) {
        const Timestamp now = at(zoneId.constData(), 2025, 3, 14, hour, hour == 23 ? 59 : 0);
        // The label has no time part here, so it needs no plain().
        QCOMPARE(schedule.dueLabel(now, zone(zoneId.constData())), QStringLiteral("Today"));
    }
}

void ScheduleLabelsTests::accessibilityLabel_data() {
    QTest::addColumn<TodoSchedule>("schedule");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("expected");

    // Has to stay the same moment as now in accessibilityLabel(): the rows at the edge of being
    // overdue depend on it to the second.
    const Timestamp friday = at(newYork, 2025, 3, 14, 10);
    QTest::newRow("due yesterday is overdue")
        << TodoSchedule{20250313, {}, {}, {}} << false << "Due: Yesterday, Overdue";
    // An all-day due is not overdue during its own day, although its noon may have passed.
    QTest::newRow("due today is not") << TodoSchedule{20250314, {}, {}, {}} << false << "Due: Today";
    QTest::newRow("completed is never overdue")
        << TodoSchedule{20250313, {}, {}, {}} << true << "Due: Yesterday";
    // The limit is inclusive: a timed due counts as overdue at the exact moment it is reached. One
    // second more, in the next row, shows the same minute without "Overdue".
    QTest::newRow("timed, due this very moment")
        << TodoSchedule{{}, friday, {}, {}} << false << "Due: Today · 10:00 AM, Overdue";
    QTest::newRow("timed, a second ahead")
        << TodoSchedule{{}, friday + 1, {}, {}} << false << "Due: Today · 10:00 AM";
    // The reminder falls on the current day but is still written as a date, never as "Today".
    QTest::newRow("with a reminder") << TodoSchedule{20250315, {}, {}, at(newYork, 2025, 3, 14, 18, 15)}
                                     << false << "Due: Tomorrow, Reminder: Mar 14, 2025, 6:15 PM";
    QTest::newRow("reminder only, completed")
        << TodoSchedule{{}, {}, {}, friday} << true << "Reminder: Mar 14, 2025, 10:00 AM";
    // A reminder beyond the representable range is left out, and as nothing else is set the result
    // is an empty string.
    QTest::newRow("reminder that is not representable")
        << TodoSchedule{{}, {}, {}, distantFuture * 2} << false << "";
    QTest::newRow("empty") << TodoSchedule{} << false << "";
}

void ScheduleLabelsTests::accessibilityLabel() {
    QFETCH(TodoSchedule, schedule);
    QFETCH(bool, completed);
    QFETCH(QString, expected);
    const Timestamp now = at(newYork, 2025, 3, 14, 10);
    QCOMPARE(plain(schedule.accessibilityLabel(completed, now, zone(newYork))), expected);
}

VARNIK_TEST_MAIN(ScheduleLabelsTests)
#include "tst_schedule_labels.moc"
