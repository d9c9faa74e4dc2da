#pragma once

#include "Platform/WidgetHosting/WidgetFamily.h"
#include "Shared/TodoSchedule.h"

#include <QString>
#include <QTimeZone>

#include <optional>

namespace varnik {

// The due badge beside a widget row: "Overdue"/"Today" on small widgets, the due label (with "Overdue · "
// in front when overdue) on the others.
struct TodoDueBadge {
    QString text;
    bool overdue = false;

    // Absent when the schedule has no due label, and on small widgets when the todo is neither overdue nor
    // due on the entry's day.
    static std::optional<TodoDueBadge> make(const TodoSchedule& schedule, WidgetFamily family, Timestamp now,
                                            const QTimeZone& zone);

    friend bool operator==(const TodoDueBadge&, const TodoDueBadge&) = default;
};

} // namespace varnik
