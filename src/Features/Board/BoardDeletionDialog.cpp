/*
 * Builds the confirmation for deleting a board, opens it and returns it to the caller while it is
 * still showing. The deletion itself is left to the callback, which is tied to the destructive
 * button alone.
 */
#include "Features/Board/BoardDeletionDialog.h"

#include "Features/Common/AlertDialog.h"
#include "Shared/Translate.h"

#include <QPushButton>

namespace varnik::BoardDeletionDialog {

AlertDialog* open(QWidget* parent, const QString& message, std::function<void()> onDelete) {
    using Role = AlertDialog::Button::Role;
    auto* alert = new AlertDialog({.title = tr("Delete Board?"),
                                   .message = message,
                                   .buttons = {{.title = tr("Cancel"), .role = Role::cancel},
                                               {.title = tr("Delete Board"),
                                                .role = Role::destructive,
                                                .action = std::move(onDelete)}}},
                                  parent);
    alert->setObjectName(QStringLiteral("deleteBoardConfirmation"));
    // Relies on the delete button being last in the list above; another order would name the wrong
    // button.
    alert->buttons().back()->setObjectName(QStringLiteral("confirmDeleteBoard"));
    alert->open();
    return alert;
}

} // namespace varnik::BoardDeletionDialog
