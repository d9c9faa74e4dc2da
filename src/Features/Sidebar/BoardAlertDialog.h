#pragma once

#include <QString>

class QUuid;
class QWidget;

namespace varnik {
class AlertDialog;
class SidebarController;
} // namespace varnik

namespace varnik::BoardAlertDialog {

// "Delete Board?" with the board's deletion sentence, Cancel and "Delete Board", which deletes it through
// the controller; none when the board is gone (the controller reported it).
AlertDialog* openDeletion(QWidget* parent, SidebarController& controller, const QUuid& boardID);
// "Unable to Complete Action" with the sentence and OK.
AlertDialog* openError(QWidget* parent, const QString& message);

} // namespace varnik::BoardAlertDialog
