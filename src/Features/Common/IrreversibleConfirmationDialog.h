#pragma once

class QMessageBox;
class QPushButton;

namespace varnik {

// A confirmation whose action cannot be undone: Return and Escape take Cancel, which has the keyboard when
// the box opens; the destructive button keeps its role and is one Tab or click away.
namespace IrreversibleConfirmationDialog {

void arrange(QMessageBox& box, QPushButton& cancel, QPushButton& destructive);

} // namespace IrreversibleConfirmationDialog

} // namespace varnik
