#pragma once

class QPushButton;

namespace varnik {

// The button of a confirmation whose action cannot be undone.
namespace IrreversibleConfirmationDialog {

// Red text that reads on the button in the light and the dark palette, also after the palette changes.
void showDestructive(QPushButton& button);

} // namespace IrreversibleConfirmationDialog

} // namespace varnik
