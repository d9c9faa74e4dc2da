/*
 * Keeps the main window's selection valid and works out which pane it shows. Boards arrive through
 * setBoards, whose pass picks a launch selection or replaces a selected board that is no longer
 * active. Choices arrive through requestSelection, createEntry and closeSearch, which ask the
 * window coordinator and touch the selection themselves only to clear it; a choice takes effect
 * when applyNavigationRequest is called. Both routes end in setSelection, which records a chosen
 * board in the preferences before it emits selectionChanged.
 */
#include "App/ContentViewState.h"

#include "App/AppWindowCoordinator.h"
#include "AppState/AppPreferences.h"

#include <algorithm>

namespace varnik {

namespace {

// Keeps the order of the boards and carries the archived flag along, so the preferences can tell
// archived boards apart when they are given the whole visible list.
std::vector<BoardPreferences::Candidate> candidatesOf(const std::vector<BoardSnapshot>& boards) {
    std::vector<BoardPreferences::Candidate> candidates;
    candidates.reserve(boards.size());
    for (const BoardSnapshot& board : boards)
        candidates.push_back({board.id, board.isArchived, board.systemIdentifier});
    return candidates;
}

} // namespace

ContentViewState::ContentViewState(AppWindowCoordinator& windows, AppPreferences& preferences,
                                   QObject* parent)
    : QObject(parent)
    , m_windows(windows)
    , m_preferences(preferences) {}

std::vector<BoardSnapshot> ContentViewState::activeBoards() const {
    std::vector<BoardSnapshot> active;
    std::copy_if(m_visible.begin(), m_visible.end(), std::back_inserter(active),
                 [](const BoardSnapshot& board) { return !board.isArchived; });
    return active;
}

std::vector<BoardSnapshot> ContentViewState::archivedBoards() const {
    std::vector<BoardSnapshot> archived;
    std::copy_if(m_visible.begin(), m_visible.end(), std::back_inserter(archived),
                 [](const BoardSnapshot& board) { return board.isArchived; });
    return archived;
}

// Returns a copy, so the result stays valid after a later setBoards replaces the list.
std::optional<BoardSnapshot> ContentViewState::visibleBoard(const QUuid& id) const {
    const auto found = std::find_if(m_visible.begin(), m_visible.end(),
                                    [&](const BoardSnapshot& board) { return board.id == id; });
    return found == m_visible.end() ? std::nullopt : std::optional<BoardSnapshot>(*found);
}

ContentViewState::Pane ContentViewState::pane() const {
    if (!m_selection)
        return Pane::noBoardSelected;
    switch (m_selection->kind) {
    case SidebarSelection::Kind::board:
        // A selected board that is not among the visible ones shows the empty pane, although
        // m_selection still names it.
        return visibleBoard(m_selection->boardID) ? Pane::board : Pane::noBoardSelected;
    case SidebarSelection::Kind::upcoming:
        return Pane::upcoming;
    case SidebarSelection::Kind::completed:
        return Pane::completed;
    case SidebarSelection::Kind::archived:
        return Pane::archived;
    case SidebarSelection::Kind::search:
        return Pane::search;
    }
    return Pane::noBoardSelected;
}

void ContentViewState::setSelection(const std::optional<SidebarSelection>& selection) {
    // Choosing what is already selected writes no preference and emits nothing. A caller that
    // needs the pane refreshed for an unchanged selection has to emit the signal itself, as
    // runBoardsPass does.
    if (m_selection == selection)
        return;
    m_selection = selection;
    // The last board shown in the main window, archived ones included.
    if (selection && selection->isBoard())
        m_preferences.setMainBoardSelectedBoardID(selection->boardID);
    Q_EMIT selectionChanged();
}

void ContentViewState::setBoards(std::vector<BoardSnapshot> stored, std::vector<BoardSnapshot> visible) {
    m_stored = std::move(stored);
    m_visible = std::move(visible);
    std::vector<QUuid> activeIDs;
    for (const BoardSnapshot& board : m_visible) {
        if (!board.isArchived)
            activeIDs.push_back(board.id);
    }
    // Having no list yet differs from having an empty one, so the first call runs the pass even
    // without boards. Order counts too: A, B becoming B, A is a change, while renaming A is not.
    const bool changed = !m_activeIDs || *m_activeIDs != activeIDs;
    // Must be stored before the pass, which reads m_activeIDs to judge the selected board.
    m_activeIDs = std::move(activeIDs);
    if (changed)
        runBoardsPass();
    else if (pane() == Pane::noBoardSelected || pane() == Pane::board)
        Q_EMIT selectionChanged(); // a rename or an archive shows at once
}

void ContentViewState::runBoardsPass() {
    const auto active = candidatesOf(activeBoards());
    m_preferences.reconcileBoards(active);
    if (!m_selection) {
        const auto launch = m_preferences.launchSelection(candidatesOf(m_visible));
        if (!launch) {
            // The selection was empty and stays empty, so setSelection would return early; the
            // signal is sent here to announce the new boards.
            Q_EMIT selectionChanged();
            return;
        }
        setSelection(launch->kind == BoardPreferences::LaunchSelection::Kind::upcoming
                         ? SidebarSelection::upcoming()
                         : SidebarSelection::board(launch->boardID));
        return;
    }
    // Upcoming, completed, archived and search do not depend on one board being active, so they
    // stay selected.
    if (!m_selection->isBoard())
        return;
    const QUuid selected = m_selection->boardID;
    // From here on a board missing from the active ones is replaced, and that includes one which
    // is still visible but archived.
    if (std::find(m_activeIDs->begin(), m_activeIDs->end(), selected) != m_activeIDs->end()) {
        Q_EMIT selectionChanged();
        return;
    }
    std::optional<QUuid> replacement;
    // The search goes through all stored boards, so a board that has left the visible ones can
    // still name the one it was merged into. With A selected and B, C active, A merged into C
    // selects C; A archived or deleted without a merge selects B, the first; with none active the
    // selection is cleared.
    const auto stored = std::find_if(m_stored.begin(), m_stored.end(),
                                     [&](const BoardSnapshot& board) { return board.id == selected; });
    if (stored != m_stored.end() && stored->mergedIntoBoardID)
        replacement = stored->mergedIntoBoardID;
    else if (!m_activeIDs->empty())
        replacement = m_activeIDs->front();
    setSelection(replacement ? std::optional(SidebarSelection::board(*replacement)) : std::nullopt);
}

void ContentViewState::requestSelection(const std::optional<SidebarSelection>& selection) {
    if (!selection) {
        setSelection(std::nullopt);
        return;
    }
    switch (selection->kind) {
    case SidebarSelection::Kind::board:
        m_windows.openBoard(selection->boardID);
        break;
    case SidebarSelection::Kind::upcoming:
        m_windows.openUpcoming();
        break;
    case SidebarSelection::Kind::completed:
        m_windows.openCompleted();
        break;
    case SidebarSelection::Kind::archived:
        m_windows.openArchived();
        break;
    case SidebarSelection::Kind::search:
        m_windows.showSearch();
        break;
    }
}

void ContentViewState::applyNavigationRequest(const MainNavigationRequest& request) {
    // Has to run before setSelection overwrites the old selection. A second search request while
    // the search is shown is skipped: going from board A to search and to search again still
    // leaves A as the place to return to.
    if (request.destination.kind == SidebarSelection::Kind::search && m_selection != request.destination)
        m_previousSelection = m_selection;
    setSelection(request.destination);
}

void ContentViewState::createEntry(EntryType type) {
    // A selected board that is no longer visible does not count, and the default board is used
    // instead; when there is none either, no entry is created.
    if (m_selection && m_selection->isBoard() && visibleBoard(m_selection->boardID)) {
        m_windows.openBoard(m_selection->boardID, type);
        return;
    }
    const auto target = m_preferences.defaultBoard(candidatesOf(m_visible));
    if (!target)
        return;
    m_windows.openBoard(target->id, type);
}

void ContentViewState::closeSearch() {
    const auto previous = m_previousSelection;
    if (previous) {
        switch (previous->kind) {
        case SidebarSelection::Kind::board:
            // The board may have gone while the search was open. Leaving the switch then falls
            // through to the main board, as happens when no earlier selection was remembered.
            if (visibleBoard(previous->boardID)) {
                m_windows.openBoard(previous->boardID);
                return;
            }
            break;
        case SidebarSelection::Kind::upcoming:
            m_windows.openUpcoming();
            return;
        case SidebarSelection::Kind::completed:
            m_windows.openCompleted();
            return;
        case SidebarSelection::Kind::archived:
            m_windows.openArchived();
            return;
        case SidebarSelection::Kind::search:
            break;
        }
    }
    openMainBoardOrNothing();
}

// Clears the selection directly when the preferences name no main board, since there is then no
// board to ask the coordinator for.
void ContentViewState::openMainBoardOrNothing() {
    if (const auto board = m_preferences.mainBoard(candidatesOf(m_visible)))
        m_windows.openBoard(board->id);
    else
        setSelection(std::nullopt);
}

} // namespace varnik
