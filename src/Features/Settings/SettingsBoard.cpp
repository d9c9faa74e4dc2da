/*
 * Copies the active boards out of the store into plain values and extracts the lists that the
 * settings window compares and passes to the preferences.
 */
#include "Features/Settings/SettingsBoard.h"

#include "Models/Board.h"
#include "Services/BoardService.h"

namespace varnik {

std::vector<SettingsBoard> SettingsBoard::activeBoards(ModelContext& context) {
    std::vector<SettingsBoard> result;
    const auto boards = BoardService{context}.boards();
    // A failed read and a store without active boards give the caller the same empty list.
    if (!boards)
        return result;
    for (const Board* board : BoardService::activeBoards(*boards)) {
        result.push_back(
            {board->id(), board->name(), {board->id(), board->isArchived(), board->systemIdentifier()}});
    }
    return result;
}

// Keeps the order of the boards, so comparing two id lists also detects a reordering, not only an
// added or removed board.
std::vector<QUuid> SettingsBoard::ids(const std::vector<SettingsBoard>& boards) {
    std::vector<QUuid> ids;
    for (const SettingsBoard& board : boards)
        ids.push_back(board.id);
    return ids;
}

std::vector<BoardPreferences::Candidate> SettingsBoard::candidates(const std::vector<SettingsBoard>& boards) {
    std::vector<BoardPreferences::Candidate> candidates;
    for (const SettingsBoard& board : boards)
        candidates.push_back(board.candidate);
    return candidates;
}

} // namespace varnik
