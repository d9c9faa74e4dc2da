#pragma once

#include "App/ContentViewState.h"
#include "Features/EntryRows/EntryViewEnvironment.h"
#include "Features/Sidebar/SidebarBoardItem.h"

#include <QPointer>
#include <QSplitter>

namespace varnik {

class AppPreferences;
class AppWindowCoordinator;
class ArchivedBoardsView;
class BoardPane;
class SearchView;
class SidebarView;
class StoreHub;

// The main window's split view: the sidebar beside the detail pane that the selection chooses. It reads the
// boards from the interface context once per event-loop turn after a change, applies the coordinator's
// navigation requests and clears each once applied, so a reopened window never replays an old one.
class ContentView final : public QSplitter {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowContentSize{640, 420};

    ContentView(StoreHub& store, AppWindowCoordinator& windows, AppPreferences& preferences,
                QWidget* parent = nullptr);
    ~ContentView() override;

    ContentViewState& state() { return m_state; }
    SidebarView& sidebar() { return *m_sidebar; }
    QWidget* detail() const { return m_detail; }
    // The board pane when a board is shown.
    BoardPane* boardPane() const;
    // The archived boards pane and the search pane when they are shown.
    ArchivedBoardsView* archivedPane() const;
    SearchView* searchPane() const;

    void createEntry(EntryType type) { m_state.createEntry(type); }

    // Reads the boards now (normally deferred to the end of the turn).
    void reloadBoards();

    // What the window's title says: the shown pane's title (a board's name, "Upcoming" …), else the
    // application's name.
    QString navigationTitle() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DetailIdentity {
        ContentViewState::Pane pane = ContentViewState::Pane::noBoardSelected;
        QUuid boardID;
        bool operator==(const DetailIdentity&) const = default;
    };

    void applyNavigation(const MainNavigationRequest& request);
    void updateDetail();
    QWidget* makeDetail(const DetailIdentity& identity);
    EntryViewEnvironment entryViewEnvironment();
    // The sidebar column and the archived boards and search panes.
    void setUpSidebar();
    ArchivedBoardsView* makeArchivedPane();
    SearchView* makeSearchPane();
    void setTextSize(int points);
    void showNavigationTitle();

    StoreHub& m_store;
    AppWindowCoordinator& m_windows;
    AppPreferences& m_preferences;
    ContentViewState m_state;
    SidebarView* m_sidebar = nullptr;
    QPointer<QWidget> m_detail;
    std::optional<DetailIdentity> m_detailIdentity;
    std::vector<SidebarBoardItem> m_archivedBoards; // as of the last reading
    // A choice made in the sidebar with the keyboard there is being shown: the keys stay in the sidebar.
    bool m_keysStayInSidebar = false;
    bool m_keysToList = false; // a footer row chose Upcoming or Completed
};

} // namespace varnik
