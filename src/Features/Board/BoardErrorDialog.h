#pragma once

#include <QString>

class QWidget;

namespace varnik {

class AlertDialog;

// The board view's alert for a failed action: "Unable to Complete Action", the error's sentence as plain
// text and one "OK" button. Opened window-modal without blocking; it deletes itself when closed.
namespace BoardErrorDialog {

AlertDialog* open(const QString& message, QWidget* parent);

} // namespace BoardErrorDialog

} // namespace varnik
