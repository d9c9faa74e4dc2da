/*
 * Builds the sidebar column and connects its parts to a SidebarController that it owns. Choices of
 * a pane go out through onSelect, while changes to boards go from the list, the buttons and the
 * dialogs to the controller. What is shown comes back separately: setBoards fills the list,
 * showSelection marks the chosen row, and failures arrive at showError through the controller's
 * signal. A click on a footer row therefore does not highlight it by itself.
 */
#include "Features/Sidebar/SidebarView.h"

#include "Features/Sidebar/BoardAlertDialog.h"
#include "Features/Sidebar/BoardNameDialog.h"
#include "Features/Sidebar/SidebarBoardListView.h"
#include "Features/Sidebar/SidebarButtonWidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnik {

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this, QLabel guesses the format and would render text that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

SidebarView::SidebarView(SidebarController::ContextSource contextSource, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sidebar"));
    setWindowTitle(tr("Boards"));
    setAutoFillBackground(true);
    // Created ahead of the widgets because updateSortButton reads it during construction. As a
    // child object it is destroyed with the view.
    m_controller = new SidebarController(std::move(contextSource), this);
    connect(m_controller, &SidebarController::failed, this, &SidebarView::showError);

    auto* column = new QVBoxLayout(this);
    // No side margins here, since each section sets its own: 14 for the search, 20 for the heading
    // and 12 for the list and footer.
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);

    // The application's name.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // This stretch and the one after the name share the spare width, which keeps the logo and name
    // centred.
    header->addStretch();
    auto* logo = new QLabel(this);
    logo->setPixmap(QIcon(QStringLiteral(":/icons/varnik.svg")).pixmap(36, 36));
    header->addWidget(logo);
    auto* name = plainLabel(QStringLiteral("Varnik"), this);
    QFont nameFont = name->font();
    // Set on the label itself and not among the widgets setTextSize changes, so the name keeps its
    // size.
    nameFont.setPixelSize(16);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    header->addWidget(name);
    header->addStretch();
    column->addLayout(header);
    column->addSpacing(24);

    m_search = new SidebarButtonWidget(QStringLiteral("magnifyingglass"), tr("Search"), this);
    m_search->setObjectName(QStringLiteral("sidebarSearch"));
    m_search->setStyle(SidebarButtonWidget::Style::search);
    m_search->setTrailingText(tr("Ctrl+F"));
    m_search->setAccessibleName(tr("Search all boards"));
    m_search->setToolTip(tr("Search all boards (Ctrl+F)"));
    // Ctrl+F reaches the search from anywhere; the button need not hold the focus at start.
    m_search->setFocusPolicy(Qt::NoFocus);
    connect(m_search, &QAbstractButton::clicked, this, [this] { onSelect(SidebarSelection::search()); });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(14, 0, 14, 16);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    // "Your Boards" and its sort button.
    auto* sectionRow = new QHBoxLayout;
    sectionRow->setContentsMargins(20, 4, 20, 4);
    // Upper case is applied after translation, so translators supply the text in ordinary case.
    auto* section = plainLabel(tr("Your Boards").toUpper(), this);
    QFont sectionFont = section->font();
    sectionFont.setPixelSize(10);
    sectionFont.setWeight(QFont::Medium);
    sectionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    section->setFont(sectionFont);
    // Takes the colour from the palette by role, so the heading follows a change of palette.
    section->setForegroundRole(QPalette::PlaceholderText);
    sectionRow->addWidget(section);
    sectionRow->addStretch();
    m_sortButton = new QToolButton(this);
    m_sortButton->setObjectName(QStringLiteral("sortBoards"));
    m_sortButton->setAutoRaise(true);
    m_sortButton->setFixedSize(24, 24);
    connect(m_sortButton, &QToolButton::clicked, m_controller, [this] {
        m_controller->sortByName();
        // Runs after a failed sort too; the direction has not flipped then, so the button keeps
        // its arrow.
        updateSortButton();
    });
    sectionRow->addWidget(m_sortButton);
    column->addLayout(sectionRow);
    updateSortButton();

    m_list = new SidebarBoardListView(this);
    auto* listRow = new QVBoxLayout;
    listRow->setContentsMargins(12, 0, 12, 0);
    // The list is as tall as its rows (it scrolls when the column is shorter); "New Board" follows it.
    listRow->addWidget(m_list);
    m_newBoard = new SidebarButtonWidget(QStringLiteral("plus"), tr("New Board"), this);
    m_newBoard->setObjectName(QStringLiteral("newBoard"));
    connect(m_newBoard, &QAbstractButton::clicked, this, &SidebarView::beginCreating);
    listRow->addSpacing(8);
    listRow->addWidget(m_newBoard);
    // Absorbs the height left over, so that "New Board" stays directly beneath the list.
    listRow->addStretch(1);
    // The stretch factor gives this section the column's spare height and so holds the footer at
    // the bottom.
    column->addLayout(listRow, 1);

    m_list->onSelect = [this](const QUuid& id) { onSelect(SidebarSelection::board(id)); };
    m_list->onRename = [this](const QUuid& id) { beginRenaming(id); };
    m_list->onDelete = [this](const QUuid& id) { confirmDeletion(id); };
    m_list->onArchive = [this](const QUuid& id) { m_controller->archiveBoard(id); };
    m_list->onSetIcon = [this](const QUuid& id, const auto& icon) { m_controller->setIcon(id, icon); };
    m_list->onSetIconColor = [this](const QUuid& id, const auto& color) {
        m_controller->setIconColor(id, color);
    };
    // The list reports positions, which mean something only against the order on screen. The
    // identifiers are therefore collected from the list's own model in that order before
    // moveBoards interprets them.
    m_list->onMove = [this](int source, int destination) {
        std::vector<QUuid> shown;
        for (const SidebarBoardItem& board : m_list->boardModel().boards())
            shown.push_back(board.id);
        m_controller->moveBoards(shown, source, destination);
    };
    // Names both boards by identifier, so no list of shown boards is needed here.
    m_list->onReorder = [this](const QUuid& moved, const QUuid& anchor, EntryPlacement placement) {
        m_controller->reorderBoard(moved, anchor, placement);
    };
    m_list->onEntryDrop = [this](const QByteArray& data, const QUuid& board) {
        // The result goes back to the list, which is false for an ignored, refused or failed drop.
        return m_controller->dropEntry(data, board);
    };

    // Upcoming, Completed and the archived boards.
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(12, 8, 12, 12);
    footer->setSpacing(4);
    // Capturing by reference is enough here because the helper is called only inside this
    // constructor.
    const auto footerRow = [&](const QString& symbol, const QString& title, const QString& accessible,
                               std::optional<QColor> color, SidebarSelection target) {
        auto* row = new SidebarButtonWidget(symbol, title, this);
        row->setAccessibleName(accessible);
        row->setSymbolColor(color);
        // The target is copied, since clicks arrive long after the helper's parameters are gone.
        connect(row, &QAbstractButton::clicked, this, [this, target] { onSelect(target); });
        footer->addWidget(row);
        return row;
    };
    m_upcoming = footerRow(QStringLiteral("calendar"), tr("Upcoming"), tr("Upcoming todos"),
                           QColor(0xFF, 0x95, 0x00), SidebarSelection::upcoming());
    m_completed = footerRow(QStringLiteral("checkmark.circle"), tr("Completed"), tr("Completed todos"),
                            QColor(0x30, 0xB0, 0x50), SidebarSelection::completed());
    // Passing no colour leaves this row without a symbol colour of its own, unlike the two above.
    m_archived = footerRow(QStringLiteral("archivebox"), tr("Archived Boards"), tr("Archived Boards"),
                           std::nullopt, SidebarSelection::archived());
    column->addLayout(footer);

    // Has to follow the creation of all six widgets, because setTextSize dereferences each of
    // them.
    setTextSize(13);
    setMinimumWidth(180);
    setMaximumWidth(320);
}

void SidebarView::setBoards(std::vector<SidebarBoardItem> boards) {
    m_list->setBoards(std::move(boards));
}

void SidebarView::showSelection(const std::optional<SidebarSelection>& selection) {
    // Stored first, as updateFooter compares against the member and not the argument.
    m_selection = selection;
    // A selection that is not a board clears the list's mark. Going from a board to Upcoming thus
    // unmarks the board here and marks the footer row below; a search marks neither.
    m_list->setSelectedBoard(selection && selection->isBoard() ? std::optional(selection->boardID)
                                                               : std::nullopt);
    updateFooter();
}

void SidebarView::setTextSize(int points) {
    // Starts from the view's own font, so family and weight are kept and only the size changes.
    // The size worked out from the points is applied in pixels.
    QFont sidebarFont = font();
    sidebarFont.setPixelSize(sidebarPointSize(points));
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_list, m_search, m_newBoard, m_upcoming, m_completed, m_archived})
        widget->setFont(sidebarFont);
}

void SidebarView::updateSortButton() {
    // The arrow announces what the next click will do, not how the boards are ordered now: it
    // starts as ↑ and becomes ↓ after the first successful sort.
    const bool ascending = m_controller->sortAscending();
    m_sortButton->setText(ascending ? QStringLiteral("↑") : QStringLiteral("↓"));
    m_sortButton->setAccessibleName(ascending ? tr("Sort Boards by Name Ascending")
                                              : tr("Sort Boards by Name Descending"));
    m_sortButton->setToolTip(ascending ? tr("Sort boards by name (A–Z)") : tr("Sort boards by name (Z–A)"));
}

void SidebarView::updateFooter() {
    // An empty selection equals none of the three, so all the rows are unmarked when nothing is
    // selected.
    m_upcoming->setSelected(m_selection == SidebarSelection::upcoming());
    m_completed->setSelected(m_selection == SidebarSelection::completed());
    m_archived->setSelected(m_selection == SidebarSelection::archived());
}

void SidebarView::beginCreating() {
    // An earlier name dialog, whether for creating or renaming, is closed before its pointer is
    // replaced.
    if (m_nameDialog)
        m_nameDialog->close();
    m_nameDialog = new BoardNameDialog({.title = tr("New Board"),
                                        .message = tr("Enter a name for the board."),
                                        .acceptButton = tr("Create")},
                                       QString(), this);
    // The name comes back through this signal and not as a return value, so the connection is made
    // before the dialog opens.
    connect(m_nameDialog, &BoardNameDialog::nameChosen, m_controller, &SidebarController::createBoard);
    m_nameDialog->open();
}

void SidebarView::beginRenaming(const QUuid& boardID) {
    // The row is needed only for the current name to prefill. A board no longer in the list opens
    // no dialog.
    const auto row = m_list->boardModel().rowOf(boardID);
    if (!row)
        return;
    if (m_nameDialog)
        m_nameDialog->close();
    m_nameDialog = new BoardNameDialog({.title = tr("Rename Board"),
                                        .message = tr("Enter a new name for the board."),
                                        .acceptButton = tr("Rename")},
                                       m_list->boardModel().boards()[std::size_t(*row)].name, this);
    connect(m_nameDialog, &BoardNameDialog::nameChosen, m_controller,
            [this, boardID](const QString& name) { m_controller->renameBoard(boardID, name); });
    m_nameDialog->open();
}

void SidebarView::confirmDeletion(const QUuid& boardID) {
    if (m_alert)
        m_alert->close();
    // A null result leaves m_alert untouched. If the controller reported a failure during the
    // call, showError has already stored its alert there, and assigning null would lose track of
    // it.
    if (AlertDialog* confirmation = BoardAlertDialog::openDeletion(this, *m_controller, boardID))
        m_alert = confirmation;
}

void SidebarView::showError(const QString& message) {
    // Shares m_alert with the deletion confirmation, so a new error takes the place of either kind
    // of alert.
    if (m_alert)
        m_alert->close();
    m_alert = BoardAlertDialog::openError(this, message);
}

} // namespace varnik
