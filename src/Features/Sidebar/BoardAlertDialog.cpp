#include "Features/Sidebar/BoardAlertDialog.h"

#include "Features/Common/IrreversibleConfirmationDialog.h"
#include "Features/Sidebar/SidebarController.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace varnik::BoardAlertDialog {

namespace {

QMessageBox* make(QWidget* parent, const QString& title, const QString& message) {
    auto* alert = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::NoButton, parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setTextFormat(Qt::PlainText);
    return alert;
}

} // namespace

QMessageBox* openDeletion(QWidget* parent, SidebarController& controller, const QUuid& boardID) {
    const QString message = controller.deletionMessage(boardID);
    if (message.isEmpty())
        return nullptr;
    QMessageBox* alert =
        make(parent, QCoreApplication::translate("BoardAlertDialog", "Delete Board?"), message);
    QPushButton* cancel = alert->addButton(QMessageBox::Cancel);
    QPushButton* remove = alert->addButton(QCoreApplication::translate("BoardAlertDialog", "Delete Board"),
                                           QMessageBox::DestructiveRole);
    IrreversibleConfirmationDialog::arrange(*alert, *cancel, *remove);
    QObject::connect(remove, &QPushButton::clicked, &controller,
                     [&controller, boardID] { controller.deleteBoard(boardID); });
    alert->open();
    return alert;
}

QMessageBox* openError(QWidget* parent, const QString& message) {
    QMessageBox* alert =
        make(parent, QCoreApplication::translate("BoardAlertDialog", "Unable to Complete Action"), message);
    alert->addButton(QMessageBox::Ok);
    alert->open();
    return alert;
}

} // namespace varnik::BoardAlertDialog
