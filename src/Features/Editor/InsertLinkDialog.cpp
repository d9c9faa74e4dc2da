/*
 * Builds the link sheet in code and turns the typed address into a signal carrying a normalised
 * URL. One function, RichTextFormatting::normalizedURL, decides both whether the button works and
 * what is sent, so the two can't disagree.
 */
#include "Features/Editor/InsertLinkDialog.h"

#include "Features/Editor/RichTextFormatting.h"
#include "Shared/Translate.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnik {

InsertLinkDialog::InsertLinkDialog(QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(varnik::tr("Insert Link"));
    // Blocks only the parent window and its ancestors; it takes effect when set before the dialog
    // is shown.
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(varnik::tr("Insert Link"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setTextFormat(Qt::PlainText);
    auto* message = new QLabel(varnik::tr("Enter the address for the selected text."), this);
    message->setTextFormat(Qt::PlainText);
    m_address = new QLineEdit(this);
    m_address->setAccessibleName(varnik::tr("Link address"));
    m_address->setPlaceholderText(QStringLiteral("https://example.com"));
    m_address->setMinimumWidth(280);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(varnik::tr("Cancel"), QDialogButtonBox::RejectRole);
    m_insert = buttons->addButton(varnik::tr("Insert"), QDialogButtonBox::AcceptRole);
    // textChanged doesn't fire for the initially empty field, so the starting state is set by
    // hand.
    m_insert->setEnabled(false);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addWidget(m_address);
    layout->addWidget(buttons);
    connect(m_address, &QLineEdit::textChanged, this, [this](const QString& address) {
        m_insert->setEnabled(RichTextFormatting::normalizedURL(address).has_value());
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Parses again because the handler above keeps no result; listeners get the URL before the
        // dialog closes.
        if (const auto url = RichTextFormatting::normalizedURL(m_address->text()))
            Q_EMIT linkChosen(*url);
        accept();
    });
}

} // namespace varnik
