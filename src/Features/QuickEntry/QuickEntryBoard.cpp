/*
 * Copies what the panel shows out of Board records into plain values; which boards count as
 * active, and their order, is left to BoardService::activeBoards().
 */
#include "Features/QuickEntry/QuickEntryBoard.h"

#include "Models/Board.h"
#include "Services/BoardService.h"

namespace varnik {

QuickEntryBoard QuickEntryBoard::of(const Board& board) {
    return {board.id(), board.name(), board.iconSystemName(), board.systemIdentifier()};
}

std::vector<QuickEntryBoard> QuickEntryBoard::activeBoards(const std::vector<Board*>& boards) {
    std::vector<QuickEntryBoard> result;
    for (const Board* board : BoardService::activeBoards(boards))
        result.push_back(of(*board));
    return result;
}

} // namespace varnik
