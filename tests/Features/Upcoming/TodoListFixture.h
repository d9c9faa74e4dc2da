#pragma once

#include "Features/Upcoming/TodoListItem.h"

#include <QDateTime>
#include <QTimeZone>

namespace varnik::testing {

inline const QTimeZone& berlin() {
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// Wall-clock time in the zone: at(2040, 1, 1) is midnight in Berlin, 23:00 UTC the day before.
inline Timestamp at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                    const QTimeZone& zone = berlin()) {
    return timestampFromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone));
}

// An open todo on an active board with sort order 0, unless changed afterwards.
inline TodoListItem todo(const TodoSchedule& schedule, int number = 1) {
    TodoListItem item;
    // Zero-padded to the last group's 12 digits, so 7 ends in 000000000007 and equal numbers give
    // equal ids.
    item.entry.id = QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(number, 12, 10, QLatin1Char('0')));
    item.entry.type = EntryType::todo;
    item.entry.schedule = schedule;
    item.entry.content = QStringLiteral("todo %1").arg(number);
    item.board = TodoListItem::BoardSummary{
        .id = QUuid(QStringLiteral("10000000-0000-0000-0000-000000000001")), .name = QStringLiteral("Inbox")};
    // Entry and summary must name the same board.
    item.entry.boardID = item.board->id;
    return item;
}

inline TodoListItem completedTodo(int number, std::optional<Timestamp> completedAt, Timestamp updatedAt = 0) {
    TodoListItem item = todo({}, number);
    item.entry.isCompleted = true;
    item.entry.completedAt = completedAt;
    item.entry.updatedAt = updatedAt;
    return item;
}

} // namespace varnik::testing
