#pragma once

class QMessageBox;
class QPushButton;

namespace varnik {

// A confirmation whose action cannot be undone: Return and Escape take Cancel, which has the keyboard when
// the box opens; the destructive button shows its role in red and is one Tab or click away.
namespace IrreversibleConfirmationDialog {

void arrange(QMessageBox& box, QPushButton& cancel, QPushButton& destructive);
// Red text that reads on the button in the light and the dark palette, also after the palette changes.
void showDestructive(QPushButton& button);

} // namespace IrreversibleConfirmationDialog

} // namespace varnik
