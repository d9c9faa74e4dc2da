#pragma once

#include "Shared/Timestamp.h"
#include "Shared/TodoSchedule.h"

#include <QString>
#include <QTimeZone>

#include <optional>

namespace varnik {

// What the one-line summary of a todo's schedule shows at a moment: the due part (overdue in red, else
// with the calendar symbol while open) and, for an open todo, the reminder part.
struct TodoScheduleLine {
    std::optional<QString> dueText; // "Due Today · 9:30 AM" or "Overdue · Yesterday"
    bool isOverdue = false;
    bool showsCalendar = false;
    std::optional<QString> reminderText;    // day, month and time
    std::optional<QString> reminderToolTip; // "Reminder: " and the full date
    QString accessibleText;

    static TodoScheduleLine of(const TodoSchedule& schedule, bool completed, Timestamp now,
                               const QTimeZone& zone);
    // A completed todo never is; a due day from the next day on; a due date from its moment on.
    static bool overdue(const TodoSchedule& schedule, bool completed, Timestamp now, const QTimeZone& zone);
};

} // namespace varnik
