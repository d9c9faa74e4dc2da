#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace varnik::BoardAlertDialog {

// "Delete Board?" with the board's deletion sentence, Cancel and "Delete Board", which runs `onDelete`.
QMessageBox* openDeletion(QWidget* parent, const QString& message, std::function<void()> onDelete);
// "Unable to Complete Action" with the sentence and OK.
QMessageBox* openError(QWidget* parent, const QString& message);

} // namespace varnik::BoardAlertDialog
