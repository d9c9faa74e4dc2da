#pragma once

#include "Features/Board/BoardSnapshot.h"
#include "Features/Common/BoardKeyboardAction.h"
#include "Features/Common/KeyboardOrder.h"
#include "Features/Completed/CompletedFilter.h"
#include "Features/Completed/CompletedTodoGroup.h"
#include "Features/Upcoming/TodoListController.h"
#include "Services/Reminders/ScheduleClock.h"
#include "Shared/Result.h"

#include <QObject>

#include <functional>

#include <optional>
#include <vector>

namespace varnik {

class UndoManager;

// The state of the Completed list: the filter, the filtered todos grouped by day, the keyboard selection
// and the row to scroll to, and the error to show. Restores and deletes go through the entry service;
// deletes register their undo with the window's undo manager.
class CompletedController : public TodoListController {
    Q_OBJECT
public:
    struct Dependencies {
        TodoListSource::ContextSource contextSource;
        UndoManager* undoManager = nullptr;
        // Where days begin (read anew on every refresh, so a new time zone regroups the list) and the
        // current time; the system's calendar and the schedule clock unless a test fixes them.
        std::function<LocalCalendar()> calendar = LocalCalendar::current;
        std::function<Timestamp()> now = ScheduleClock::sharedNow;
    };

    explicit CompletedController(Dependencies dependencies, QObject* parent = nullptr);

    const CompletedFilter& filter() const { return m_filter; }
    // The filter the shown groups were made with.
    const CompletedFilter& appliedFilter() const { return m_appliedFilter; }
    void setFilter(const CompletedFilter& filter);
    // Prepares the todos' texts for a query now (the search field took the focus), so the first typed
    // letter does not wait for them.
    void prepareSearch();
    // The board button of a row: only the board changes.
    void filterByBoard(const QUuid& boardID);

    // The boards the board picker offers: every visible board, archived ones included, in board order.
    const std::vector<BoardSnapshot>& visibleBoards() const { return m_visibleBoards; }
    // Whether the store holds any completed todo at all (decides which empty state is shown).
    bool hasCompletedTodos() const { return !m_source.items().isEmpty(); }

    // The filtered todos at `now` in their day groups, kept from the last change. The groups follow one
    // another in the filtered list's order (newest completion first), so together they are that list.
    const QList<CompletedTodoGroup>& groups() const { return m_groups; }
    // The calendar and the day the groups were made for: their headers say "Today" and "Yesterday" by it.
    const LocalCalendar& calendar() const { return m_calendar; }
    const QDate& today() const { return m_today; }
    QList<QUuid> visibleIDs() const;

    const std::optional<QUuid>& scrollTargetID() const { return m_scrollTarget; }

    bool handleKey(BoardKeyboardAction action);
    Status restore(const QUuid& id);
    // A request to show one completed entry: the filter is reset so nothing hides it, and it is selected.
    // When the list shown already holds every todo as it stands, only the selection changes.
    void show(const std::optional<QUuid>& entryID);

    // The clock moved (a new day moves the period windows and the day headers) or the zone changed.
    void recompute();

private:
    void readBoards();
    // Whether the groups were made with the calendar and the day that hold now.
    bool showsCurrentDays() const;
    // Reads the boards and applies the filter; whether the list, the boards or the filter changed.
    bool refreshList();

    Dependencies m_dependencies;
    CompletedFilter m_filter;
    CompletedFilter::SearchableTexts m_searchableTexts;
    CompletedFilter m_appliedFilter; // the filter of the last published list
    std::vector<BoardSnapshot> m_visibleBoards;
    QList<CompletedTodoGroup> m_groups;
    KeyboardOrder m_order; // the groups' todos, as the keys walk them
    LocalCalendar m_calendar;
    QDate m_today;
    std::optional<QUuid> m_scrollTarget;
    bool m_storeChanged = true; // the boards and texts read are out of date
};

} // namespace varnik
