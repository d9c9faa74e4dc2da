#include "Features/Common/AlertDialog.h"

#include "Features/Common/IrreversibleConfirmationDialog.h"
#include "Features/Common/PlainTextMarkup.h"
#include "Shared/Translate.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace varnik::AlertDialog {

void show(QWidget* parent, const QString& title, const QString& message, std::vector<Button> buttons) {
    if (buttons.empty())
        buttons.push_back({.title = tr("OK"), .role = Button::Role::cancel});
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    // The box reads its informative text as markup whenever it looks like some, and the sentence may quote
    // a path or a name: escaped, it shows exactly as written and names nothing to load or follow.
    box->setInformativeText(PlainTextMarkup::escaped(message));
    auto actions = std::make_shared<std::vector<std::pair<QAbstractButton*, std::function<void()>>>>();
    std::function<void()> cancelAction;
    bool hasCancel = false;
    for (const Button& button : buttons) {
        QString label = button.title;
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const auto role = button.role == Button::Role::cancel        ? QMessageBox::RejectRole
                          : button.role == Button::Role::destructive ? QMessageBox::DestructiveRole
                                                                     : QMessageBox::AcceptRole;
        QPushButton* added = box->addButton(label, role);
        if (button.role == Button::Role::destructive)
            IrreversibleConfirmationDialog::showDestructive(*added);
        actions->emplace_back(added, button.action);
        if (button.role == Button::Role::cancel && !hasCancel) {
            hasCancel = true;
            cancelAction = button.action;
            box->setEscapeButton(added);
            box->setDefaultButton(added);
        }
    }
    QObject::connect(box, &QMessageBox::finished, box, [box, actions, cancelAction](int) {
        QAbstractButton* clicked = box->clickedButton();
        for (const auto& [button, action] : *actions) {
            if (button == clicked) {
                if (action)
                    action();
                return;
            }
        }
        if (cancelAction)
            cancelAction();
    });
    // Keys typed while the work behind the alert held the main thread are still queued for the window they
    // were typed in: they go there first (an editor keeps them), and none of them presses a button of an
    // alert not yet seen. Two turns: a turn may run its queued calls before the input it has read.
    QTimer::singleShot(0, box, [box] { QTimer::singleShot(0, box, [box] { box->open(); }); });
}

} // namespace varnik::AlertDialog
