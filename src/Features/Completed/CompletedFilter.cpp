#include "Features/Completed/CompletedFilter.h"

#include "Services/SearchMatcher.h"
#include "Shared/UuidText.h"

#include <QCoreApplication>

#include <algorithm>

namespace varnik {

namespace {

// Half open, so a completion at the very start of a day belongs to that day alone and neighbouring
// windows never share a moment.
struct Window {
    Timestamp start;
    Timestamp end; // exclusive
};

// No window means no limit on the completion time, which is also the answer for the day, week and
// month periods when today is not a valid date. Ends are found as the start of a later day, not by
// adding hours, since a day on which the clocks change is not 24 hours long.
std::optional<Window> windowOf(const CompletedFilter& filter, Timestamp now, const LocalCalendar& calendar) {
    const QDate today = calendar.date(now);
    switch (filter.period) {
    case CompletedFilter::Period::any:
        return std::nullopt;
    case CompletedFilter::Period::today:
        if (!today.isValid())
            return std::nullopt;
        return Window{calendar.startOfDay(today), calendar.startOfDay(today.addDays(1))};
    case CompletedFilter::Period::week: {
        if (!today.isValid())
            return std::nullopt;
        const QDate first = calendar.startOfWeek(today);
        return Window{calendar.startOfDay(first), calendar.startOfDay(first.addDays(7))};
    }
    case CompletedFilter::Period::month: {
        if (!today.isValid())
            return std::nullopt;
        // Starting from the first keeps addMonths exact: on 31 January the window runs from 1
        // January up to 1 February, and in December it ends on 1 January of the next year.
        const QDate first(today.year(), today.month(), 1);
        return Window{calendar.startOfDay(first), calendar.startOfDay(first.addMonths(1))};
    }
    case CompletedFilter::Period::custom: {
        const Timestamp start = calendar.startOfDay(filter.startDate);
        // From 10 March to 12 March the window ends where 13 March starts, so the last day counts
        // whole. With an end of 8 March the later of the two is 10 March, and the window ends
        // where 11 March starts.
        const Timestamp last = std::max(filter.startDate, filter.endDate);
        const QDate lastDay = calendar.date(last);
        const Timestamp end = lastDay.isValid() ? calendar.startOfDay(lastDay.addDays(1)) : filter.endDate;
        // An end on an earlier day than the start gives the start's day alone: never an inverted range.
        return Window{start, std::max(end, start)};
    }
    }
    return std::nullopt;
}

bool completedLate(const TodoListItem& item, Timestamp completion, const LocalCalendar& calendar) {
    const TodoSchedule& schedule = item.entry.schedule;
    if (schedule.dueDay)
        return *schedule.dueDay < TodoSchedule::day(completion, calendar.zone);
    if (schedule.dueDate)
        return completion > *schedule.dueDate;
    return false;
}

bool newerFirst(const TodoListItem& left, const TodoListItem& right) {
    if (left.completionTime() != right.completionTime())
        return left.completionTime() > right.completionTime();
    if (left.entry.createdAt != right.entry.createdAt)
        return left.entry.createdAt > right.entry.createdAt;
    return compareIdentifierText(left.id(), right.id()) < 0;
}

} // namespace

void CompletedFilter::prepare(SearchableTexts& texts, const QList<TodoListItem>& entries) {
    SearchableTexts fresh;
    fresh.reserve(entries.size());
    for (const TodoListItem& item : entries) {
        const auto known = texts.constFind(item.id());
        if (known != texts.constEnd() && known->content == item.entry.content) {
            fresh.insert(item.id(), *known);
            continue;
        }
        QByteArray utf8 = item.entry.content.toUtf8();
        std::optional<QByteArray> folded = SearchMatcher::foldedUtf8(utf8);
        fresh.insert(item.id(), {item.entry.content, std::move(utf8), std::move(folded)});
    }
    // Replaced only after the loop, which still reads the old cache; entries that are gone were
    // simply not carried over.
    texts = std::move(fresh);
}

QList<TodoListItem> CompletedFilter::apply(const QList<TodoListItem>& entries, Timestamp now,
                                           const LocalCalendar& calendar,
                                           const SearchableTexts* texts) const {
    // The local variable hides the method of the same name, hence the explicit this.
    const std::vector<const TodoListItem*> passing = this->passing(entries, now, calendar, texts);
    QList<TodoListItem> kept;
    kept.reserve(qsizetype(passing.size()));
    for (const TodoListItem* item : passing)
        kept.append(*item);
    return kept;
}

// The pointers lead into entries, so the caller must keep that list alive and unchanged while
// using them.
std::vector<const TodoListItem*> CompletedFilter::passing(const QList<TodoListItem>& entries, Timestamp now,
                                                          const LocalCalendar& calendar,
                                                          const SearchableTexts* texts) const {
    const std::optional<Window> window = windowOf(*this, now, calendar);
    // Sorted and tested through pointers: only the todos that pass are copied. The sort compares keys kept
    // beside the pointers, so it does not reach into every item for each comparison.
    struct Keyed {
        Timestamp completion;
        Timestamp created;
        const TodoListItem* item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(entries.size()));
    for (const TodoListItem& item : entries)
        if (item.entry.type == EntryType::todo && item.entry.isCompleted && item.board)
            keyed.push_back({item.completionTime(), item.entry.createdAt, &item});
    // Repeats the first two rules of newerFirst on the stored keys and calls it only when both
    // times are equal. The two must stay in step, or the order would contradict itself.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& left, const Keyed& right) {
        if (left.completion != right.completion || left.created != right.created)
            return left.completion != right.completion ? left.completion > right.completion
                                                       : left.created > right.created;
        return newerFirst(*left.item, *right.item);
    });
    std::vector<const TodoListItem*> completed;
    completed.reserve(keyed.size());
    for (const Keyed& entry : keyed)
        completed.push_back(entry.item);

    const SearchMatcher matcher(query); // the query folded once for the whole list
    std::vector<const TodoListItem*> kept;
    kept.reserve(completed.size());
    for (const TodoListItem* candidate : completed) {
        const TodoListItem& item = *candidate;
        if (boardID && item.board->id != *boardID)
            continue;
        if (!matcher.isEmpty()) {
            const auto prepared = texts ? texts->constFind(item.id()) : SearchableTexts::const_iterator();
            const bool found = texts && prepared != texts->constEnd()
                                   ? matcher.matchesUtf8(prepared->utf8, prepared->folded)
                                   : matcher.matches(item.entry.content);
            if (!found)
                continue;
        }
        const Timestamp completion = item.completionTime();
        if (window && !(window->start <= completion && completion < window->end))
            continue;
        if (boardStatus == BoardStatus::active && item.board->isArchived)
            continue;
        if (boardStatus == BoardStatus::archived && !item.board->isArchived)
            continue;
        const bool hasDue = item.entry.schedule.hasDue();
        if ((schedule == Schedule::hadDueDate && !hasDue) || (schedule == Schedule::noDueDate && hasDue) ||
            (schedule == Schedule::late && !completedLate(item, completion, calendar)))
            continue;
        kept.push_back(candidate);
    }
    return kept;
}

// Not the same as comparing with a fresh filter: equality also covers the two dates, which start
// out as the time of creation.
bool CompletedFilter::isActive() const {
    return !query.isEmpty() || boardID || period != Period::any || schedule != Schedule::any ||
           boardStatus != BoardStatus::any;
}

// The texts are literals inside the translate calls so that Qt's translation tools can collect
// them. The empty string after the switch is reached only by a value outside the enum.
QString CompletedFilter::title(Period value) {
    switch (value) {
    case Period::any:
        return QCoreApplication::translate("CompletedFilter", "Any time");
    case Period::today:
        return QCoreApplication::translate("CompletedFilter", "Today");
    case Period::week:
        return QCoreApplication::translate("CompletedFilter", "This week");
    case Period::month:
        return QCoreApplication::translate("CompletedFilter", "This month");
    case Period::custom:
        return QCoreApplication::translate("CompletedFilter", "Custom range");
    }
    return {};
}

QString CompletedFilter::title(Schedule value) {
    switch (value) {
    case Schedule::any:
        return QCoreApplication::translate("CompletedFilter", "Any due date");
    case Schedule::hadDueDate:
        return QCoreApplication::translate("CompletedFilter", "Had a due date");
    case Schedule::noDueDate:
        return QCoreApplication::translate("CompletedFilter", "No due date");
    case Schedule::late:
        return QCoreApplication::translate("CompletedFilter", "Completed late");
    }
    return {};
}

// Active here means not archived, as passing tests it.
QString CompletedFilter::title(BoardStatus value) {
    switch (value) {
    case BoardStatus::any:
        return QCoreApplication::translate("CompletedFilter", "Any board status");
    case BoardStatus::active:
        return QCoreApplication::translate("CompletedFilter", "Active boards");
    case BoardStatus::archived:
        return QCoreApplication::translate("CompletedFilter", "Archived boards");
    }
    return {};
}

} // namespace varnik
