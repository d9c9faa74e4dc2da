/*
 * Works out which texts and flags a schedule gives at one moment. The moment and the zone come in
 * as arguments, so the same input gives the same line, and overdue() decides both the wording and
 * whether the calendar symbol is wanted.
 */
#include "Features/EntryRows/TodoScheduleLine.h"

#include "Features/Common/DateTexts.h"
#include "Shared/Translate.h"

namespace varnik {

bool TodoScheduleLine::overdue(const TodoSchedule& schedule, bool completed, Timestamp now,
                               const QTimeZone& zone) {
    if (completed)
        return false;
    // The day is tested first, so a schedule holding both is judged by its day alone, never by its
    // date.
    if (schedule.dueDay)
        return *schedule.dueDay < TodoSchedule::day(now, zone);
    if (schedule.dueDate)
        return *schedule.dueDate <= now;
    return false;
}

TodoScheduleLine TodoScheduleLine::of(const TodoSchedule& schedule, bool completed, Timestamp now,
                                      const QTimeZone& zone) {
    TodoScheduleLine line;
    if (const auto label = schedule.dueLabel(now, zone)) {
        line.isOverdue = overdue(schedule, completed, now, zone);
        line.showsCalendar = !line.isOverdue && !completed;
        line.dueText = line.isOverdue ? tr("Overdue · %1").arg(*label) : tr("Due %1").arg(*label);
    }
    // A reminder that valid() rejects leaves both reminder fields empty.
    if (schedule.reminderDate && TodoSchedule::valid(*schedule.reminderDate) && !completed) {
        line.reminderText = DateTexts::dayMonthTime(*schedule.reminderDate, zone);
        line.reminderToolTip =
            tr("Reminder: %1").arg(DateTexts::abbreviatedDateTime(*schedule.reminderDate, zone));
    }
    line.accessibleText = schedule.accessibilityLabel(completed, now, zone);
    return line;
}

} // namespace varnik
