#pragma once

#include "Features/Board/BoardState.h"

#include <QList>
#include <QSet>
#include <QUuid>

namespace varnik {

// How a board's state follows its data. Pure functions of their arguments, run after the action that
// changed the data has returned (the entries model reports changes on a later event-loop turn).
namespace BoardStateRules {

// The board's active entries went from `oldIds` to `newIds` (both in list order); `completedIds` are the
// board's completed todos now. Checked entries are cut down to active ones; a primary selection that left
// the list moves to the entry that took its place (or the new last one), unless it was completed, which
// clears it; an inline edit of an entry that left ends; a composer whose `before` entry left keeps only
// its `after`; a drag of an entry that left ends.
BoardState reconciled(BoardState state, const QList<QUuid>& oldIds, const QList<QUuid>& newIds,
                      const QSet<QUuid>& completedIds);

// Another board is shown: selections, editing, the drag and the draft are dropped, focus is given up and
// the menus get a new command identity.
BoardState afterBoardChanged(BoardState state);

// Every change of the dragged entry clears the landing line.
BoardState withDraggedEntry(BoardState state, std::optional<QUuid> draggedEntryID);

// `after` differs from `before` in the primary selection and the board's focus at most: what the arrow keys
// change, which the keys after them read from the state alone.
bool movesSelectionOnly(const BoardState& before, const BoardState& after);

} // namespace BoardStateRules

} // namespace varnik
