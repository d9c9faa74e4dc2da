#include "Features/Upcoming/TodoListFixture.h"
#include "Features/Upcoming/UpcomingGroup.h"

#include <QtTest>

using namespace varnik;
using namespace varnik::testing;

// QTest::addColumn and QFETCH carry table values through Qt's meta-type system, so the column
// types are declared to it here.
Q_DECLARE_METATYPE(varnik::TodoSchedule)
Q_DECLARE_METATYPE(std::optional<varnik::UpcomingSection>)
Q_DECLARE_METATYPE(varnik::UpcomingSection)

namespace {

// The tables are written against this moment: on 10 March 09:00 has passed and 18:00 is still
// ahead. Moving it shifts the expected sections, since 14 March is "+4 days" only from here.
const Timestamp nowAt = at(2026, 3, 10, 15, 0);

std::optional<UpcomingSection> sectionOf(const TodoListItem& item, Timestamp now = nowAt,
                                         const QSet<QUuid>& including = {}) {
    const QList<UpcomingGroup> groups = UpcomingGroup::groups({item}, now, berlin(), including);
    if (groups.isEmpty())
        return std::nullopt;
    return groups.first().section;
}

// Packs a date into decimal digits: 2026, 3, 10 gives 20260310. Nothing is validated, which lets a
// row build 20260230 for a day that does not exist.
qint64 dayNumber(int year, int month, int day) {
    return year * 10000 + month * 100 + day;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table first, and the
// slot of the same name without the suffix then runs once per row, so the two must be renamed
// together.
class UpcomingGroupingTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classification_data() {
        QTest::addColumn<TodoSchedule>("schedule");
        // Each value streamed into a row must have exactly its column's type. That is why rows
        // wrap the section in std::optional and write std::optional<S>() instead of std::nullopt.
        QTest::addColumn<std::optional<UpcomingSection>>("expected");
        using S = UpcomingSection;
        QTest::newRow("due today, passed")
            << TodoSchedule{.dueDate = at(2026, 3, 10, 9)} << std::optional(S::overdue);
        QTest::newRow("due today, ahead")
            << TodoSchedule{.dueDate = at(2026, 3, 10, 18)} << std::optional(S::today);
        // Boundary case: a due time equal to now already counts as overdue. A reminder at the same
        // instant, further down, still counts as today.
        QTest::newRow("due this instant") << TodoSchedule{.dueDate = nowAt} << std::optional(S::overdue);
        // The end of the window decides, not its start: begun at 14:00 and ending at 16:00, it is
        // still today at 15:00.
        QTest::newRow("window ends ahead")
            << TodoSchedule{.dueDate = at(2026, 3, 10, 16), .dueStartDate = at(2026, 3, 10, 14)}
            << std::optional(S::today);
        QTest::newRow("window ended")
            << TodoSchedule{.dueDate = at(2026, 3, 10, 14, 30), .dueStartDate = at(2026, 3, 10, 13)}
            << std::optional(S::overdue);
        // A due day has no time, so it stays in today for the whole day and turns overdue only on
        // the next one.
        QTest::newRow("due day today")
            << TodoSchedule{.dueDay = dayNumber(2026, 3, 10)} << std::optional(S::today);
        QTest::newRow("due day yesterday")
            << TodoSchedule{.dueDay = dayNumber(2026, 3, 9)} << std::optional(S::overdue);
        QTest::newRow("reminder passed")
            << TodoSchedule{.reminderDate = at(2026, 3, 10, 10)} << std::optional(S::reminderOnly);
        QTest::newRow("reminder now") << TodoSchedule{.reminderDate = nowAt} << std::optional(S::today);
        QTest::newRow("reminder tomorrow")
            << TodoSchedule{.reminderDate = at(2026, 3, 11, 9)} << std::optional(S::next3Days);
        QTest::newRow("due day and past reminder")
            << TodoSchedule{.dueDay = dayNumber(2026, 3, 12), .reminderDate = at(2026, 3, 10, 8)}
            << std::optional(S::next3Days);
        // The rows from here to "+15 days" pin both ends of each range: 1 to 3 days, 4 to 7, 8 to
        // 14, then later from 15 on.
        QTest::newRow("+1 day") << TodoSchedule{.dueDay = dayNumber(2026, 3, 11)}
                                << std::optional(S::next3Days);
        QTest::newRow("+3 days") << TodoSchedule{.dueDay = dayNumber(2026, 3, 13)}
                                 << std::optional(S::next3Days);
        QTest::newRow("+4 days") << TodoSchedule{.dueDay = dayNumber(2026, 3, 14)}
                                 << std::optional(S::next7Days);
        QTest::newRow("+7 days") << TodoSchedule{.dueDay = dayNumber(2026, 3, 17)}
                                 << std::optional(S::next7Days);
        QTest::newRow("+8 days") << TodoSchedule{.dueDay = dayNumber(2026, 3, 18)}
                                 << std::optional(S::next2Weeks);
        QTest::newRow("+14 days") << TodoSchedule{.dueDay = dayNumber(2026, 3, 24)}
                                  << std::optional(S::next2Weeks);
        QTest::newRow("+15 days") << TodoSchedule{.dueDay = dayNumber(2026, 3, 25)}
                                  << std::optional(S::later);
        QTest::newRow("00:30 the day after tomorrow")
            << TodoSchedule{.dueDate = at(2026, 3, 12, 0, 30)} << std::optional(S::next3Days);
        QTest::newRow("only a start time")
            << TodoSchedule{.dueStartDate = at(2026, 3, 12, 9)} << std::optional<S>();
        QTest::newRow("empty schedule") << TodoSchedule{} << std::optional<S>();
        // Dates at the ends of the calendar are grouped like any other, never dropped or misplaced.
        QTest::newRow("due day in year 1")
            << TodoSchedule{.dueDay = dayNumber(1, 1, 1)} << std::optional(S::overdue);
        QTest::newRow("due day 9999-12-31")
            << TodoSchedule{.dueDay = dayNumber(9999, 12, 31)} << std::optional(S::later);
        QTest::newRow("due date in the distant past")
            << TodoSchedule{.dueDate = distantPast} << std::optional(S::overdue);
        QTest::newRow("due date in the distant future")
            << TodoSchedule{.dueDate = distantFuture} << std::optional(S::later);
        // A past reminder goes to reminderOnly however old it is; only due dates and due days
        // become overdue.
        QTest::newRow("reminder in the distant past")
            << TodoSchedule{.reminderDate = distantPast} << std::optional(S::reminderOnly);
        // A day that does not exist, or a time beyond the calendar, gives no date to group by.
        QTest::newRow("due day 2026-02-30")
            << TodoSchedule{.dueDay = dayNumber(2026, 2, 30)} << std::optional<S>();
        QTest::newRow("due date beyond the calendar") << TodoSchedule{.dueDate = 1e300} << std::optional<S>();
    }
    void classification() {
        QFETCH(TodoSchedule, schedule);
        QFETCH(std::optional<UpcomingSection>, expected);
        QCOMPARE(sectionOf(todo(schedule)), expected);
    }

    // Days are counted on the calendar: the night the clocks go forward is still one day.
    void daysAcrossDaylightSaving() {
        const Timestamp saturday = at(2026, 3, 28, 15); // clocks change in the night to the 29th
        QCOMPARE(sectionOf(todo({.dueDate = at(2026, 3, 30, 0, 30)}), saturday),
                 std::optional(UpcomingSection::next3Days));
        // Four calendar days ahead but only 80.5 hours, as the 29th has 23 of them. Counting full
        // 24-hour spans would give 3 and the wrong section.
        QCOMPARE(sectionOf(todo({.dueDate = at(2026, 4, 1, 0, 30)}), saturday),
                 std::optional(UpcomingSection::next7Days));
    }

    // The zone the list is grouped in decides the day: a new zone while the pane is open regroups it.
    void zoneDecidesTheDay_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<UpcomingSection>("expected");
        // Both rows use the same instant. 02:00 in Berlin on the 11th is 21:00 in New York on the
        // 10th, and now is the 10th in both zones.
        QTest::newRow("Berlin: 02:00 tomorrow") << QByteArray("Europe/Berlin") << UpcomingSection::next3Days;
        QTest::newRow("New York: 21:00 today") << QByteArray("America/New_York") << UpcomingSection::today;
    }
    void zoneDecidesTheDay() {
        QFETCH(QByteArray, zone);
        QFETCH(UpcomingSection, expected);
        const QList<UpcomingGroup> groups =
            UpcomingGroup::groups({todo({.dueDate = at(2026, 3, 11, 2)})}, nowAt, QTimeZone(zone), {});
        // QCOMPARE leaves the test on failure, so first() below is never called on an empty list.
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().section, expected);
    }

    void leftOut() {
        TodoListItem text = todo({.dueDate = at(2026, 3, 11)});
        text.entry.type = EntryType::text;
        TodoListItem withoutBoard = todo({.dueDate = at(2026, 3, 11)});
        withoutBoard.board.reset();
        TodoListItem archived = todo({.dueDate = at(2026, 3, 11)});
        archived.board->isArchived = true;
        TodoListItem completed = todo({.dueDate = at(2026, 3, 11, 9)});
        completed.entry.isCompleted = true;
        QVERIFY(
            UpcomingGroup::groups({text, withoutBoard, archived, completed}, nowAt, berlin(), {}).isEmpty());
        // A just-completed todo the list still shows keeps its section.
        QCOMPARE(sectionOf(completed, nowAt, {completed.id()}), std::optional(UpcomingSection::next3Days));
    }

    void orderWithinSection() {
        const Timestamp due = at(2026, 3, 12, 10);
        TodoListItem laterBoard = todo({.dueDate = due}, 1);
        laterBoard.board->sortOrder = 2;
        TodoListItem earlierBoard = todo({.dueDate = due}, 2);
        earlierBoard.board->sortOrder = 1;
        TodoListItem sameBoardSmallOrder = todo({.dueDate = due}, 4);
        sameBoardSmallOrder.board->sortOrder = 2;
        sameBoardSmallOrder.sortOrder = -1;
        TodoListItem smallerIDText = todo({.dueDate = due}, 3);
        smallerIDText.board->sortOrder = 2;
        // On a later day: 11:00 before the all-day todo (noon), 13:00 after it.
        TodoListItem morning = todo({.dueDate = at(2026, 3, 13, 11)}, 5);
        TodoListItem allDay = todo({.dueDay = dayNumber(2026, 3, 13)}, 6);
        TodoListItem afternoon = todo({.dueDate = at(2026, 3, 13, 13)}, 7);

        // The input is shuffled, with the last expected entry first, so keeping the input order
        // would fail. The due days are 2 and 3 days ahead, which puts everything in one group.
        const QList<UpcomingGroup> groups = UpcomingGroup::groups(
            {afternoon, allDay, smallerIDText, laterBoard, morning, sameBoardSmallOrder, earlierBoard}, nowAt,
            berlin(), {});
        QCOMPARE(groups.size(), 1);
        QList<QUuid> order;
        for (const TodoListItem& item : groups.first().entries)
            order.append(item.id());
        const QList<QUuid> expected{earlierBoard.id(), sameBoardSmallOrder.id(),
                                    laterBoard.id(),   smallerIDText.id(),
                                    morning.id(),      allDay.id(),
                                    afternoon.id()};
        QCOMPARE(order, expected);
    }

    // The input arrives as reminderOnly, later, overdue, today and must come out in section order,
    // with past reminders last. Sections without entries produce no group, so nothing appears
    // between today and later.
    void sectionsInTableOrder() {
        const QList<UpcomingGroup> groups = UpcomingGroup::groups(
            {todo({.reminderDate = at(2026, 3, 10, 10)}, 1), todo({.dueDay = dayNumber(2026, 4, 30)}, 2),
             todo({.dueDate = at(2026, 3, 10, 9)}, 3), todo({.dueDate = at(2026, 3, 10, 18)}, 4)},
            nowAt, berlin(), {});
        QList<UpcomingSection> sections;
        for (const UpcomingGroup& group : groups)
            sections.append(group.section);
        const QList<UpcomingSection> expected{UpcomingSection::overdue, UpcomingSection::today,
                                              UpcomingSection::later, UpcomingSection::reminderOnly};
        QCOMPARE(sections, expected);
        QVERIFY(UpcomingGroup::groups({}, nowAt, berlin(), {}).isEmpty());
    }

    // Tests the last valid number and its neighbours outside the range: 7 and -1 give an empty
    // optional. Inserting a section before reminderOnly would move it off 6 and fail here.
    void rawValues() {
        QCOMPARE(upcomingSectionFromRawValue(6), std::optional(UpcomingSection::reminderOnly));
        QCOMPARE(upcomingSectionFromRawValue(7), std::optional<UpcomingSection>());
        QCOMPARE(upcomingSectionFromRawValue(-1), std::optional<UpcomingSection>());
        QCOMPARE(title(UpcomingSection::reminderOnly), QStringLiteral("Past Reminders"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(UpcomingGroupingTests)
#include "tst_upcoming_grouping.moc"
