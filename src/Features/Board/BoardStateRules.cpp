/*
 * Pure functions that take a BoardState by value and return the next one, leaving the caller to
 * store it. Clearing or changing the dragged entry goes through withDraggedEntry, so a landing
 * line does not outlive its drag.
 */
#include "Features/Board/BoardStateRules.h"

#include "RichText/RichTextSerializer.h"

#include <algorithm>

namespace varnik::BoardStateRules {

BoardState reconciled(BoardState state, const QList<QUuid>& oldIds, const QList<QUuid>& newIds,
                      const QSet<QUuid>& completedIds) {
    const QSet<QUuid> present(newIds.cbegin(), newIds.cend());

    state.selectedEntryIDs.intersect(present);

    if (state.selectedEntryID && !present.contains(*state.selectedEntryID)) {
        if (completedIds.contains(*state.selectedEntryID) || newIds.isEmpty()) {
            state.selectedEntryID.reset();
        } else {
            // The selection moves to whatever now stands at the old position, or to the last
            // entry. From A, B, C, losing B selects C; losing C clamps index 2 to 1 and selects B.
            const qsizetype i = std::max<qsizetype>(oldIds.indexOf(*state.selectedEntryID), 0);
            state.selectedEntryID = newIds.at(std::min(i, newIds.size() - 1));
        }
    }

    if (state.editing && state.editing->isEntry() && !present.contains(state.editing->entryID))
        state.editing.reset();

    // The composer outlives the entry it stood before; it only loses its place.
    if (state.isComposing() && state.editing->before && !present.contains(*state.editing->before))
        state.editing->before.reset();

    if (state.draggedEntryID && !present.contains(*state.draggedEntryID))
        state = withDraggedEntry(std::move(state), std::nullopt);

    return state;
}

BoardState afterBoardChanged(BoardState state) {
    state.commandID = QUuid::createUuid();
    state.selectedEntryID.reset();
    state.selectedEntryIDs.clear();
    state.editing.reset();
    state = withDraggedEntry(std::move(state), std::nullopt);
    state.newTextContent = RichTextSerializer::plainRichText(QString());
    state.isBoardFocused = false;
    return state;
}

BoardState withDraggedEntry(BoardState state, std::optional<QUuid> draggedEntryID) {
    if (state.draggedEntryID != draggedEntryID)
        state.dropIndicator.reset();
    state.draggedEntryID = draggedEntryID;
    return state;
}

bool movesSelectionOnly(const BoardState& before, const BoardState& after) {
    // Copying the two fields and comparing whole values makes a difference in another field return
    // false; two equal states return true.
    BoardState moved = before;
    moved.selectedEntryID = after.selectedEntryID;
    moved.isBoardFocused = after.isBoardFocused;
    return moved == after;
}

} // namespace varnik::BoardStateRules
