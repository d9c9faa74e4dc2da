#include "Features/Board/BoardErrorDialog.h"

namespace varnik {

BoardErrorDialog::BoardErrorDialog(const QString& message, QWidget* parent)
    : QMessageBox(parent) {
    setObjectName(QStringLiteral("boardErrorAlert"));
    setIcon(QMessageBox::Warning);
    setWindowTitle(tr("Unable to Complete Action"));
    // The sentence may quote what the user typed: shown exactly, never as markup.
    setTextFormat(Qt::PlainText);
    setText(message);
    setStandardButtons(QMessageBox::Ok);
    setAttribute(Qt::WA_DeleteOnClose);
}

BoardErrorDialog* BoardErrorDialog::open(const QString& message, QWidget* parent) {
    auto* dialog = new BoardErrorDialog(message, parent);
    dialog->QMessageBox::open();
    return dialog;
}

} // namespace varnik
