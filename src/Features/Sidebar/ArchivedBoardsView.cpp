/*
 * Lays out the archived boards pane as a title above either an empty-state view or the list, and
 * setBoards decides which of the two shows. Requests from a row leave through onOpen, go to the
 * controller, or first pass through a confirmation; the controller answers with a request to open
 * a board or with a failure. The pane does not drop a row itself after a restore or deletion: its
 * content changes when setBoards is next called. Confirmation and error share one alert slot, so
 * opening one closes the other.
 */
#include "Features/Sidebar/ArchivedBoardsView.h"

#include "Features/Common/BoardSymbols.h"
#include "Features/Common/ContentUnavailableView.h"
#include "Features/Sidebar/ArchivedBoardsListView.h"
#include "Features/Sidebar/BoardAlertDialog.h"
#include "Features/Sidebar/PaneTitleWidget.h"

#include <QEvent>
#include <QVBoxLayout>

namespace varnik {

ArchivedBoardsView::ArchivedBoardsView(SidebarController::ContextSource contextSource, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("archivedBoards"));
    setWindowTitle(tr("Archived Boards"));
    m_controller = new SidebarController(std::move(contextSource), this);
    connect(m_controller, &SidebarController::failed, this, &ArchivedBoardsView::showError);
    // The lambda reads onOpen when the signal arrives, so a handler assigned after construction is
    // still the one called.
    connect(m_controller, &SidebarController::openBoardRequested, this,
            [this](const QUuid& id) { onOpen(id); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    layout->addWidget(new PaneTitleWidget(QStringLiteral("archivebox"), tr("Archived Boards"), this));

    m_empty = new ContentUnavailableView(QStringLiteral("archivebox"), tr("No archived boards"),
                                         tr("Archive a board from its options menu to keep it here."), this);
    layout->addWidget(m_empty, 1);
    m_list = new ArchivedBoardsListView(this);
    m_list->setOptionsSymbol(optionsSymbol());
    connect(m_list, &ArchivedBoardsListView::openRequested, this, [this](const QUuid& id) { onOpen(id); });
    connect(m_list, &ArchivedBoardsListView::restoreRequested, this,
            [this](const QUuid& id) { m_controller->restoreBoard(id); });
    connect(m_list, &ArchivedBoardsListView::deletionRequested, this, &ArchivedBoardsView::confirmDeletion);
    layout->addWidget(m_list, 1);
    // Hidden to match a list without boards: setBoards returns early on an equal list, so a first
    // call with none leaves the visibility set here.
    m_list->hide();
}

void ArchivedBoardsView::setBoards(const std::vector<SidebarBoardItem>& boards) {
    if (boards == m_list->boards())
        return;
    m_list->setBoards(boards);
    m_empty->setVisible(boards.empty());
    m_list->setVisible(!boards.empty());
}

QIcon ArchivedBoardsView::optionsSymbol() const {
    return BoardSymbols::icon(QStringLiteral("ellipsis.circle"), palette().color(QPalette::WindowText));
}

void ArchivedBoardsView::changeEvent(QEvent* event) {
    // The symbol is drawn in the palette's text colour, so it has to be made again when the
    // palette changes.
    if (event->type() == QEvent::PaletteChange) {
        m_list->setOptionsSymbol(optionsSymbol());
    }
    QWidget::changeEvent(event);
}

void ArchivedBoardsView::confirmDeletion(const QUuid& boardID) {
    if (m_alert)
        m_alert->close();
    // Assigned only when a dialog was opened: for a board that is gone the result is null, and
    // showError may already have put the controller's error into m_alert, which a plain assignment
    // would lose.
    if (AlertDialog* confirmation = BoardAlertDialog::openDeletion(this, *m_controller, boardID))
        m_alert = confirmation;
}

void ArchivedBoardsView::showError(const QString& message) {
    if (m_alert)
        m_alert->close();
    m_alert = BoardAlertDialog::openError(this, message);
}

} // namespace varnik
