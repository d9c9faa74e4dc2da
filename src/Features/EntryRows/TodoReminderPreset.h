#pragma once

#include <QString>

#include <array>
#include <optional>

namespace varnik {

// A reminder counted back from a todo's deadline. No preset means a custom reminder date.
enum class TodoReminderPreset { atDueTime, fifteenMinutes, oneHour, oneDay, twoDays, oneWeek };

inline constexpr std::array<TodoReminderPreset, 6> allTodoReminderPresets{
    TodoReminderPreset::atDueTime, TodoReminderPreset::fifteenMinutes, TodoReminderPreset::oneHour,
    TodoReminderPreset::oneDay,    TodoReminderPreset::twoDays,        TodoReminderPreset::oneWeek};

// "At due time", "15 minutes before", … (translated).
QString title(TodoReminderPreset preset);

} // namespace varnik
