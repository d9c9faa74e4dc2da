#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace varnik {

class AlertDialog;

// "Delete Board?" with the board's deletion sentence, "Cancel" and "Delete Board", whose `onDelete` runs
// once the confirmation has closed. Cancel has the keyboard: Return and Escape keep the board. Opened
// window-modal without blocking; it deletes itself when closed.
namespace BoardDeletionDialog {

AlertDialog* open(QWidget* parent, const QString& message, std::function<void()> onDelete);

} // namespace BoardDeletionDialog

} // namespace varnik
