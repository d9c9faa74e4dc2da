#include "Features/Completed/CompletedController.h"

#include "Features/Common/SelectionAfterRemoving.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Services/UserFacingError.h"
#include "Shared/EntryServiceError.h"

namespace varnik {

CompletedController::CompletedController(Dependencies dependencies, QObject* parent)
    : TodoListController(dependencies.contextSource, TodoListSource::completedTodos(),
                         dependencies.undoManager, parent)
    , m_dependencies(std::move(dependencies)) {
    connect(&m_source, &TodoListSource::refreshed, this, [this] {
        m_storeChanged = true;
        recompute();
    });
    refreshList();
}

void CompletedController::setFilter(const CompletedFilter& filter) {
    m_filter = filter;
    refreshList();
    Q_EMIT changed();
}

void CompletedController::prepareSearch() {
    if (m_searchableTexts.isEmpty())
        CompletedFilter::prepare(m_searchableTexts, m_source.items());
}

void CompletedController::filterByBoard(const QUuid& boardID) {
    m_filter.boardID = boardID;
    refreshList();
    Q_EMIT changed();
}

QList<QUuid> CompletedController::visibleIDs() const {
    return m_order.ids();
}

void CompletedController::recompute() {
    if (refreshList())
        Q_EMIT changed();
}

bool CompletedController::refreshList() {
    const std::vector<BoardSnapshot> boards = m_visibleBoards;
    const CompletedFilter filterBefore = m_appliedFilter;
    // The boards and the texts change only with the store: a new filter alone works on what was read.
    const bool storeChanged = std::exchange(m_storeChanged, false);
    if (storeChanged)
        readBoards();
    // A board filter must name a board the picker offers: a deleted or merged board would hide
    // everything with no visible cause.
    if (m_filter.boardID) {
        const bool offered =
            std::any_of(m_visibleBoards.begin(), m_visibleBoards.end(),
                        [&](const BoardSnapshot& board) { return board.id == *m_filter.boardID; });
        if (!offered)
            m_filter.boardID.reset();
    }
    const LocalCalendar calendar = m_dependencies.calendar();
    const Timestamp now = m_dependencies.now();
    const QDate today = calendar.date(now);
    // Texts are prepared for searching once a query is typed, and kept up to date from then on.
    if ((!m_filter.query.isEmpty() && m_searchableTexts.isEmpty()) ||
        (storeChanged && !m_searchableTexts.isEmpty()))
        CompletedFilter::prepare(m_searchableTexts, m_source.items());
    QList<CompletedTodoGroup> groups = CompletedTodoGroup::groupsOfPointers(
        m_filter.passing(m_source.items(), now, calendar, &m_searchableTexts), calendar);
    // The same todos still regroup in another zone, and a new day renames the day headers.
    const bool sameDays = calendar == m_calendar && today == m_today;
    if (groups == m_groups && boards == m_visibleBoards && filterBefore == m_filter && sameDays)
        return false;
    m_appliedFilter = m_filter;
    m_calendar = calendar;
    m_today = today;
    m_groups = std::move(groups);
    QList<QUuid> ids;
    for (const CompletedTodoGroup& group : m_groups)
        for (const TodoListItem& item : group.entries)
            ids.append(item.id());
    m_order = KeyboardOrder(std::move(ids));
    if (m_selected && !m_order.contains(*m_selected))
        m_selected.reset();
    return true;
}

void CompletedController::readBoards() {
    m_visibleBoards.clear();
    ModelContext* context = m_source.context();
    if (!context)
        return;
    const auto boards = context->fetch(BoardFetch{.sortBy = standardBoardOrder()});
    if (!boards)
        return;
    for (const Board* board : BoardService::visibleBoards(*boards))
        m_visibleBoards.push_back(BoardSnapshot::of(*board));
}

bool CompletedController::handleKey(BoardKeyboardAction action) {
    using Kind = BoardKeyboardAction::Kind;
    switch (action.kind) {
    case Kind::navigate:
        m_selected = m_order.moved(m_selected, action.offset);
        m_scrollTarget = m_selected;
        Q_EMIT selectionChanged();
        return m_selected.has_value();
    case Kind::move:
    case Kind::edit:
        return false;
    case Kind::clearSelection:
        setSelectedEntryID(std::nullopt);
        return true;
    case Kind::remove:
    case Kind::complete:
        break;
    }
    if (!m_selected || !m_order.contains(*m_selected))
        return false;
    const QList<QUuid> ids = m_order.ids();
    const QUuid id = *m_selected;
    const Status status = action.kind == Kind::remove ? deleteEntry(id) : restore(id);
    if (!status) {
        m_errorMessage = UserFacingError::message(status.error());
    } else {
        m_selected = selectionAfterRemoving(id, ids);
        m_scrollTarget = m_selected;
    }
    Q_EMIT changed();
    return true;
}

Status CompletedController::restore(const QUuid& id) {
    Entry* entry = m_source.entry(id);
    if (!entry)
        return EntryServiceError::entryUnavailable;
    const EntryService service{.modelContext = *entry->modelContext()};
    return service.restoreTodo(*entry, now(), std::nullopt);
}

void CompletedController::show(const std::optional<QUuid>& entryID) {
    m_selected = entryID;
    m_scrollTarget = entryID;
    // A filter that narrows nothing hides no todo, and the groups are kept up to date with the store and
    // the clock: when they still hold for this moment, only the selection moves, and the request costs the
    // rows the list brings into view rather than the whole history.
    if (!m_filter.isActive() && !m_storeChanged && m_appliedFilter == m_filter && showsCurrentDays()) {
        Q_EMIT selectionChanged();
        return;
    }
    if (entryID)
        m_filter = CompletedFilter();
    refreshList();
    Q_EMIT changed();
}

bool CompletedController::showsCurrentDays() const {
    const LocalCalendar calendar = m_dependencies.calendar();
    return calendar == m_calendar && calendar.date(m_dependencies.now()) == m_today;
}

} // namespace varnik
