/*
 * Wraps one board's page edge to edge, repeats the page's window title as its own and hands
 * navigation requests on to the page's content. The board is fixed at construction.
 */
#include "Features/Board/BoardPane.h"

#include "AppState/StoreHub.h"

#include <QEvent>
#include <QVBoxLayout>

namespace varnik {

BoardPane::BoardPane(Services services, const QUuid& boardID, QWidget* parent)
    : QWidget(parent)
    , m_boardID(boardID) {
    setObjectName(QStringLiteral("boardPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new BoardView({.store = services.store,
                            .boardID = boardID,
                            .compact = false,
                            .windows = services.windows,
                            .undoManager = services.undoManager,
                            .preferences = services.preferences},
                           this);
    layout->addWidget(m_page);
    // The page's title (the board's name) is the pane's, which names the window.
    setWindowTitle(m_page->windowTitle());
    // The title was copied once above because the page may have set it while being built; from
    // here on the filter catches later changes.
    m_page->installEventFilter(this);
}

// Only the store is passed on; windows, preferences and undoManager stay null.
BoardPane::BoardPane(StoreHub& store, const QUuid& boardID, const QString&, QWidget* parent)
    : BoardPane(Services{.store = store}, boardID, parent) {}

bool BoardPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page && event->type() == QEvent::WindowTitleChange)
        setWindowTitle(m_page->windowTitle());
    // The base returns false, so the page still handles its own title event.
    return QWidget::eventFilter(watched, event);
}

void BoardPane::apply(const MainNavigationRequest& request) {
    content().applyNavigation(request.entryID, request.newEntryType);
}

} // namespace varnik
