/*
 * Turns a schedule into badge text and an overdue flag, then lets the widget's size decide how
 * much of the text is kept.
 */
#include "VarnikWidget/Plugin/TodoDueBadge.h"

#include "Shared/Translate.h"

namespace varnik {

std::optional<TodoDueBadge> TodoDueBadge::make(const TodoSchedule& schedule, WidgetFamily family,
                                               Timestamp now, const QTimeZone& zone) {
    const std::optional<QString> label = schedule.dueLabel(now, zone);
    if (!label)
        return std::nullopt;
    const qint64 today = TodoSchedule::day(now, zone);
    bool overdue = false;
    std::optional<qint64> dueDay;
    if (schedule.dueDay) {
        // A due day is overdue only from the next day on, whereas a due time is overdue from that
        // very moment.
        overdue = *schedule.dueDay < today;
        dueDay = schedule.dueDay;
    } else if (schedule.dueDate) {
        overdue = *schedule.dueDate <= now;
        dueDay = TodoSchedule::day(*schedule.dueDate, zone);
    }
    if (family == WidgetFamily::systemSmall) {
        if (overdue)
            return TodoDueBadge{tr("Overdue"), true};
        if (dueDay == today)
            return TodoDueBadge{tr("Today"), false};
        return std::nullopt;
    }
    if (overdue)
        return TodoDueBadge{tr("Overdue · ") + *label, true};
    return TodoDueBadge{*label, false};
}

} // namespace varnik
