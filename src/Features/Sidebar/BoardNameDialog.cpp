/*
 * Builds a small form for a board name and reports the result through nameChosen.
 * SidebarController::isAcceptableName decides both whether the button is enabled and whether a
 * name is let out, so the two cannot disagree.
 */
#include "Features/Sidebar/BoardNameDialog.h"

#include "Features/Sidebar/SidebarController.h"
#include "Shared/BoardNameLimit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnik {

BoardNameDialog::BoardNameDialog(const Texts& texts, const QString& name, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(texts.title);
    // The dialog deletes itself once closed, so an owner must not keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(texts.title, this);
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* message = new QLabel(texts.message, this);
    // Plain text keeps markup characters in the message from being read as formatting.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    layout->addWidget(message);
    m_field = new QLineEdit(this);
    // The bound a backup's board names are held to as well.
    m_field->setMaxLength(int(BoardNameLimit::maximumLength));
    m_field->setText(name);
    m_field->setPlaceholderText(tr("Board name"));
    m_field->setAccessibleName(tr("Board name"));
    m_field->selectAll();
    layout->addWidget(m_field);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Cancel);
    m_accept = buttons->addButton(texts.acceptButton, QDialogButtonBox::AcceptRole);
    m_accept->setDefault(true);
    layout->addWidget(buttons);
    const auto updateButton = [this] {
        m_accept->setEnabled(SidebarController::isAcceptableName(m_field->text()));
    };
    connect(m_field, &QLineEdit::textChanged, this, updateButton);
    // The initial text was set before the connection, so the button's first state needs this call.
    updateButton();
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!SidebarController::isAcceptableName(m_field->text()))
            return;
        // The name is read before accept() closes the dialog and sent after it, so a receiver that
        // opens another dialog finds this one already hidden.
        const QString name = m_field->text();
        accept();
        Q_EMIT nameChosen(name);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(320);
}

} // namespace varnik
