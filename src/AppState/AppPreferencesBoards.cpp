/*
 * Resolves the board identifiers held in the preferences against a list of boards the caller
 * passes in, using the rules of BoardPreferences. The const lookups only read, while defaultBoard
 * and quickEntryBoard may also pass a replacement identifier to the matching setter.
 * reconcileBoards checks identifiers against a fresh list, and remapBoard exchanges one identifier
 * for another without looking at any list.
 */
#include "AppState/AppPreferences.h"

namespace varnik {

namespace {

using Rules = BoardPreferences;

} // namespace

std::optional<AppPreferences::BoardCandidate> AppPreferences::defaultBoard(Boards boards) {
    const std::vector<BoardCandidate> candidates = Rules::candidates(boards);
    const auto result = Rules::storedOrFallback(candidates, m_defaultBoardID);
    // Writes back only on a difference. If the stored board A is archived and the fallback is B, B
    // is returned and its identifier replaces A's; with no candidates a stored identifier is
    // replaced by none.
    if (Rules::idOf(result) != m_defaultBoardID)
        setDefaultBoardID(Rules::idOf(result));
    return result;
}

std::optional<AppPreferences::BoardCandidate> AppPreferences::quickEntryBoard(Boards boards) {
    const std::vector<BoardCandidate> candidates = Rules::candidates(boards);
    // A fixed board wins over the other two choices. When it names no candidate the fallback is
    // returned without being stored; that repair is left to reconcileBoards.
    if (m_quickEntryFixedBoardID)
        return Rules::storedOrFallback(candidates, m_quickEntryFixedBoardID);
    if (m_quickEntryDefaultBoardID) {
        const auto chosen = Rules::storedOrFallback(candidates, m_quickEntryDefaultBoardID);
        if (Rules::idOf(chosen) != m_quickEntryDefaultBoardID)
            setQuickEntryDefaultBoardID(Rules::idOf(chosen));
        return chosen;
    }
    // Neither Quick Entry identifier is set, so the default board applies, including its
    // write-back.
    return defaultBoard(candidates);
}

std::optional<AppPreferences::BoardCandidate> AppPreferences::selectedBoard(Boards boards) const {
    return Rules::storedOrFallback(boards, m_desktopBoardSelectedBoardID);
}

std::optional<AppPreferences::BoardCandidate> AppPreferences::mainBoard(Boards boards) const {
    return Rules::storedOrFallback(boards, m_mainBoardSelectedBoardID);
}

std::optional<AppPreferences::LaunchSelection> AppPreferences::launchSelection(Boards boards) const {
    std::optional<BoardCandidate> board;
    switch (m_launchDestination) {
    case LaunchDestination::upcoming:
        return LaunchSelection::upcoming();
    case LaunchDestination::lastBoard:
        board = mainBoard(boards);
        break;
    case LaunchDestination::board:
        board = Rules::storedOrFallback(boards, m_launchBoardID);
        break;
    }
    // None results only when the list holds no board that can be chosen, since both board cases
    // end in the fallback.
    return board ? std::optional<LaunchSelection>(LaunchSelection::board(board->id)) : std::nullopt;
}

void AppPreferences::reconcileBoards(Boards boards) {
    const std::vector<BoardCandidate> candidates = Rules::candidates(boards);
    // With an empty or fully archived list this is none, so the repairs below clear the
    // identifiers instead of replacing them.
    const std::optional<QUuid> fallback = Rules::idOf(Rules::fallbackBoard(candidates));
    // A set identifier that names no candidate becomes the fallback board's (none removes it).
    const auto repair = [&](const std::optional<QUuid>& stored,
                            void (AppPreferences::*setter)(const std::optional<QUuid>&)) {
        // An unset identifier stays unset because that has a meaning of its own: quickEntryBoard,
        // for one, moves on to its next choice.
        if (stored && !Rules::candidate(candidates, stored))
            (this->*setter)(fallback);
    };
    (void)defaultBoard(candidates);
    repair(m_launchBoardID, &AppPreferences::setLaunchBoardID);
    repair(m_quickEntryFixedBoardID, &AppPreferences::setQuickEntryFixedBoardID);
    repair(m_mainBoardSelectedBoardID, &AppPreferences::setMainBoardSelectedBoardID);
    if (m_quickEntryDefaultBoardID)
        (void)quickEntryBoard(candidates);
    repair(m_desktopBoardSelectedBoardID, &AppPreferences::setDesktopBoardSelectedBoardID);
}

void AppPreferences::remapBoard(const QUuid& from, const QUuid& to) {
    const auto move = [&](const std::optional<QUuid>& stored,
                          void (AppPreferences::*setter)(const std::optional<QUuid>&)) {
        // An unset identifier never equals a value, so it is left alone. Each preference is tested
        // separately, so a board named by several of them moves in all of them.
        if (stored == from)
            (this->*setter)(to);
    };
    move(m_launchBoardID, &AppPreferences::setLaunchBoardID);
    move(m_quickEntryFixedBoardID, &AppPreferences::setQuickEntryFixedBoardID);
    move(m_mainBoardSelectedBoardID, &AppPreferences::setMainBoardSelectedBoardID);
    move(m_defaultBoardID, &AppPreferences::setDefaultBoardID);
    move(m_quickEntryDefaultBoardID, &AppPreferences::setQuickEntryDefaultBoardID);
    move(m_desktopBoardSelectedBoardID, &AppPreferences::setDesktopBoardSelectedBoardID);
}

} // namespace varnik
