/*
 * Validates schedules and picks the moment that orders them, leaving calendar arithmetic to
 * CalendarDays.
 */
#include "Shared/TodoSchedule.h"

#include "Shared/CalendarDays.h"

namespace varnik {

std::optional<Timestamp> TodoSchedule::date(qint64 dayNumber, const QTimeZone& zone) {
    return CalendarDays::noonOfDay(dayNumber, zone);
}

qint64 TodoSchedule::day(Timestamp t, const QTimeZone& zone) {
    return CalendarDays::dayNumber(t, zone);
}

bool TodoSchedule::isValid() const {
    // An all-day due excludes a timed one; UTC skips no day, so only an unreal day number fails
    // the lookup.
    if (dueDay && (dueDate || !date(*dueDay, QTimeZone::utc())))
        return false;
    if (dueDate && !valid(*dueDate))
        return false;
    // A window needs a timed end strictly after its start.
    if (dueStartDate && (!valid(*dueStartDate) || dueDay || !dueDate || !(*dueStartDate < *dueDate)))
        return false;
    if (reminderDate && !valid(*reminderDate))
        return false;
    return true;
}

std::optional<Timestamp> TodoSchedule::effectiveDate(const QTimeZone& zone) const {
    if (dueDay) {
        if (const auto noon = date(*dueDay, zone))
            return noon;
        // An unreal day number ends here as absent, without trying the reminder.
        return date(*dueDay, QTimeZone::utc());
    }
    if (dueDate && valid(*dueDate))
        return dueDate;
    if (reminderDate && valid(*reminderDate))
        return reminderDate;
    return std::nullopt;
}

} // namespace varnik
