/*
 * Builds a popover with an icon button, a divider and a colour picker, and passes choices to the
 * two callbacks in its options. The constructor leaves the button without icon or menu and the
 * picker without a colour, so setBoard() has to run before popup() for the board's values to show.
 * Each later setBoard() call brings both parts up to date in place.
 */
#include "Features/Board/BoardAppearancePopover.h"

#include "Features/Board/BoardIconColorView.h"
#include "Features/Board/BoardIconMenu.h"
#include "Features/Common/BoardSymbols.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace varnik {

BoardAppearancePopover::BoardAppearancePopover(Options options, QWidget* parent)
    : Popover(parent)
    , m_options(std::move(options)) {
    setObjectName(QStringLiteral("boardAppearancePopover"));
    // Closing destroys the popover, so it must be created with new, and a pointer kept to it
    // dangles after the close unless it is a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    m_iconButton = new QToolButton(this);
    m_iconButton->setObjectName(QStringLiteral("changeIconButton"));
    m_iconButton->setText(tr("Change Icon"));
    m_iconButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_iconButton->setPopupMode(QToolButton::InstantPopup);
    m_iconButton->setAutoRaise(true);
    layout->addWidget(m_iconButton);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    m_colors = new BoardIconColorView(
        {.iconColor = std::nullopt,
         .iconSystemName = QString(),
         .onSelect = [this](std::optional<QString> color) { m_options.onSelectColor(color); }},
        this);
    layout->addWidget(m_colors);
}

void BoardAppearancePopover::setBoard(const std::optional<QString>& icon,
                                      const std::optional<QString>& iconColor,
                                      const QString& iconSystemName) {
    m_iconButton->setIcon(BoardSymbols::icon(iconSystemName, palette().color(QPalette::WindowText)));
    // QToolButton::setMenu() takes no ownership, so the replaced menu has to be deleted here. That
    // waits for the event loop because this call may come from a choice in that very menu, whose
    // code is then still running.
    QMenu* old = m_iconButton->menu();
    auto* menu = new BoardIconMenu(
        icon, [this](std::optional<QString> chosen) { m_options.onSelectIcon(chosen); }, m_iconButton);
    m_iconButton->setMenu(menu);
    if (old)
        old->deleteLater();
    m_colors->setBoard(iconColor, iconSystemName);
}

void BoardAppearancePopover::popup(QWidget& anchor) {
    showAt(&anchor);
}

} // namespace varnik
