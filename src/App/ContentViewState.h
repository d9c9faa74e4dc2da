#pragma once

#include "AppState/MainNavigationRequest.h"
#include "AppState/SidebarSelection.h"
#include "Features/Board/BoardSnapshot.h"
#include "Models/EntryType.h"

#include <QObject>
#include <QUuid>

#include <optional>
#include <vector>

namespace varnik {

class AppPreferences;
class AppWindowCoordinator;

// The main window's navigation state: what the detail pane shows, where closing the search returns, and
// how the selection stays valid when boards are archived, deleted or merged. Every choice goes through the
// window coordinator, which commits open editors first and may refuse; the selection only moves when a
// navigation request comes back. Main thread only.
class ContentViewState final : public QObject {
    Q_OBJECT
public:
    enum class Pane { noBoardSelected, board, upcoming, completed, archived, search };

    ContentViewState(AppWindowCoordinator& windows, AppPreferences& preferences, QObject* parent = nullptr);

    const std::optional<SidebarSelection>& selection() const { return m_selection; }
    const std::optional<SidebarSelection>& previousSelection() const { return m_previousSelection; }
    // Identifies this window's new-entry and search commands.
    const QUuid& commandID() const { return m_commandID; }

    // Every stored board in board order, and the visible ones (archived included). Runs the boards pass the
    // first time and whenever the active boards (their identifiers, in order) changed.
    void setBoards(std::vector<BoardSnapshot> stored, std::vector<BoardSnapshot> visible);
    const std::vector<BoardSnapshot>& visibleBoards() const { return m_visible; }
    std::vector<BoardSnapshot> activeBoards() const;
    std::vector<BoardSnapshot> archivedBoards() const;
    std::optional<BoardSnapshot> visibleBoard(const QUuid& id) const;

    // The pane the selection shows now.
    Pane pane() const;

    // The sidebar's choice: none clears the selection at once; anything else asks the coordinator.
    void requestSelection(const std::optional<SidebarSelection>& selection);
    // Applies the coordinator's pending request's destination and returns the request, so that the pane it
    // shows can apply the rest; none when there is no request.
    void applyNavigationRequest(const MainNavigationRequest& request);
    // The menu's New Todo / New Text: the selected board, else the default board.
    void createEntry(EntryType type);
    // The search pane closed: back to where the search was opened from.
    void closeSearch();

Q_SIGNALS:
    void selectionChanged();

private:
    void setSelection(const std::optional<SidebarSelection>& selection);
    void runBoardsPass();
    void openMainBoardOrNothing();

    AppWindowCoordinator& m_windows;
    AppPreferences& m_preferences;
    std::optional<SidebarSelection> m_selection;
    std::optional<SidebarSelection> m_previousSelection;
    const QUuid m_commandID = QUuid::createUuid();
    std::vector<BoardSnapshot> m_stored;
    std::vector<BoardSnapshot> m_visible;
    std::optional<std::vector<QUuid>> m_activeIDs; // none before the first pass
};

} // namespace varnik
