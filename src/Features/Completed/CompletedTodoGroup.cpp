#include "Features/Completed/CompletedTodoGroup.h"

#include <map>

namespace varnik {

QList<CompletedTodoGroup> CompletedTodoGroup::groups(const QList<TodoListItem>& entries,
                                                     const LocalCalendar& calendar) {
    std::vector<const TodoListItem*> pointers;
    pointers.reserve(size_t(entries.size()));
    for (const TodoListItem& item : entries)
        pointers.push_back(&item);
    return groupsOfPointers(pointers, calendar);
}

QList<CompletedTodoGroup>
CompletedTodoGroup::groupsOfPointers(const std::vector<const TodoListItem*>& entries,
                                     const LocalCalendar& calendar) {
    // A std::map keeps its elements in place, so the pointer to the current day's list stays valid
    // while other days are added.
    std::map<Timestamp, QList<TodoListItem>, std::greater<>> days;
    // Zone conversions are costly and the list mostly comes sorted by day: the bounds of the last day
    // seen answer most entries without one.
    Timestamp dayStart = 0, dayEnd = 0;
    QList<TodoListItem>* day = nullptr;
    for (const TodoListItem* item : entries) {
        const Timestamp completion = item->completionTime();
        // An entry outside the current day looks its day up again, so unsorted input still lands
        // in the right group and only costs more conversions.
        if (!day || completion < dayStart || completion >= dayEnd) {
            const QDate date = calendar.date(completion);
            dayStart = calendar.startOfDay(date);
            dayEnd = calendar.startOfDay(date.addDays(1));
            day = &days[dayStart];
        }
        day->append(*item);
    }
    QList<CompletedTodoGroup> result;
    result.reserve(qsizetype(days.size()));
    for (auto& [start, items] : days)
        result.append({.date = start, .entries = std::move(items)});
    return result;
}

} // namespace varnik
