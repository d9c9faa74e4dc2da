#pragma once

#include "Features/Completed/LocalCalendar.h"
#include "Features/Upcoming/TodoListItem.h"

#include <QList>

namespace varnik {

// The completed todos of one local day, in the order they came in; groups run newest day first.
struct CompletedTodoGroup {
    Timestamp date = 0; // the start of the day
    QList<TodoListItem> entries;

    Timestamp id() const { return date; }

    // Taken by value: a list handed over (the filter's fresh result) is moved into the groups, not copied.
    static QList<CompletedTodoGroup> groups(QList<TodoListItem> entries, const LocalCalendar& calendar);

    friend bool operator==(const CompletedTodoGroup&, const CompletedTodoGroup&) = default;
};

} // namespace varnik
