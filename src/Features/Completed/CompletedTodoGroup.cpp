#include "Features/Completed/CompletedTodoGroup.h"

#include <map>

namespace varnik {

QList<CompletedTodoGroup> CompletedTodoGroup::groups(const QList<TodoListItem>& entries,
                                                     const LocalCalendar& calendar) {
    std::map<Timestamp, QList<TodoListItem>, std::greater<>> days;
    for (const TodoListItem& item : entries)
        days[calendar.startOfDay(item.completionTime())].append(item);
    QList<CompletedTodoGroup> result;
    result.reserve(qsizetype(days.size()));
    for (auto& [day, items] : days)
        result.append({.date = day, .entries = std::move(items)});
    return result;
}

} // namespace varnik
