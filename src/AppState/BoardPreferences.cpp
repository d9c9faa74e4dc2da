/*
 * Filters and searches lists of board snapshots without changing them. A stored identifier is
 * first looked up among the boards that are not archived, and if that finds nothing the fallback
 * board takes its place. Results are copies, so they stay usable after the caller's list is gone.
 */
#include "AppState/BoardPreferences.h"

#include "Models/Board.h"

#include <algorithm>

namespace varnik {

BoardPreferences::Candidate BoardPreferences::Candidate::of(const Board& board) {
    return {board.id(), board.isArchived(), board.systemIdentifier()};
}

std::vector<BoardPreferences::Candidate> BoardPreferences::snapshot(std::span<Board* const> boards) {
    std::vector<Candidate> result;
    result.reserve(boards.size());
    // Every pointer is dereferenced, so the list must hold no null.
    for (const Board* board : boards)
        result.push_back(Candidate::of(*board));
    return result;
}

std::vector<BoardPreferences::Candidate> BoardPreferences::candidates(Boards boards) {
    std::vector<Candidate> result;
    std::copy_if(boards.begin(), boards.end(), std::back_inserter(result),
                 [](const Candidate& board) { return !board.isArchived; });
    return result;
}

std::optional<BoardPreferences::Candidate> BoardPreferences::fallbackBoard(Boards boards) {
    const std::vector<Candidate> usable = candidates(boards);
    const auto inbox = std::find_if(usable.begin(), usable.end(), [](const Candidate& board) {
        // An unset system identifier never matches, and the comparison is case-sensitive: "Inbox"
        // would not count.
        return board.systemIdentifier == QString(inboxIdentifier);
    });
    if (inbox != usable.end())
        return *inbox;
    if (!usable.empty())
        return usable.front();
    return std::nullopt;
}

std::optional<BoardPreferences::Candidate> BoardPreferences::candidate(Boards boards,
                                                                       const std::optional<QUuid>& id) {
    if (!id)
        return std::nullopt;
    const auto found = std::find_if(boards.begin(), boards.end(), [&](const Candidate& board) {
        // An archived board is passed over even when its identifier matches, which makes
        // storedOrFallback go on to the fallback.
        return !board.isArchived && board.id == *id;
    });
    return found != boards.end() ? std::optional<Candidate>(*found) : std::nullopt;
}

std::optional<BoardPreferences::Candidate>
BoardPreferences::storedOrFallback(Boards boards, const std::optional<QUuid>& stored) {
    if (auto named = candidate(boards, stored))
        return named;
    return fallbackBoard(boards);
}

std::optional<QUuid> BoardPreferences::idOf(const std::optional<Candidate>& board) {
    return board ? std::optional<QUuid>(board->id) : std::nullopt;
}

} // namespace varnik
