// The reminder's texts on a todo's schedule line follow the user's order of day, month and year, the same
// order as the due label beside them, and never show seconds.
#include "Features/EntryRows/TodoScheduleLine.h"
#include "Shared/CalendarDays.h"

#include <QLocale>
#include <QTest>

using namespace varnik;

class TodoScheduleLineDatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The default locale is process-wide, so it is put back after every row, including one that
    // stopped at a failed check.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void reminderFollowsTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("American English") << "en_US"
                                          << "Jun 10, 9:30 AM"
                                          << "Reminder: Jun 10, 2025, 9:30 AM";
        QTest::newRow("British English") << "en_GB"
                                         << "10 Jun, 09:30"
                                         << "Reminder: 10 Jun 2025, 09:30";
        QTest::newRow("German") << "de_DE"
                                << "10. Juni, 09:30"
                                << "Reminder: 10. Juni 2025, 09:30";
        QTest::newRow("C") << "C"
                           << "10 Jun, 09:30"
                           << "Reminder: 10 Jun 2025, 09:30";
    }
    void reminderFollowsTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, line);
        QFETCH(QString, toolTip);
        QLocale::setDefault(QLocale(locale));
        // A fixed zone, used both to build the timestamp and to format it, keeps 9:30 the same on
        // any machine.
        const QTimeZone zone = QTimeZone::utc();
        TodoSchedule schedule;
        // The 15 seconds are there to be dropped: 9:30:15 must read 9:30 AM or 09:30.
        schedule.reminderDate = CalendarDays::timestampOfLocal(QDate(2025, 6, 10), QTime(9, 30, 15), zone);
        // Stops the row here if there is no timestamp, before it is dereferenced below.
        QVERIFY(schedule.reminderDate);
        const TodoScheduleLine shown =
            TodoScheduleLine::of(schedule, false, *schedule.reminderDate - 60, zone);
        // A missing text becomes an empty string and fails the comparison.
        QCOMPARE(shown.reminderText.value_or(QString()), line);
        QCOMPARE(shown.reminderToolTip.value_or(QString()), toolTip);
    }
};

QTEST_GUILESS_MAIN(TodoScheduleLineDatesTest)
#include "tst_todo_schedule_line_dates.moc"
