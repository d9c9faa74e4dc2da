#pragma once

#include <QString>

class QMessageBox;
class QUuid;
class QWidget;

namespace varnik {
class SidebarController;
}

namespace varnik::BoardAlertDialog {

// "Delete Board?" with the board's deletion sentence, Cancel and "Delete Board", which deletes it through
// the controller; none when the board is gone (the controller reported it).
QMessageBox* openDeletion(QWidget* parent, SidebarController& controller, const QUuid& boardID);
// "Unable to Complete Action" with the sentence and OK.
QMessageBox* openError(QWidget* parent, const QString& message);

} // namespace varnik::BoardAlertDialog
