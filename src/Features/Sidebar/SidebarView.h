#pragma once

#include "AppState/SidebarSelection.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Sidebar/BoardNameDialog.h"
#include "Features/Sidebar/SidebarBoardItem.h"
#include "Features/Sidebar/SidebarController.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace varnik {

class SidebarBoardListView;
class SidebarButtonWidget;

// The main window's sidebar column: the application's name, the search button, the boards under "Your
// Boards" with the sort button and "New Board", and Upcoming, Completed and Archived Boards at the foot.
// Choices go to `onSelect` (the window decides, after committing open editors); board actions go to the
// controller, whose failures show in the "Unable to Complete Action" alert.
class SidebarView final : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(SidebarController::ContextSource contextSource, QWidget* parent = nullptr);

    SidebarController& controller() { return *m_controller; }
    SidebarBoardListView& boardList() { return *m_list; }
    std::function<void(const SidebarSelection&)> onSelect = [](const SidebarSelection&) {};

    // The active boards, in board order.
    void setBoards(std::vector<SidebarBoardItem> boards);
    void showSelection(const std::optional<SidebarSelection>& selection);
    // The entry text size in points; the sidebar uses it within 13 … 16.
    void setTextSize(int points);
    static int sidebarPointSize(int textPoints) { return std::clamp(textPoints, 13, 16); }

    // The dialogs, open until answered (the latest one of each kind is reachable for tests).
    void beginCreating();
    void beginRenaming(const QUuid& boardID);
    void confirmDeletion(const QUuid& boardID);
    BoardNameDialog* nameDialog() const { return m_nameDialog; }
    AlertDialog* alert() const { return m_alert; }

private:
    void showError(const QString& message);
    void updateSortButton();
    void updateFooter();

    SidebarController* m_controller = nullptr;
    SidebarBoardListView* m_list = nullptr;
    QToolButton* m_sortButton = nullptr;
    SidebarButtonWidget* m_search = nullptr;
    SidebarButtonWidget* m_newBoard = nullptr;
    SidebarButtonWidget* m_upcoming = nullptr;
    SidebarButtonWidget* m_completed = nullptr;
    SidebarButtonWidget* m_archived = nullptr;
    std::optional<SidebarSelection> m_selection;
    QPointer<BoardNameDialog> m_nameDialog;
    QPointer<AlertDialog> m_alert;
};

} // namespace varnik
