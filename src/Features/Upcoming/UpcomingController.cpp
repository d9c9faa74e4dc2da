#include "Features/Upcoming/UpcomingController.h"

#include "Features/Common/SelectionAfterRemoving.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryService.h"
#include "Services/UserFacingError.h"
#include "Shared/EntryServiceError.h"

#include <algorithm>

namespace varnik {

// The base class is built first and is given contextSource as an lvalue, so the source is still
// whole when it is moved on to m_completion.
UpcomingController::UpcomingController(Dependencies dependencies, QObject* parent)
    : TodoListController(dependencies.contextSource, TodoListSource::upcomingTodos(),
                         dependencies.undoManager, parent)
    , m_commitEditors(std::move(dependencies.commitEditors))
    , m_completion(TodoCompletionPresentation::liveBoardIn(std::move(dependencies.contextSource)),
                   dependencies.completionLinger) {
    connect(&m_source, &TodoListSource::itemsChanged, this, [this] {
        rememberListed();
        reconcileSelection();
        Q_EMIT changed();
    });
    connect(&m_completion, &TodoCompletionPresentation::retainedEntriesChanged, this, [this] {
        rememberListed();
        reconcileSelection();
        Q_EMIT changed();
    });
    rememberListed();
}

namespace {

// The pointer leads into `items` and holds only while that list is neither changed nor destroyed;
// null when the id is not listed.
const TodoListItem* find(const QList<TodoListItem>& items, const QUuid& id) {
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const TodoListItem& item) { return item.id() == id; });
    return found == items.end() ? nullptr : &*found;
}

} // namespace

void UpcomingController::rememberListed() {
    // The source's list is shared, not copied: it is copied only once a completed todo has left it and is
    // still retained, and then once, as the todos that are retained at a time are few.
    QList<TodoListItem> listed = m_source.items();
    for (const BoardEntrySnapshot& retained : m_completion.retainedEntries()) {
        if (find(m_source.items(), retained.id))
            continue;
        if (const TodoListItem* earlier = find(m_lastListed, retained.id)) {
            const TodoListItem kept = *earlier; // `listed` may share the storage it points into
            listed.append(kept);
        }
    }
    m_lastListed = std::move(listed);
}

QList<UpcomingGroup> UpcomingController::groups(Timestamp now, const QTimeZone& zone) const {
    QList<TodoListItem> shown;
    const QList<BoardEntrySnapshot> retainedShown = m_completion.shownRetainedEntries();
    for (const BoardEntrySnapshot& retained : retainedShown) {
        if (find(m_source.items(), retained.id))
            continue;
        // Retained todos are shown completed, as they were last listed: on their board, at their place.
        const TodoListItem* earlier = find(m_lastListed, retained.id);
        TodoListItem item = earlier ? *earlier : TodoListItem{.entry = retained};
        if (!item.board)
            item.board = TodoListItem::BoardSummary{.id = retained.boardID};
        item.entry.isCompleted = true;
        shown.append(item);
    }
    QSet<QUuid> retainedIDs;
    for (const BoardEntrySnapshot& retained : retainedShown)
        retainedIDs.insert(retained.id);
    // Most of the time nothing is retained, and the source's list is grouped as it is, without a copy.
    return UpcomingGroup::groups(shown.isEmpty() ? m_source.items() : m_source.items() + shown, now, zone,
                                 retainedIDs);
}

QList<QUuid> UpcomingController::keyboardIDs(const QList<UpcomingGroup>& groups) {
    QList<QUuid> ids;
    for (const UpcomingGroup& group : groups)
        for (const TodoListItem& item : group.entries)
            if (!item.entry.isCompleted)
                ids.append(item.id());
    return ids;
}

void UpcomingController::setEditingID(const std::optional<QUuid>& id) {
    if (m_editing == id)
        return;
    m_editing = id;
    Q_EMIT changed();
}

bool UpcomingController::handleKey(BoardKeyboardAction action, const KeyboardOrder& keyboardList) {
    using Kind = BoardKeyboardAction::Kind;
    switch (action.kind) {
    case Kind::navigate:
        setSelectedEntryID(keyboardList.moved(m_selected, action.offset));
        return m_selected.has_value();
    case Kind::move:
        return false;
    case Kind::clearSelection:
        setSelectedEntryID(std::nullopt);
        return true;
    case Kind::edit:
    case Kind::remove:
    case Kind::complete:
        break;
    }
    if (!m_selected || !keyboardList.contains(*m_selected))
        return false;
    // A copy, as the actions below change m_selected while the id is still needed.
    const QUuid id = *m_selected;
    if (action.kind == Kind::edit) {
        beginEditing(id);
        return true;
    }
    if (action.kind == Kind::remove) {
        if (const Status status = deleteEntry(id); !status)
            showError(status.error());
        else
            setSelectedEntryID(selectionAfterRemoving(id, keyboardList.ids()));
        return true;
    }
    if (const Status status = complete(id); !status)
        showError(status.error());
    else
        setSelectedEntryID(std::nullopt);
    return true;
}

bool UpcomingController::isOversized(const QUuid& id) const {
    const Entry* entry = m_source.entry(id);
    return !entry || BoardEntrySnapshot::isOversized(
                         entry->content(), entry->richTextData() ? entry->richTextData()->size() : 0);
}

void UpcomingController::beginEditing(const QUuid& id) {
    if (isOversized(id))
        return;
    // Text the store refused stays in the open editor.
    if (m_editing && *m_editing != id && m_commitEditors && !m_commitEditors())
        return;
    setEditingID(id);
}

Status UpcomingController::complete(const QUuid& id) {
    Entry* entry = m_source.entry(id);
    if (!entry)
        return EntryServiceError::entryUnavailable;
    if (entry->isCompleted())
        return {};
    const BoardEntrySnapshot snapshot = BoardEntrySnapshot::of(*entry);
    const Timestamp at = now();
    // The function captures `entry` and `at` by reference, so it may run only before this method
    // returns.
    return m_completion.complete(snapshot, [&]() -> Status {
        const EntryService service{.modelContext = *entry->modelContext()};
        return service.completeTodo(*entry, at, std::nullopt, true);
    });
}

Status UpcomingController::updateText(const QUuid& id, const QString& text) {
    Entry* entry = m_source.entry(id);
    if (!entry)
        return EntryServiceError::entryUnavailable;
    const EntryService service{.modelContext = *entry->modelContext()};
    return service.updateTodo(*entry, text, now());
}

void UpcomingController::reconcileSelection() {
    const QList<QUuid> ids = keyboardIDs(groups(now()));
    if (m_lastKeyboardIDs && ids == *m_lastKeyboardIDs)
        return;
    m_lastKeyboardIDs = ids;
    if (m_selected && !ids.contains(*m_selected))
        m_selected.reset();
}

} // namespace varnik
