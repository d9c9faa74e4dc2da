/*
 * Builds the alert for a refused over-long change, worded by the error's own description, and
 * opens it without blocking.
 */
#include "Features/Common/ContentLimitDialog.h"

#include "Features/Common/AlertDialog.h"
#include "Shared/EntryServiceError.h"
#include "Shared/Translate.h"

namespace varnik::ContentLimitDialog {

void show(QWidget& window, std::function<void()> onClosed) {
    auto* alert = new AlertDialog(
        {.title = tr("Entry too large"),
         .message = ErrorTraits<EntryServiceError>::description(EntryServiceError::contentTooLong)},
        &window);
    // An empty `onClosed` is skipped, since calling an empty std::function throws.
    QObject::connect(alert, &QDialog::finished, alert, [onClosed = std::move(onClosed)] {
        if (onClosed)
            onClosed();
    });
    alert->open();
}

} // namespace varnik::ContentLimitDialog
