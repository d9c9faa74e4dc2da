#include "Features/Common/SelectionAfterRemoving.h"
#include "Features/Completed/CompletedFilter.h"
#include "Features/Completed/CompletedSectionTitle.h"
#include "Features/Completed/CompletedTodoGroup.h"
#include "Features/Upcoming/TodoListFixture.h"
#include "Shared/UuidText.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace varnik;
using namespace varnik::testing;
// Lets late_data() keep a schedule in its table, which stores each cell by its meta type. The
// macro has to stand at global scope, hence the qualified name.
Q_DECLARE_METATYPE(varnik::TodoSchedule)

namespace {

// Monday as the first day decides the week rows of period_data(): with a week from Sunday, March 8
// would fall into the same week as nowAt, a Tuesday.
const LocalCalendar calendar{.zone = berlin(), .firstDayOfWeek = Qt::Monday};
const Timestamp nowAt = at(2026, 3, 10, 15);

// Reads the last twelve characters of each identifier, its final group, as a decimal number: one
// ending in 000000000005 gives 5. The order of the items is kept, so a comparison checks sorting
// as well as membership.
QList<int> numbers(const QList<TodoListItem>& items) {
    QList<int> result;
    for (const TodoListItem& item : items)
        result.append(item.id().toString(QUuid::WithoutBraces).right(12).toInt());
    return result;
}

// Whether a todo completed at `completion` passes the filter.
bool passes(const CompletedFilter& filter, Timestamp completion, const TodoSchedule& schedule = {}) {
    // The number 1 is arbitrary, as only whether the result is empty counts.
    TodoListItem item = completedTodo(1, completion);
    item.entry.schedule = schedule;
    return !filter.apply({item}, nowAt, calendar).isEmpty();
}

} // namespace

class CompletedFilterTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultFilterKeepsCompletedTodosNewestFirst() {
        TodoListItem open = todo({}, 1);
        TodoListItem text = completedTodo(2, at(2026, 3, 9));
        text.entry.type = EntryType::text;
        TodoListItem withoutBoard = completedTodo(3, at(2026, 3, 9));
        withoutBoard.board.reset();
        TodoListItem older = completedTodo(4, at(2026, 3, 1));
        TodoListItem newer = completedTodo(5, at(2026, 3, 5));
        TodoListItem byUpdate = completedTodo(6, std::nullopt, at(2026, 3, 3));
        const CompletedFilter filter;
        QVERIFY(!filter.isActive());
        QCOMPARE(numbers(filter.apply({open, text, withoutBoard, older, newer, byUpdate}, nowAt, calendar)),
                 (QList<int>{5, 6, 4}));
    }

    // Todos completed and made at one moment (a Quick Entry of several lines, checked off together) follow
    // their identifiers' texts, also where the identifiers' own order differs: it compares the variant
    // field first, and so puts the second of these before the first.
    void todosThatTieOnTimeFollowTheirIdentifiersTexts() {
        // Listed in the expected order of their texts. The last characters of the second and third
        // differ as 0 and A, so the comparison has to reach the end of the text.
        const QStringList texts{QStringLiteral("10000000-0000-0000-C000-000000000000"),
                                QStringLiteral("20000000-0000-0000-8000-000000000000"),
                                QStringLiteral("20000000-0000-0000-8000-00000000000A"),
                                QStringLiteral("A0000000-0000-0000-8000-000000000000")};
        // Guards the premise: if the identifiers' own order agreed with their texts here, the test
        // would pass even with a sort by QUuid.
        QVERIFY(QUuid(texts[1]) < QUuid(texts[0]));
        QList<TodoListItem> tied;
        // Handed over out of order, so a sort that merely left ties as they came would give 3, 1,
        // 0, 2 and fail.
        for (const QString& text : {texts[3], texts[1], texts[0], texts[2]}) {
            TodoListItem item = completedTodo(1, at(2026, 3, 9));
            item.entry.id = QUuid(text);
            tied.append(item);
        }
        QStringList shown;
        for (const TodoListItem& item : CompletedFilter().apply(tied, nowAt, calendar))
            shown.append(uuidText(item.id()));
        QCOMPARE(shown, texts);
    }

    void query() {
        TodoListItem milk = completedTodo(1, at(2026, 3, 9));
        milk.entry.content = QStringLiteral("Milk: buy two");
        TodoListItem bread = completedTodo(2, at(2026, 3, 9));
        bread.entry.content = QStringLiteral("buy bread");
        CompletedFilter filter;
        filter.query = QStringLiteral("buy milk");
        QCOMPARE(numbers(filter.apply({milk, bread}, nowAt, calendar)), QList<int>{1});
        filter.query = QStringLiteral("   ");
        QVERIFY(filter.isActive());
        QCOMPARE(filter.apply({milk, bread}, nowAt, calendar).size(), 2);
    }

    // The search field folds case fully ("ß" is "ss"), on the texts as given and as kept between filterings.
    void queryFoldsCaseFully() {
        // Folded, "Straße" becomes "strasse" and equals the folded query. "Strase" has a single s
        // and must stay out, which shows that the match is not merely loose.
        TodoListItem street = completedTodo(1, at(2026, 3, 9));
        street.entry.content = QString::fromUtf8("Sweep the Straße");
        TodoListItem other = completedTodo(2, at(2026, 3, 9));
        other.entry.content = QStringLiteral("Strase");
        const QList<TodoListItem> entries{street, other};
        // The kept texts are filled from the same entries before they are passed to apply(). Both
        // calls below must agree, or a search would change its result with the presence of the
        // kept texts.
        CompletedFilter::SearchableTexts texts;
        CompletedFilter::prepare(texts, entries);
        CompletedFilter filter;
        filter.query = QStringLiteral("STRASSE");
        QCOMPARE(numbers(filter.apply(entries, nowAt, calendar)), QList<int>{1});
        QCOMPARE(numbers(filter.apply(entries, nowAt, calendar, &texts)), QList<int>{1});
    }

    // Each period covers whole local days, from the first midnight up to, but not including, the
    // midnight after the last day. The start and end columns matter to the custom rows alone; the
    // others carry 0.0 there.
    void period_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<Timestamp>("start");
        QTest::addColumn<Timestamp>("end");
        QTest::addColumn<Timestamp>("completion");
        QTest::addColumn<bool>("passes");
        const int today = int(CompletedFilter::Period::today);
        const int week = int(CompletedFilter::Period::week);
        const int month = int(CompletedFilter::Period::month);
        const int custom = int(CompletedFilter::Period::custom);
        QTest::newRow("today: midnight") << today << 0.0 << 0.0 << at(2026, 3, 10) << true;
        QTest::newRow("today: tomorrow") << today << 0.0 << 0.0 << at(2026, 3, 11) << false;
        QTest::newRow("today: last second of yesterday")
            << today << 0.0 << 0.0 << at(2026, 3, 9, 23, 59, 59) << false;
        QTest::newRow("week: Monday") << week << 0.0 << 0.0 << at(2026, 3, 9) << true;
        QTest::newRow("week: Sunday before") << week << 0.0 << 0.0 << at(2026, 3, 8, 23) << false;
        QTest::newRow("month: first") << month << 0.0 << 0.0 << at(2026, 3, 1) << true;
        QTest::newRow("month: February") << month << 0.0 << 0.0 << at(2026, 2, 28, 23) << false;
        // The hours of the chosen dates do not count: a start at 15:00 on March 3 still admits
        // that day's midnight, and an end at 08:00 on March 5 admits 23:59:59.
        const Timestamp start = at(2026, 3, 3, 15), end = at(2026, 3, 5, 8);
        QTest::newRow("custom: start of first day") << custom << start << end << at(2026, 3, 3) << true;
        QTest::newRow("custom: end of last day")
            << custom << start << end << at(2026, 3, 5, 23, 59, 59) << true;
        QTest::newRow("custom: day after") << custom << start << end << at(2026, 3, 6) << false;
        QTest::newRow("custom: day before") << custom << start << end << at(2026, 3, 2, 23) << false;
        // Reversed dates are not swapped. With a start of March 5 and an end of March 3, noon on
        // the 5th passes, while noon on the 4th, which lies between the two, does not.
        QTest::newRow("custom reversed: start day")
            << custom << at(2026, 3, 5) << at(2026, 3, 3) << at(2026, 3, 5, 12) << true;
        QTest::newRow("custom reversed: end day")
            << custom << at(2026, 3, 5) << at(2026, 3, 3) << at(2026, 3, 4, 12) << false;
        QTest::newRow("custom: one day")
            << custom << at(2026, 3, 4, 9) << at(2026, 3, 4, 10) << at(2026, 3, 4, 23) << true;
    }
    void period() {
        QFETCH(int, period);
        QFETCH(Timestamp, start);
        QFETCH(Timestamp, end);
        QFETCH(Timestamp, completion);
        QFETCH(bool, passes);
        CompletedFilter filter;
        filter.period = CompletedFilter::Period(period);
        filter.startDate = start;
        filter.endDate = end;
        // The fetched column hides the helper of the same name, so the call needs the leading
        // colons.
        QCOMPARE(::passes(filter, completion), passes);
    }

    // A due day is a number of the form year, month, day and lasts until its local midnight:
    // 20250101 is met at 23:59 on January 1 and missed at 00:00 on January 2. A due date is a
    // moment, met at that very second and missed one second later. Without either, nothing is
    // late.
    void late_data() {
        QTest::addColumn<TodoSchedule>("schedule");
        QTest::addColumn<Timestamp>("completion");
        QTest::addColumn<bool>("late");
        QTest::newRow("due day, same day")
            << TodoSchedule{.dueDay = 20250101} << at(2025, 1, 1, 23, 59) << false;
        QTest::newRow("due day, next day") << TodoSchedule{.dueDay = 20250101} << at(2025, 1, 2) << true;
        // 00:30 in Berlin is still the 1st in UTC: the person's zone decides.
        QTest::newRow("due day, zone decides")
            << TodoSchedule{.dueDay = 20250101} << at(2025, 1, 2, 0, 30) << true;
        QTest::newRow("due date, exactly")
            << TodoSchedule{.dueDate = at(2026, 3, 1, 15)} << at(2026, 3, 1, 15) << false;
        QTest::newRow("due date, a second later")
            << TodoSchedule{.dueDate = at(2026, 3, 1, 15)} << at(2026, 3, 1, 15, 0, 1) << true;
        QTest::newRow("no due") << TodoSchedule{} << at(2026, 3, 1) << false;
    }
    // Each row also runs through the two settings that ask only whether there was a due day or
    // date, so their answers must be opposite and independent of the completion time.
    void late() {
        QFETCH(TodoSchedule, schedule);
        QFETCH(Timestamp, completion);
        QFETCH(bool, late);
        CompletedFilter filter;
        filter.schedule = CompletedFilter::Schedule::late;
        QCOMPARE(passes(filter, completion, schedule), late);
        filter.schedule = CompletedFilter::Schedule::noDueDate;
        QCOMPARE(passes(filter, completion, schedule), !schedule.hasDue());
        filter.schedule = CompletedFilter::Schedule::hadDueDate;
        QCOMPARE(passes(filter, completion, schedule), schedule.hasDue());
    }

    void boardRules() {
        TodoListItem active = completedTodo(1, at(2026, 3, 9));
        TodoListItem archived = completedTodo(2, at(2026, 3, 8));
        archived.board = TodoListItem::BoardSummary{.id = QUuid::createUuid(), .isArchived = true};
        CompletedFilter filter;
        filter.boardStatus = CompletedFilter::BoardStatus::archived;
        QCOMPARE(numbers(filter.apply({active, archived}, nowAt, calendar)), QList<int>{2});
        filter.boardStatus = CompletedFilter::BoardStatus::active;
        QCOMPARE(numbers(filter.apply({active, archived}, nowAt, calendar)), QList<int>{1});
        filter = CompletedFilter();
        filter.boardID = archived.board->id;
        QCOMPARE(numbers(filter.apply({active, archived}, nowAt, calendar)), QList<int>{2});
        filter.boardID = QUuid::createUuid(); // a board that is gone lets nothing through
        QVERIFY(filter.apply({active, archived}, nowAt, calendar).isEmpty());
    }

    // The two dates are read only under the custom period. Left over from an earlier choice, they
    // neither make the filter active nor keep out a completion in 2026, far beyond their range in
    // January 2020.
    void customDatesAloneChangeNothing() {
        CompletedFilter filter;
        filter.startDate = at(2020, 1, 1);
        filter.endDate = at(2020, 1, 2);
        QVERIFY(!filter.isActive());
        QVERIFY(passes(filter, at(2026, 3, 9)));
    }

    void groupsByLocalDay() {
        const QList<TodoListItem> items{
            completedTodo(1, at(2026, 3, 9, 23, 59)), completedTodo(2, at(2026, 3, 9, 9)),
            completedTodo(3, at(2026, 3, 10, 0, 1)), completedTodo(4, std::nullopt, at(2026, 3, 9, 12))};
        const QList<CompletedTodoGroup> groups = CompletedTodoGroup::groups(items, calendar);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].date, at(2026, 3, 10));
        QCOMPARE(numbers(groups[0].entries), QList<int>{3});
        QCOMPARE(groups[1].date, at(2026, 3, 9));
        QCOMPARE(numbers(groups[1].entries), (QList<int>{1, 2, 4}));
        QVERIFY(CompletedTodoGroup::groups({}, calendar).isEmpty());
    }

    // Times beyond the calendar (another writer's, or a damaged row) still sort and group: they count as
    // the calendar's nearest end, newest first, and nothing is dropped.
    void unrepresentableCompletionTimes() {
        const double infinity = std::numeric_limits<double>::infinity();
        const QList<TodoListItem> items{completedTodo(1, infinity), completedTodo(2, -infinity),
                                        completedTodo(3, std::nan("")), completedTodo(4, 1e300),
                                        completedTodo(5, at(2026, 3, 9))};
        const QList<TodoListItem> kept = CompletedFilter().apply(items, nowAt, calendar);
        QCOMPARE(numbers(kept), (QList<int>{1, 4, 5, 2, 3}));
        const QList<CompletedTodoGroup> groups = CompletedTodoGroup::groups(kept, calendar);
        // Three groups show that the times were brought to the ends: 1 and 4 share the latest day,
        // 5 stands alone on March 9, and 2 and 3 share the earliest.
        QCOMPARE(groups.size(), 3);
        QCOMPARE(numbers(groups[0].entries), (QList<int>{1, 4}));
        QCOMPARE(calendar.date(groups[0].date), QDate(4001, 1, 1));
        QCOMPARE(numbers(groups[2].entries), (QList<int>{2, 3}));
        QVERIFY(groups[2].date < groups[1].date);
        CompletedFilter today;
        today.period = CompletedFilter::Period::today;
        QVERIFY(today.apply(items, nowAt, calendar).isEmpty());
    }

    void sectionTitle_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("expected");
        QTest::newRow("today") << QDate(2026, 3, 10) << "Today";
        QTest::newRow("yesterday") << QDate(2026, 3, 9) << "Yesterday";
        QTest::newRow("earlier this year") << QDate(2026, 3, 8) << "March 8, 2026";
        QTest::newRow("an earlier year") << QDate(2019, 12, 31) << "December 31, 2019";
    }
    // Today's date and the locale are passed in, so the wording does not follow the machine's
    // settings. Only today and yesterday get a word; March 8, two days back, is already written in
    // full, with its year even within the current one.
    void sectionTitle() {
        QFETCH(QDate, day);
        QFETCH(QString, expected);
        QCOMPARE(
            completedSectionTitle(day, QDate(2026, 3, 10), QLocale(QLocale::English, QLocale::UnitedStates)),
            expected);
    }

    // The selection moves to the entry after the removed one, or to the one before it when the
    // last goes: removing C from A, B, C gives B. An entry that is not in the list yields no
    // selection.
    void selectionAfterRemoval_data() {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("expected"); // empty: none
        const QStringList abc{"A", "B", "C"};
        QTest::newRow("first") << "A" << abc << "B";
        QTest::newRow("middle") << "B" << abc << "C";
        QTest::newRow("last") << "C" << abc << "B";
        QTest::newRow("only") << "A" << QStringList{"A"} << "";
        QTest::newRow("empty list") << "A" << QStringList{} << "";
        QTest::newRow("absent") << "D" << abc << "";
        // With X at both the second and the fourth place, the answer is B, the neighbour of both,
        // and not the other X.
        QTest::newRow("twice") << "X" << QStringList{"A", "X", "B", "X"} << "B";
    }
    void selectionAfterRemoval() {
        QFETCH(QString, removed);
        QFETCH(QStringList, list);
        QFETCH(QString, expected);
        // An absent result becomes an empty string here, to match the table's way of writing none.
        QCOMPARE(selectionAfterRemoving(removed, QList<QString>(list)).value_or(QString()), expected);
    }
};

QTEST_GUILESS_MAIN(CompletedFilterTests)
#include "tst_completed_filter.moc"
