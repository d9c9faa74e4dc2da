#pragma once

#include "Shared/TodoSchedule.h"

#include <QString>
#include <QUuid>

namespace varnik {

// One row of the widget: an open todo as it was read.
struct WidgetTodoItem {
    QUuid id;
    // The todo's text, cut to its preview when it is over the content limits.
    QString content;
    TodoSchedule schedule;

    friend bool operator==(const WidgetTodoItem&, const WidgetTodoItem&) = default;
};

} // namespace varnik
