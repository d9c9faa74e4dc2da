/*
 * Turns board keys, shortcuts and row clicks into changes of selection, focus and stored entries.
 * Two selections live side by side in m_state: the single selected entry, and the set of checked
 * entries, which takes precedence for removing and completing. Store calls report their errors,
 * and the resulting state goes through update as one changed copy. Most of these actions do
 * nothing while something is being edited.
 */
#include "Features/Board/BoardController.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryService.h"
#include "Shared/Translate.h"

#include <algorithm>

namespace varnik {

// Returns whether the key was used. The order of the checks matters: checked entries claim remove
// and complete first, then come the keys that need no selected entry, and what remains acts on the
// single selected one.
bool BoardController::handleKey(BoardKeyboardAction action) {
    using Kind = BoardKeyboardAction::Kind;
    // An open editor or composer keeps its keys, so none of them reach the list.
    if (m_state.editing)
        return false;

    if (!m_state.selectedEntryIDs.isEmpty() && action.kind == Kind::remove) {
        deleteSelected();
        return true;
    }
    if (!m_state.selectedEntryIDs.isEmpty() && action.kind == Kind::complete) {
        completeSelected();
        return true;
    }

    if (action.kind == Kind::clearSelection) {
        deselectAll();
        return true;
    }

    if (action.kind == Kind::navigate) {
        const ActiveOrder& order = activeOrder();
        if (order.ids.isEmpty())
            return false;
        const qsizetype last = order.ids.size() - 1;
        // -1 stands for no selection as well as for a selected entry that is not in the active
        // order.
        const qsizetype current =
            m_state.selectedEntryID ? order.index.value(*m_state.selectedEntryID, -1) : -1;
        // With five entries last is 4: from row 4 an offset of 1 stays at 4, and from row 1 an
        // offset of -1 gives 0. Without a current row, a positive offset starts at 0 and any other
        // at 4.
        const qsizetype target = current < 0 ? (action.offset > 0 ? 0 : last)
                                             : std::clamp<qsizetype>(current + action.offset, 0, last);
        BoardState next = m_state;
        next.selectedEntryID = order.ids.at(target);
        next.isBoardFocused = true;
        update(std::move(next));
        return true;
    }

    Entry* selected = activeEntry(m_state.selectedEntryID);
    if (!selected)
        return false;
    const QUuid id = selected->id();
    switch (action.kind) {
    case Kind::move:
        move(id, action.offset);
        return true;
    case Kind::edit:
        beginEditing(id);
        return true;
    case Kind::remove: {
        if (auto entries = service(); entries) {
            if (Status deleted = entries->deleteEntry(*selected); !deleted)
                report(deleted.error());
        }
        // The board takes the focus back and the key counts as used even if the store refused the
        // deletion, which has been reported by then.
        BoardState next = m_state;
        next.isBoardFocused = true;
        update(std::move(next));
        return true;
    }
    case Kind::complete: {
        // Text entries can't be completed, so the key is passed on as unused.
        if (selected->type() != EntryType::todo)
            return false;
        if (auto entries = service(); entries) {
            if (Status completed = entries->completeTodo(*selected, now(), std::nullopt, true); !completed)
                report(completed.error());
        }
        BoardState next = m_state;
        next.isBoardFocused = true;
        update(std::move(next));
        return true;
    }
    // Both kinds have returned before the switch and are listed for completeness.
    case Kind::navigate:
    case Kind::clearSelection:
        break;
    }
    return false;
}

bool BoardController::handleKeyEquivalent(BoardKeyEquivalent key) {
    switch (key) {
    case BoardKeyEquivalent::newText:
    case BoardKeyEquivalent::newTodo:
        // With a draft already open the shortcut is declined; otherwise beginNew first asks the
        // open editors to commit.
        if (m_state.isComposing())
            return false;
        beginNew(key == BoardKeyEquivalent::newTodo ? EntryType::todo : EntryType::text,
                 m_state.selectedEntryID);
        return true;
    case BoardKeyEquivalent::selectAll:
        if (!canSelectAll())
            return false;
        selectAllEntries();
        return true;
    }
    return false;
}

// Drops the single selection and the focus but leaves the checked entries as they are.
bool BoardController::blankClick() {
    if (m_state.editing)
        return false;
    BoardState next = m_state;
    next.selectedEntryID.reset();
    next.isBoardFocused = false;
    update(std::move(next));
    return true;
}

void BoardController::setBoardFocused(bool focused) {
    if (m_state.isBoardFocused == focused)
        return;
    BoardState next = m_state;
    next.isBoardFocused = focused;
    update(std::move(next));
}

void BoardController::select(const QUuid& id, bool focusBoard) {
    BoardState next = m_state;
    next.selectedEntryID = id;
    // While something is edited the selection may change, but the focus flag is left alone.
    if (!m_state.editing && focusBoard)
        next.isBoardFocused = true;
    update(std::move(next));
}

void BoardController::selectRow(const QUuid& id) {
    // The lookup may find nothing: the id is still selected then, but the board does not take the
    // focus.
    const Entry* clicked = entry(id);
    BoardState next = m_state;
    next.selectedEntryID = id;
    next.selectedWherePointed = true;
    if (!m_state.editing && clicked && clicked->type() == EntryType::todo)
        next.isBoardFocused = true;
    // Set before update, so code that runs during the update can already see it.
    m_selectingWherePointed = true;
    update(std::move(next));
}

void BoardController::toggleChecked(const QUuid& id) {
    BoardState next = m_state;
    // Removing reports whether the id was there, so an unchecked id falls through to the insert
    // and one call toggles it.
    if (!next.selectedEntryIDs.remove(id))
        next.selectedEntryIDs.insert(id);
    next.isBoardFocused = !m_state.editing;
    update(std::move(next));
}

void BoardController::move(const QUuid& id, int offset) {
    if (m_state.editing)
        return;
    Board* shown = board();
    auto entries = service();
    if (!shown || !entries)
        return;
    if (Status moved = entries->moveEntry(id, qint64(offset), *shown); !moved)
        report(moved.error());
}

void BoardController::selectAllEntries() {
    if (m_state.editing)
        return;
    BoardState next = m_state;
    // The checked set is rebuilt from the active entries, so ids that are no longer active drop
    // out.
    next.selectedEntryIDs.clear();
    for (const Entry* e : activeEntries())
        next.selectedEntryIDs.insert(e->id());
    next.selectedEntryID.reset();
    next.isBoardFocused = true;
    update(std::move(next));
}

void BoardController::deselectAll() {
    BoardState next = m_state;
    next.selectedEntryID.reset();
    next.selectedEntryIDs.clear();
    update(std::move(next));
}

void BoardController::completeSelected() {
    if (m_state.editing)
        return;
    Board* shown = board();
    auto entries = service();
    if (!shown || !entries)
        return;
    const std::vector<Entry*> targets = checkedEntries();
    // The ids are collected before the store call, so the state change below needs no second look
    // at the entries.
    QList<QUuid> todos;
    for (const Entry* e : targets) {
        if (e->type() == EntryType::todo)
            todos.append(e->id());
    }
    if (Status completed = entries->completeTodos(targets, *shown, now()); !completed) {
        report(completed.error());
        return;
    }
    BoardState next = m_state;
    for (const QUuid& id : std::as_const(todos))
        next.selectedEntryIDs.remove(id);
    next.selectedEntryID.reset();
    next.isBoardFocused = true;
    update(std::move(next));
}

void BoardController::deleteSelected() {
    if (m_state.editing)
        return;
    Board* shown = board();
    auto entries = service();
    if (!shown || !entries)
        return;
    // One save and one undo step for all of them: a failure deletes none.
    if (Status deleted = entries->deleteEntries(checkedEntries(), *shown); !deleted) {
        report(deleted.error());
        return;
    }
    BoardState next = m_state;
    next.selectedEntryIDs.clear();
    next.selectedEntryID.reset();
    next.isBoardFocused = true;
    update(std::move(next));
}

} // namespace varnik
