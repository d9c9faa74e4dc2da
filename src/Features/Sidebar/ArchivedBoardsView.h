#pragma once

#include "Features/Common/AlertDialog.h"
#include "Features/Sidebar/SidebarBoardItem.h"
#include "Features/Sidebar/SidebarController.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace varnik {

class ArchivedBoardsListView;

// The archived boards pane: each archived board with its name (opens it), an options button and a context
// menu to open, restore (unarchive and open) or delete it after confirmation; only the rows in view are
// built. Without archived boards it says so. Failures show in the "Unable to Complete Action" alert.
class ArchivedBoardsView final : public QWidget {
    Q_OBJECT
public:
    ArchivedBoardsView(SidebarController::ContextSource contextSource, QWidget* parent = nullptr);

    SidebarController& controller() { return *m_controller; }
    // Opens a board in the main window (the window commits open editors first).
    std::function<void(const QUuid&)> onOpen = [](const QUuid&) {};

    void setBoards(const std::vector<SidebarBoardItem>& boards);
    void confirmDeletion(const QUuid& boardID);
    AlertDialog* alert() const { return m_alert; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QIcon optionsSymbol() const;
    void showError(const QString& message);

    SidebarController* m_controller = nullptr;
    QWidget* m_empty = nullptr;
    ArchivedBoardsListView* m_list = nullptr;
    QPointer<AlertDialog> m_alert;
};

} // namespace varnik
