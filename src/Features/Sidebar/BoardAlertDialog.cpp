/*
 * Opens the sidebar's deletion and error alerts by handing the sentence, and for a deletion the
 * action to run, to the board dialogs.
 */
#include "Features/Sidebar/BoardAlertDialog.h"

#include "Features/Board/BoardDeletionDialog.h"
#include "Features/Board/BoardErrorDialog.h"
#include "Features/Sidebar/SidebarController.h"

#include <QPointer>

namespace varnik::BoardAlertDialog {

AlertDialog* openDeletion(QWidget* parent, SidebarController& controller, const QUuid& boardID) {
    const QString message = controller.deletionMessage(boardID);
    if (message.isEmpty())
        return nullptr;
    // The dialog can outlive the controller, so the action holds a QPointer and does nothing once
    // the controller is destroyed.
    return BoardDeletionDialog::open(parent, message, [controller = QPointer(&controller), boardID] {
        if (controller)
            controller->deleteBoard(boardID);
    });
}

AlertDialog* openError(QWidget* parent, const QString& message) {
    return BoardErrorDialog::open(message, parent);
}

} // namespace varnik::BoardAlertDialog
