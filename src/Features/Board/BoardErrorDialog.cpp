/*
 * Builds a named alert, opens it and returns it while it is still open, so a pointer kept by the
 * caller dangles once the alert closes.
 */
#include "Features/Board/BoardErrorDialog.h"

#include "Features/Common/AlertDialog.h"
#include "Shared/Translate.h"

namespace varnik::BoardErrorDialog {

AlertDialog* open(const QString& message, QWidget* parent) {
    auto* alert = new AlertDialog({.title = tr("Unable to Complete Action"), .message = message}, parent);
    alert->setObjectName(QStringLiteral("boardErrorAlert"));
    alert->open();
    return alert;
}

} // namespace varnik::BoardErrorDialog
