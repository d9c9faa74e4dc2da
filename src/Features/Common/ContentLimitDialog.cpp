#include "Features/Common/ContentLimitDialog.h"

#include "Shared/EntryServiceError.h"
#include "Shared/Translate.h"

#include <QMessageBox>

namespace varnik::ContentLimitDialog {

void show(QWidget& window, std::function<void()> onClosed) {
    auto* alert = new QMessageBox(QMessageBox::Warning, tr("Entry too large"), tr("Entry too large"),
                                  QMessageBox::Ok, &window);
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(ErrorTraits<EntryServiceError>::description(EntryServiceError::contentTooLong));
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(alert, &QDialog::finished, alert, [onClosed = std::move(onClosed)] {
        if (onClosed)
            onClosed();
    });
    alert->open();
}

} // namespace varnik::ContentLimitDialog
