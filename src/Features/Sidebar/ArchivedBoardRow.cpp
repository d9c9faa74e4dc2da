#include "Features/Sidebar/ArchivedBoardRow.h"

#include "Features/Common/BoardSymbols.h"
#include "Features/Common/ElidedTextButton.h"
#include "Shared/DisplayText.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QToolButton>

namespace varnik {

ArchivedBoardRow::ArchivedBoardRow(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("archivedBoardRow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    m_open = new ElidedTextButton(this);
    m_open->setFlat(true);
    m_open->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
    m_open->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_open, &QPushButton::clicked, this, [this] { Q_EMIT openRequested(m_id); });
    layout->addWidget(m_open, 1);

    m_options = new QToolButton(this);
    m_options->setObjectName(QStringLiteral("archivedBoardOptions"));
    m_options->setAutoRaise(true);
    m_options->setPopupMode(QToolButton::InstantPopup);
    m_options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(m_options);
    // Filled as it opens, so its symbols take the colours of the appearance in use and its actions the
    // board the row shows then.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        fillMenu(menu, MenuKind::options);
    });
    m_options->setMenu(menu);
    layout->addWidget(m_options);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        auto* context = new QMenu(this);
        context->setAttribute(Qt::WA_DeleteOnClose);
        fillMenu(context, MenuKind::context);
        context->popup(mapToGlobal(pos));
    });
}

void ArchivedBoardRow::bind(const SidebarBoardItem& board) {
    m_id = board.id;
    // A name of any length keeps to one line, ending in "…" where the row is too narrow for it.
    QString shown = DisplayText::bounded(board.name);
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_open->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(board.iconSystemName)));
    m_open->setFullText(shown);
    m_open->setAccessibleName(DisplayText::bounded(board.name));
    m_options->setAccessibleName(tr("Options for %1").arg(DisplayText::bounded(board.name)));
    // The menu is filled as it opens; what it held belonged to the board shown before.
    m_options->menu()->clear();
}

void ArchivedBoardRow::setOptionsSymbol(const QIcon& symbol) {
    m_options->setIcon(symbol);
}

// The options menu carries symbols and sets "Delete Board" apart with a divider; the context menu lists the
// three plainly.
void ArchivedBoardRow::fillMenu(QMenu* menu, MenuKind kind) {
    const bool symbols = kind == MenuKind::options;
    const QColor text = menu->palette().color(QPalette::WindowText);
    const auto symbol = [symbols](const char* name, const QColor& color) {
        return symbols ? BoardSymbols::icon(QString::fromLatin1(name), color) : QIcon();
    };
    const QUuid id = m_id;
    menu->addAction(symbol("arrow.up.right", text), tr("Open"), this,
                    [this, id] { Q_EMIT openRequested(id); });
    menu->addAction(symbol("arrow.uturn.backward", text), tr("Restore Board"), this,
                    [this, id] { Q_EMIT restoreRequested(id); });
    if (kind == MenuKind::options)
        menu->addSeparator();
    menu->addAction(symbol("trash", QColor(255, 59, 48)), tr("Delete Board"), this,
                    [this, id] { Q_EMIT deletionRequested(id); });
}

} // namespace varnik
