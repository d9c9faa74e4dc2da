#pragma once

#include "Features/Completed/LocalCalendar.h"
#include "Features/Upcoming/TodoListItem.h"

#include <QList>

#include <vector>

namespace varnik {

// The completed todos of one local day, in the order they came in; groups run newest day first.
struct CompletedTodoGroup {
    Timestamp date = 0; // the start of the day
    QList<TodoListItem> entries;

    Timestamp id() const { return date; }

    static QList<CompletedTodoGroup> groups(const QList<TodoListItem>& entries,
                                            const LocalCalendar& calendar);
    // The same from pointers (the filter's `passing`): each todo is copied once, into its day.
    static QList<CompletedTodoGroup> groupsOfPointers(const std::vector<const TodoListItem*>& entries,
                                                      const LocalCalendar& calendar);

    friend bool operator==(const CompletedTodoGroup&, const CompletedTodoGroup&) = default;
};

} // namespace varnik
