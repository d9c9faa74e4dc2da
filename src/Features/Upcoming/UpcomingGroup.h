#pragma once

#include "Features/Upcoming/TodoListItem.h"
#include "Features/Upcoming/UpcomingSection.h"

#include <QList>
#include <QSet>
#include <QTimeZone>

namespace varnik {

// One section of the Upcoming list with its todos in display order (never empty).
struct UpcomingGroup {
    UpcomingSection section = UpcomingSection::overdue;
    QList<TodoListItem> entries;

    UpcomingSection id() const { return section; }

    // The open scheduled todos of live boards (and the completed ones named in includingCompletedIDs),
    // each in the one section its schedule gives at `now` in the zone, sorted by effective date, board
    // order, entry order and id text. Sections without todos are left out.
    static QList<UpcomingGroup> groups(const QList<TodoListItem>& entries, Timestamp now,
                                       const QTimeZone& zone, const QSet<QUuid>& includingCompletedIDs);

    friend bool operator==(const UpcomingGroup&, const UpcomingGroup&) = default;
};

} // namespace varnik
