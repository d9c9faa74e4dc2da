#include "Features/Common/IrreversibleConfirmationDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace varnik::IrreversibleConfirmationDialog {

void arrange(QMessageBox& box, QPushButton& cancel, QPushButton& destructive) {
    // Left to itself the box makes the first button in its row the default, which may be the destructive one.
    box.setDefaultButton(&cancel);
    box.setEscapeButton(&cancel);
    destructive.setDefault(false);
}

} // namespace varnik::IrreversibleConfirmationDialog
