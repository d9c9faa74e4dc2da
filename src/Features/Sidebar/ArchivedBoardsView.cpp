#include "Features/Sidebar/ArchivedBoardsView.h"

#include "Features/Common/BoardSymbols.h"
#include "Features/Common/ContentUnavailableView.h"
#include "Features/Common/ElidedTextButton.h"
#include "Features/Sidebar/BoardAlertDialog.h"
#include "Features/Sidebar/PaneTitleWidget.h"
#include "Shared/DisplayText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnik {

ArchivedBoardsView::ArchivedBoardsView(SidebarController::ContextSource contextSource, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("archivedBoards"));
    setWindowTitle(tr("Archived Boards"));
    m_controller = new SidebarController(std::move(contextSource), this);
    connect(m_controller, &SidebarController::failed, this, &ArchivedBoardsView::showError);
    connect(m_controller, &SidebarController::openBoardRequested, this,
            [this](const QUuid& id) { onOpen(id); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    layout->addWidget(new PaneTitleWidget(QStringLiteral("archivebox"), tr("Archived Boards"), this));

    m_empty = new ContentUnavailableView(QStringLiteral("archivebox"), tr("No archived boards"),
                                         tr("Archive a board from its options menu to keep it here."), this);
    layout->addWidget(m_empty, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_rows->addStretch();
    scroll->setWidget(content);
    m_list = scroll;
    layout->addWidget(m_list, 1);
    m_list->hide();
}

void ArchivedBoardsView::setBoards(const std::vector<SidebarBoardItem>& boards) {
    if (boards == m_boards && (m_rows->count() > 1 || boards.empty()))
        return;
    m_boards = boards;
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    for (std::size_t i = 0; i < boards.size(); ++i)
        m_rows->insertWidget(int(i), makeRow(boards[i]));
    m_empty->setVisible(boards.empty());
    m_list->setVisible(!boards.empty());
}

QWidget* ArchivedBoardsView::makeRow(const SidebarBoardItem& board) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("archivedBoardRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    const QUuid id = board.id;
    // A name of any length keeps to one line, ending in "…" where the row is too narrow for it.
    QString shown = DisplayText::bounded(board.name);
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    auto* open = new ElidedTextButton(QIcon(QStringLiteral(":/icons/%1.svg").arg(board.iconSystemName)),
                                      QString(), row);
    open->setFullText(shown);
    open->setFlat(true);
    open->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
    open->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    open->setAccessibleName(DisplayText::bounded(board.name));
    connect(open, &QPushButton::clicked, this, [this, id] { onOpen(id); });
    layout->addWidget(open, 1);

    // The options menu carries symbols and sets "Delete Board" apart with a divider; the context menu
    // lists the three plainly.
    enum class MenuKind { options, context };
    const auto fillMenu = [this, id](QMenu* menu, MenuKind kind) {
        const bool symbols = kind == MenuKind::options;
        const QColor text = menu->palette().color(QPalette::WindowText);
        const auto symbol = [symbols](const char* name, const QColor& color) {
            return symbols ? BoardSymbols::icon(QString::fromLatin1(name), color) : QIcon();
        };
        menu->addAction(symbol("arrow.up.right", text), tr("Open"), this, [this, id] { onOpen(id); });
        menu->addAction(symbol("arrow.uturn.backward", text), tr("Restore Board"), this,
                        [this, id] { m_controller->restoreBoard(id); });
        if (kind == MenuKind::options)
            menu->addSeparator();
        menu->addAction(symbol("trash", QColor(255, 59, 48)), tr("Delete Board"), this,
                        [this, id] { confirmDeletion(id); });
    };
    auto* options = new QToolButton(row);
    options->setObjectName(QStringLiteral("archivedBoardOptions"));
    options->setIcon(optionsSymbol());
    options->setAutoRaise(true);
    options->setPopupMode(QToolButton::InstantPopup);
    options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    options->setAccessibleName(tr("Options for %1").arg(DisplayText::bounded(board.name)));
    auto* menu = new QMenu(options);
    // Filled as it opens, so its symbols take the colours of the appearance in use.
    connect(menu, &QMenu::aboutToShow, this, [menu, fillMenu] {
        menu->clear();
        fillMenu(menu, MenuKind::options);
    });
    fillMenu(menu, MenuKind::options);
    options->setMenu(menu);
    layout->addWidget(options);

    row->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row, &QWidget::customContextMenuRequested, this, [row, fillMenu](const QPoint& pos) {
        auto* context = new QMenu(row);
        context->setAttribute(Qt::WA_DeleteOnClose);
        fillMenu(context, MenuKind::context);
        context->popup(row->mapToGlobal(pos));
    });
    return row;
}

QIcon ArchivedBoardsView::optionsSymbol() const {
    return BoardSymbols::icon(QStringLiteral("ellipsis.circle"), palette().color(QPalette::WindowText));
}

void ArchivedBoardsView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        for (QToolButton* options : findChildren<QToolButton*>(QStringLiteral("archivedBoardOptions")))
            options->setIcon(optionsSymbol());
    }
    QWidget::changeEvent(event);
}

void ArchivedBoardsView::confirmDeletion(const QUuid& boardID) {
    if (m_alert)
        m_alert->close();
    if (AlertDialog* confirmation = BoardAlertDialog::openDeletion(this, *m_controller, boardID))
        m_alert = confirmation;
}

void ArchivedBoardsView::showError(const QString& message) {
    if (m_alert)
        m_alert->close();
    m_alert = BoardAlertDialog::openError(this, message);
}

} // namespace varnik
