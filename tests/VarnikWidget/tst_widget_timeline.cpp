// The widget's timelines: which entry comes back and when the host is asked to reload.

#include "Persistence/SharedModelContainer.h"
#include "Reminders/ReminderFixtures.h"
#include "Support/FifoProbe.h"
#include "Support/TestSupport.h"
#include "VarnikWidget/Plugin/TodoTimelineProvider.h"

using namespace varnik;
using namespace varnik::test;

namespace {

// Splits a text like "2026-06-10T12:00:00" into its first ten characters and what follows the "T"
// at index 10. The text carries no offset, so the zone must be given, and the same text means
// another moment in another zone.
Timestamp at(const QString& text, const QTimeZone& zone) {
    return timestampFromDateTime(QDateTime(QDate::fromString(text.left(10), Qt::ISODate),
                                           QTime::fromString(text.mid(11), Qt::ISODate), zone));
}

// A plain function, because the clock hook is given its address. Noon is taken in the system's
// zone, the one in which the timeline tests expect midnight.
Timestamp fixedNoon() {
    return at(QStringLiteral("2026-06-10T12:00:00"), QTimeZone::systemTimeZone());
}

} // namespace

class WidgetTimelineTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The replaced clock would otherwise stay in force for later tests, as it is not tied to any
    // one object.
    void cleanup() { setClockForTesting(nullptr); }

    void reloadDate_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("entryDate");
        QTest::addColumn<QStringList>("dueDates");
        QTest::addColumn<QString>("expected"); // the reload moment less its 0.1 s

        const QString berlin = QStringLiteral("Europe/Berlin");
        QTest::newRow("no due date: next midnight")
            << berlin << "2026-06-10T09:00:00" << QStringList{} << "2026-06-11T00:00:00";
        QTest::newRow("due later today")
            << berlin << "2026-06-10T09:00:00" << QStringList{"2026-06-10T10:00:00"} << "2026-06-10T10:00:00";
        QTest::newRow("earliest of several")
            << berlin << "2026-06-10T09:00:00" << QStringList{"2026-06-10T15:00:00", "2026-06-10T11:30:00"}
            << "2026-06-10T11:30:00";
        QTest::newRow("due at the entry's moment does not count")
            << berlin << "2026-06-10T09:00:00" << QStringList{"2026-06-10T09:00:00"} << "2026-06-11T00:00:00";
        // Past dates are dropped before the earliest is picked: 08:00 is the smallest of the two
        // but lies before 09:00, so 18:00 wins.
        QTest::newRow("earlier due does not count")
            << berlin << "2026-06-10T09:00:00" << QStringList{"2026-06-10T08:00:00", "2026-06-10T18:00:00"}
            << "2026-06-10T18:00:00";
        QTest::newRow("due after midnight waits for midnight")
            << berlin << "2026-06-10T23:00:00" << QStringList{"2026-06-11T08:00:00"} << "2026-06-11T00:00:00";
        // The next midnight has to come from the calendar. Adding 24 hours to the start of 29
        // March would give 01:00 on 30 March, an hour late.
        QTest::newRow("spring forward: a 23-hour day")
            << berlin << "2026-03-29T12:00:00" << QStringList{} << "2026-03-30T00:00:00";
        QTest::newRow("the day before spring forward")
            << berlin << "2026-03-28T23:30:00" << QStringList{} << "2026-03-29T00:00:00";
        // The opposite case: 24 hours after the start of 25 October it is only 23:00 on the same
        // day. The entry's 01:30 comes before the repeated hour, so it names a single moment.
        QTest::newRow("fall back: a 25-hour day")
            << berlin << "2026-10-25T01:30:00" << QStringList{} << "2026-10-26T00:00:00";
        // On this date the clocks in São Paulo went from 00:00 straight to 01:00, so the day's
        // first moment is 01:00 and a midnight built by hand would not exist.
        QTest::newRow("midnight skipped: the day starts at one")
            << QStringLiteral("America/Sao_Paulo") << "2018-11-03T12:00:00" << QStringList{}
            << "2018-11-04T01:00:00";
        QTest::newRow("due before a skipped midnight")
            << QStringLiteral("America/Sao_Paulo") << "2018-11-03T23:00:00"
            << QStringList{"2018-11-03T23:30:00"} << "2018-11-03T23:30:00";
    }
    void reloadDate() {
        QFETCH(QString, zone);
        QFETCH(QString, entryDate);
        QFETCH(QStringList, dueDates);
        QFETCH(QString, expected);
        const QTimeZone timeZone(zone.toUtf8());
        // Stops here when the machine lacks data for the zone, rather than failing later with a
        // puzzling date.
        QVERIFY(timeZone.isValid());
        TodoWidgetEntry entry;
        entry.date = at(entryDate, timeZone);
        // Start times, reminders and due days play no part.
        TodoSchedule dayOnly;
        dayOnly.dueDay = 20260610;
        // This reminder comes a minute after the entry's date, earlier than any expected reload.
        // If reminders counted, the first row would give 09:01 instead of midnight.
        dayOnly.reminderDate = entry.date + 60;
        entry.todos.append({QUuid::createUuid(), QStringLiteral("day"), dayOnly});
        for (const QString& due : dueDates) {
            TodoSchedule timed;
            timed.dueDate = at(due, timeZone);
            entry.todos.append({QUuid::createUuid(), due, timed});
        }
        // The extra tenth of a second puts the reload just past the moment: something due at
        // 10:00:00 reloads at 10:00:00.1, when it is already due.
        QCOMPARE(TodoTimelineProvider::reloadDate(entry, timeZone), at(expected, timeZone) + 0.1);
    }

    void anUnrepresentableEntryDateWaitsAnHour() {
        TodoWidgetEntry entry;
        entry.date = distantFuture + 10;
        // No next midnight can be worked out for such a date, so the result is the entry's date
        // plus 3600 s and the usual 0.1 s.
        QCOMPARE(TodoTimelineProvider::reloadDate(entry, QTimeZone::utc()), distantFuture + 10 + 3600.1);
    }

    void placeholderAndGalleryShowTheSample() {
        SharedStoreFile store;
        int opened = 0;
        // Wraps the store's factory to count how often it is called, which shows whether the
        // provider touched the store at all.
        const TodoTimelineProvider provider{[&] {
            ++opened;
            return store.factory()();
        }};
        QCOMPARE(TodoTimelineProvider::placeholder(), TodoWidgetEntry::preview());
        // Only isPreview differs from the later snapshot call that does open the store; the size
        // and the empty configuration are the same.
        QCOMPARE(provider.snapshot({}, {.family = WidgetFamily::systemLarge, .isPreview = true}),
                 TodoWidgetEntry::preview());
        QCOMPARE(opened, 0);
        QCOMPARE(TodoWidgetEntry::preview().todos.size(), 5);
        QCOMPARE(TodoWidgetEntry::preview().todos.first().content, QStringLiteral("Plan the week"));
        // Outside a gallery the snapshot reads the store.
        provider.snapshot({}, {.family = WidgetFamily::systemLarge});
        QCOMPARE(opened, 1);
    }

    void aStoreThatIsNotPreparedGivesTheUnavailableEntry() {
        setClockForTesting(&fixedNoon);
        const QString missing = homePath(QStringLiteral("nowhere/Primary.store"));
        LogCapture log;
        const TodoTimelineProvider provider{SharedStoreFile::factory(missing)};
        const auto timeline = provider.timeline({}, {.family = WidgetFamily::systemMedium});
        QVERIFY(timeline.entry.unavailable);
        QCOMPARE(timeline.entry.boardName, QStringLiteral("Inbox"));
        QVERIFY(timeline.entry.todos.isEmpty());
        QVERIFY(!timeline.entry.boardID);
        QCOMPARE(log.count(QStringLiteral("Unable to load shared store: ")), 1);
        // A failed read must not leave a new store behind at the path.
        QVERIFY(!QFileInfo::exists(missing));
        const QTimeZone zone = QTimeZone::systemTimeZone();
        QCOMPARE(timeline.reloadAfter, at(QStringLiteral("2026-06-11T00:00:00"), zone) + 0.1);
    }

    // A named pipe in place of the store: the widget shows its unavailable entry at once, without ever
    // opening the pipe (a read-only open of it would wait for a writer for good).
    void aStoreThatIsNoFileGivesTheUnavailableEntryAtOnce() {
        setClockForTesting(&fixedNoon);
        // The folder has to exist before a pipe can be made in it.
        QVERIFY(QDir().mkpath(homePath(QStringLiteral("pipe"))));
        FifoProbe pipe(homePath(QStringLiteral("pipe/Primary.store")));
        LogCapture log;
        const TodoTimelineProvider provider{SharedStoreFile::factory(pipe.path())};
        const auto timeline = provider.timeline({}, {.family = WidgetFamily::systemSmall});
        QVERIFY(!pipe.wasOpened());
        QVERIFY(timeline.entry.unavailable);
        QCOMPARE(log.count(QStringLiteral("Unable to load shared store: ")), 1);
    }

    void onlyShownRowsDecideTheReload() {
        setClockForTesting(&fixedNoon);
        SharedStoreFile store;
        auto& context = store.seed->mainContext();
        Board* board = addBoard(context, QStringLiteral("Work"));
        for (int i = 0; i < 6; ++i) {
            // The sixth todo is due in an hour but a medium widget shows five.
            Entry* todo = addTodo(context, board, QStringLiteral("t%1").arg(i), std::nullopt,
                                  i == 5 ? std::optional(fixedNoon() + 3600) : std::nullopt);
            todo->setSortOrder(i);
        }
        QVERIFY(context.save());
        const TodoTimelineProvider provider{store.factory()};
        const TodoWidgetConfiguration configuration{WidgetBoardEntity{board->id(), board->name()}};
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const auto medium = provider.timeline(configuration, {.family = WidgetFamily::systemMedium});
        QCOMPARE(medium.entry.todos.size(), 5);
        QCOMPARE(medium.reloadAfter, at(QStringLiteral("2026-06-11T00:00:00"), zone) + 0.1);
        const auto large = provider.timeline(configuration, {.family = WidgetFamily::systemLarge});
        QCOMPARE(large.reloadAfter, fixedNoon() + 3600.1);
    }
};

VARNIK_TEST_MAIN(WidgetTimelineTests)
#include "tst_widget_timeline.moc"
