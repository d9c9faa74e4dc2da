/*
 * Copies a board's values into a snapshot that keeps no link to it, so later changes to the board
 * need another call.
 */
#include "Features/Board/BoardSnapshot.h"

#include "Models/Board.h"

namespace varnik {

BoardSnapshot BoardSnapshot::of(const Board& board) {
    return BoardSnapshot{.id = board.id(),
                         .name = board.name(),
                         .isArchived = board.isArchived(),
                         .systemIdentifier = board.systemIdentifier(),
                         .mergedIntoBoardID = board.mergedIntoBoardID()};
}

} // namespace varnik
