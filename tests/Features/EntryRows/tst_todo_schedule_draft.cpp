#include "Features/EntryRows/TodoScheduleDraft.h"
#include "Shared/CalendarDays.h"
#include "Shared/EntryServiceError.h"

#include <QTest>

using namespace varnik;

namespace {

const QTimeZone berlin("Europe/Berlin");

// The result is dereferenced without a test, so pass only dates and times that CalendarDays can
// resolve in Berlin.
Timestamp at(int year, int month, int day, int hour, int minute, int second = 0) {
    return *CalendarDays::timestampOfLocal(QDate(year, month, day), QTime(hour, minute, second), berlin);
}

// The default reminder time counts in minutes from midnight, so 540 is 09:00. It matters where a
// due day has no time of its own.
TodoScheduleDraft loaded(const TodoSchedule& original, Timestamp now, int defaultMinutes = 540) {
    return TodoScheduleDraft(
        {.original = original, .now = now, .zone = berlin, .defaultReminderMinutes = defaultMinutes});
}

using Preset = std::optional<TodoReminderPreset>;

} // namespace

// Test data columns find their values by meta type, so both types are declared before addColumn
// and QFETCH use them.
Q_DECLARE_METATYPE(TodoSchedule)
Q_DECLARE_METATYPE(Preset)

class TodoScheduleDraftTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The dates hold usable starting values even while their switches are off: with now at
    // 14:20:30, the start is 13:20:30 and the reminder 15:20:30. None of them reaches draft()
    // until its part is switched on.
    void emptyOriginalStartsFromNow() {
        const Timestamp now = at(2025, 6, 10, 14, 20, 30);
        const auto draft = loaded({}, now);
        QVERIFY(!draft.hasDue() && !draft.hasTime() && !draft.hasWindow() && !draft.hasReminder());
        QCOMPARE(draft.due(), now);
        QCOMPARE(draft.start(), now - 3600);
        QCOMPARE(draft.reminder(), now + 3600);
        QVERIFY(!draft.reminderPreset());
        QVERIFY(draft.draft().isEmpty());
        QVERIFY(draft.check(now).ok());
        QVERIFY(!draft.reminderChanged());
    }

    // A schedule stores only the reminder's date, so the preset has to be recognised from its
    // distance to the due date. Whether or not one matches, the untouched draft must give back the
    // schedule it was loaded from.
    void loadsPreset_data() {
        QTest::addColumn<TodoSchedule>("original");
        QTest::addColumn<int>("defaultMinutes");
        QTest::addColumn<Preset>("expected");
        const Timestamp ten = at(2025, 6, 10, 10, 0);
        QTest::newRow("15 minutes before a due time")
            << TodoSchedule{.dueDate = ten, .reminderDate = ten - 900} << 540
            << Preset(TodoReminderPreset::fifteenMinutes);
        QTest::newRow("20 minutes before is custom")
            << TodoSchedule{.dueDate = ten, .reminderDate = ten - 1200} << 540 << Preset();
        QTest::newRow("due day, 09:00 the day before")
            << TodoSchedule{.dueDay = 20250610, .reminderDate = at(2025, 6, 9, 9, 0)} << 540
            << Preset(TodoReminderPreset::oneDay);
        // With 480 the day-before preset would mean 08:00, so the stored 09:00 no longer matches
        // it.
        QTest::newRow("due day, another default time is custom")
            << TodoSchedule{.dueDay = 20250610, .reminderDate = at(2025, 6, 9, 9, 0)} << 480 << Preset();
        QTest::newRow("reminder without due stays custom")
            << TodoSchedule{.reminderDate = ten} << 540 << Preset();
        // Clocks go forward on 30 March 2025, so these two moments are 167 hours apart, not 168.
        // Matching by a fixed number of seconds would miss the preset.
        QTest::newRow("week across the clock change keeps the time of day")
            << TodoSchedule{.dueDate = at(2025, 4, 2, 10, 0), .reminderDate = at(2025, 3, 26, 10, 0)} << 540
            << Preset(TodoReminderPreset::oneWeek);
    }
    void loadsPreset() {
        QFETCH(TodoSchedule, original);
        QFETCH(int, defaultMinutes);
        QFETCH(Preset, expected);
        const auto draft = loaded(original, at(2025, 1, 1, 8, 0), defaultMinutes);
        QCOMPARE(draft.reminderPreset(), expected);
        QCOMPARE(draft.draft(), original);
    }

    // A due day is a number of the form yyyymmdd without a time. Noon stands in for it while
    // editing and must not leak into the saved schedule as a due time.
    void dueDayLoadsAsNoonAndSavesUnchanged() {
        const TodoSchedule original{.dueDay = 20251026}; // the autumn clock change in Berlin
        const auto draft = loaded(original, at(2025, 10, 1, 8, 0));
        QVERIFY(draft.hasDue() && !draft.hasTime());
        QCOMPARE(draft.due(), at(2025, 10, 26, 12, 0));
        QCOMPARE(draft.draft(), original);
    }

    // Presets of days and weeks keep the local time of day, while the hour preset counts elapsed
    // seconds. Without a due time, the default reminder time on the due day is the starting point.
    void presetsAcrossDaylightSaving_data() {
        QTest::addColumn<Timestamp>("due");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<int>("defaultMinutes");
        QTest::addColumn<int>("preset");
        QTest::addColumn<Timestamp>("expected");
        using P = TodoReminderPreset;
        QTest::newRow("week before, spring change")
            << at(2025, 4, 2, 10, 0) << true << 540 << int(P::oneWeek) << at(2025, 3, 26, 10, 0);
        QTest::newRow("day before, autumn change")
            << at(2025, 10, 27, 10, 0) << true << 540 << int(P::oneDay) << at(2025, 10, 26, 10, 0);
        // 02:00 to 03:00 does not exist on this day, so one elapsed hour before 03:30 is 01:30 on
        // the clock.
        QTest::newRow("hour before across the gap")
            << at(2025, 3, 30, 3, 30) << true << 540 << int(P::oneHour) << at(2025, 3, 30, 3, 30) - 3600;
        QTest::newRow("due day counts from the default time")
            << at(2025, 6, 10, 12, 0) << false << 480 << int(P::twoDays) << at(2025, 6, 8, 8, 0);
        // 150 minutes is 02:30, which the clock skips on this day; the reminder lands an hour
        // later, at 03:30.
        QTest::newRow("default time in the gap moves forward")
            << at(2025, 3, 30, 12, 0) << false << 150 << int(P::atDueTime) << at(2025, 3, 30, 3, 30);
    }
    void presetsAcrossDaylightSaving() {
        QFETCH(Timestamp, due);
        QFETCH(bool, hasTime);
        QFETCH(int, defaultMinutes);
        QFETCH(int, preset);
        QFETCH(Timestamp, expected);
        auto draft = loaded({}, at(2025, 1, 1, 8, 0), defaultMinutes);
        draft.setHasDue(true);
        draft.setHasTime(hasTime);
        draft.setDue(due);
        draft.setHasReminder(true);
        draft.setReminderPreset(TodoReminderPreset(preset));
        QCOMPARE(draft.reminder(), expected);
        QCOMPARE(draft.draft().reminderDate, std::optional<Timestamp>(expected));
    }

    // Minutes of a day run from 0 to 1439, so neither value names a time. The due date has no time
    // either, which leaves the preset nothing to count from, and the reminder stays at its initial
    // hour after now.
    void noPresetDateKeepsTheReminder_data() {
        QTest::addColumn<int>("defaultMinutes");
        QTest::newRow("1440 minutes") << 1440;
        QTest::newRow("negative") << -1;
    }
    void noPresetDateKeepsTheReminder() {
        QFETCH(int, defaultMinutes);
        const Timestamp now = at(2025, 6, 1, 8, 0);
        auto draft = loaded({}, now, defaultMinutes);
        draft.setHasDue(true);
        draft.setHasReminder(true);
        draft.setReminderPreset(TodoReminderPreset::oneWeek);
        QCOMPARE(draft.reminder(), now + 3600);
        QCOMPARE(draft.draft().reminderDate, std::optional<Timestamp>(now + 3600));
    }

    // A window is saved in whole minutes and on the due date's day. A start after the end is still
    // returned by draft() as entered, neither swapped nor dropped; it is check() that refuses it.
    void window_data() {
        QTest::addColumn<Timestamp>("start");
        QTest::addColumn<Timestamp>("due");
        QTest::addColumn<bool>("invalid");
        QTest::addColumn<std::optional<Timestamp>>("savedStart");
        QTest::addColumn<Timestamp>("savedEnd");
        QTest::newRow("start after end")
            << at(2025, 6, 10, 14, 0) << at(2025, 6, 10, 13, 0) << true
            << std::optional<Timestamp>(at(2025, 6, 10, 14, 0)) << at(2025, 6, 10, 13, 0);
        QTest::newRow("seconds dropped")
            << at(2025, 6, 10, 9, 15, 20) << at(2025, 6, 10, 10, 30, 45) << false
            << std::optional<Timestamp>(at(2025, 6, 10, 9, 15)) << at(2025, 6, 10, 10, 30);
        // Only 09:00 is taken from the start; its day, 9 June, gives way to the due date's 11
        // June.
        QTest::newRow("start on another day takes its time")
            << at(2025, 6, 9, 9, 0) << at(2025, 6, 11, 10, 0) << false
            << std::optional<Timestamp>(at(2025, 6, 11, 9, 0)) << at(2025, 6, 11, 10, 0);
    }
    void window() {
        QFETCH(Timestamp, start);
        QFETCH(Timestamp, due);
        QFETCH(bool, invalid);
        QFETCH(std::optional<Timestamp>, savedStart);
        QFETCH(Timestamp, savedEnd);
        auto draft = loaded({}, at(2025, 6, 1, 8, 0));
        draft.setHasDue(true);
        draft.setHasTime(true);
        draft.setHasWindow(true);
        draft.setDue(due);
        draft.setStart(start);
        QCOMPARE(draft.windowIsInvalid(), invalid);
        QCOMPARE(draft.draft().dueStartDate, savedStart);
        QCOMPARE(draft.draft().dueDate, std::optional<Timestamp>(savedEnd));
        QCOMPARE(draft.check(at(2025, 6, 1, 8, 0)).ok(), !invalid);
    }

    // Rounding down to the minute belongs to windows: a lone due time of 10:30:45 is saved to the
    // second.
    void dueTimeWithoutWindowKeepsSeconds() {
        auto draft = loaded({}, at(2025, 6, 1, 8, 0));
        draft.setHasDue(true);
        draft.setHasTime(true);
        draft.setDue(at(2025, 6, 10, 10, 30, 45));
        QCOMPARE(draft.draft().dueDate, std::optional<Timestamp>(at(2025, 6, 10, 10, 30, 45)));
    }

    void pastReminders_data() {
        QTest::addColumn<TodoSchedule>("original");
        QTest::addColumn<Timestamp>("reminder");
        QTest::addColumn<bool>("past");
        const Timestamp now = at(2025, 6, 10, 12, 0);
        const TodoSchedule stored{.reminderDate = now - 7200};
        QTest::newRow("unchanged past reminder passes") << stored << now - 7200 << false;
        QTest::newRow("changed to now") << stored << now << true;
        QTest::newRow("changed to earlier") << TodoSchedule{} << now - 60 << true;
        QTest::newRow("changed to later") << stored << now + 1 << false;
    }
    void pastReminders() {
        QFETCH(TodoSchedule, original);
        QFETCH(Timestamp, reminder);
        QFETCH(bool, past);
        const Timestamp now = at(2025, 6, 10, 12, 0);
        auto draft = loaded(original, now);
        draft.setHasReminder(true);
        draft.setReminder(reminder);
        QCOMPARE(draft.reminderIsPast(now), past);
        const Status status = draft.check(now);
        QCOMPARE(status.ok(), !past);
        if (past)
            QVERIFY(status.error().is(EntryServiceError::pastReminder));
    }

    // Without a due date a preset has nothing to count from, so the date it last gave, 09:00 for a
    // due time of 10:00, stays as a fixed reminder. The whole schedule is compared, so a leftover
    // due date would fail too.
    void turningDueOffMakesTheReminderCustom() {
        auto draft = loaded({}, at(2025, 6, 1, 8, 0));
        draft.setHasDue(true);
        draft.setHasTime(true);
        draft.setDue(at(2025, 6, 10, 10, 0));
        draft.setHasReminder(true);
        draft.setReminderPreset(TodoReminderPreset::oneHour);
        draft.setHasDue(false);
        QVERIFY(!draft.reminderPreset());
        const TodoSchedule expected{.reminderDate = at(2025, 6, 10, 9, 0)};
        QCOMPARE(draft.draft(), expected);
    }

    // Setting the value the reminder already has is not a change and leaves the message standing.
    void aChangedReminderClearsTheError() {
        auto draft = loaded({}, at(2025, 6, 1, 8, 0));
        draft.setErrorMessage(QStringLiteral("failed"));
        draft.setReminder(draft.reminder());
        QVERIFY(draft.errorMessage());
        draft.setReminder(draft.reminder() + 60);
        QVERIFY(!draft.errorMessage());
    }

    // The shortcut counts days from the moment passed in, not from the current due date, and takes
    // over only the due date's time of day. It does not switch the due time on.
    void shortcutKeepsTheTimeOfDay() {
        auto draft = loaded({}, at(2025, 6, 1, 8, 0));
        draft.setHasDue(true);
        draft.setDue(at(2025, 6, 10, 23, 30));
        draft.applyDueShortcut(1, at(2025, 6, 10, 12, 0));
        QCOMPARE(draft.due(), at(2025, 6, 11, 23, 30));
        // The week crosses the spring clock change: adding 7 times 86400 seconds to 23:30 on 24
        // March would give 00:30 on 1 April.
        draft.applyDueShortcut(7, at(2025, 3, 24, 12, 0));
        QCOMPARE(draft.due(), at(2025, 3, 31, 23, 30));
        QVERIFY(draft.hasDue() && !draft.hasTime());
    }
};

// The draft is tested without widgets, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TodoScheduleDraftTest)
#include "tst_todo_schedule_draft.moc"
