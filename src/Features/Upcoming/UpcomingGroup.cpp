#include "Features/Upcoming/UpcomingGroup.h"

#include "Shared/UuidText.h"

#include <map>

namespace varnik {

namespace {

// The items are sorted by reference and copied once into their section.
struct Classified {
    const TodoListItem* item;
    Timestamp effectiveDate;
};

QDate localDate(Timestamp t, const QTimeZone& zone) {
    return dateTimeFromTimestamp(t).toTimeZone(zone).date();
}

UpcomingSection sectionOf(const TodoListItem& item, Timestamp effective, Timestamp now, qint64 today,
                          const QDate& todayDate, const QTimeZone& zone) {
    const TodoSchedule& schedule = item.entry.schedule;
    if (schedule.dueDay) {
        if (*schedule.dueDay < today)
            return UpcomingSection::overdue;
    } else if (schedule.dueDate && *schedule.dueDate <= now) {
        return UpcomingSection::overdue;
    }
    // With nothing due, the effective date comes from the reminder; once past, it gets its own
    // section rather than counting as overdue.
    if (!schedule.hasDue() && effective < now)
        return UpcomingSection::reminderOnly;
    const qint64 effectiveDay = schedule.dueDay ? *schedule.dueDay : TodoSchedule::day(effective, zone);
    if (effectiveDay == today)
        return UpcomingSection::today;
    // Three weeks on is later in any zone (no zone ever turned its clocks back a week): the local date,
    // slow to find, is needed only for what is nearer.
    if (effective - now > 21 * 86400.0)
        return UpcomingSection::later;
    const QDate effectiveDate = localDate(effective, zone);
    if (!effectiveDate.isValid() || !todayDate.isValid())
        return UpcomingSection::next3Days;
    const qint64 days = todayDate.daysTo(effectiveDate);
    // Counted in calendar days from today. If today is the 10th, the 13th (3) falls in next3Days,
    // the 14th to the 17th (4 to 7) in next7Days, the 18th to the 24th (8 to 14) in next2Weeks,
    // and the 25th in later.
    if (days < 4)
        return UpcomingSection::next3Days;
    if (days <= 7)
        return UpcomingSection::next7Days;
    if (days <= 14)
        return UpcomingSection::next2Weeks;
    return UpcomingSection::later;
}

bool precedes(const Classified& left, const Classified& right) {
    if (left.effectiveDate != right.effectiveDate)
        return left.effectiveDate < right.effectiveDate;
    const qint64 leftBoard = left.item->board ? left.item->board->sortOrder : 0;
    const qint64 rightBoard = right.item->board ? right.item->board->sortOrder : 0;
    if (leftBoard != rightBoard)
        return leftBoard < rightBoard;
    if (left.item->sortOrder != right.item->sortOrder)
        return left.item->sortOrder < right.item->sortOrder;
    return compareIdentifierText(left.item->id(), right.item->id()) < 0;
}

} // namespace

QList<UpcomingGroup> UpcomingGroup::groups(const QList<TodoListItem>& entries, Timestamp now,
                                           const QTimeZone& zone, const QSet<QUuid>& includingCompletedIDs) {
    const qint64 today = TodoSchedule::day(now, zone);
    const QDate todayDate = localDate(now, zone);
    std::map<UpcomingSection, std::vector<Classified>> sections;
    for (const TodoListItem& item : entries) {
        const BoardEntrySnapshot& entry = item.entry;
        if (entry.type != EntryType::todo)
            continue;
        if (entry.isCompleted && !includingCompletedIDs.contains(entry.id))
            continue;
        if (entry.schedule.isEmpty() || !item.board || item.board->isArchived)
            continue;
        const std::optional<Timestamp> effective = entry.schedule.effectiveDate(zone);
        if (!effective)
            continue;
        sections[sectionOf(item, *effective, now, today, todayDate, zone)].push_back({&item, *effective});
    }
    QList<UpcomingGroup> result;
    for (auto& [section, todos] : sections) { // std::map walks the sections in their order
        std::sort(todos.begin(), todos.end(), precedes);
        UpcomingGroup group{.section = section};
        group.entries.reserve(qsizetype(todos.size()));
        for (const Classified& todo : todos)
            group.entries.append(*todo.item);
        result.append(std::move(group));
    }
    return result;
}

} // namespace varnik
