#include "App/ContentView.h"

#include "App/AppPreferences.h"
#include "App/AppWindowCoordinator.h"
#include "App/ContentUnavailableView.h"
#include "App/MainWindow.h"
#include "App/StoreHub.h"
#include "Features/Board/BoardPane.h"
#include "Features/Sidebar/SidebarView.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Shared/Logging.h"
#include "Shared/Translate.h"

namespace varnik {

ContentView::ContentView(StoreHub& store, AppWindowCoordinator& windows, AppPreferences& preferences,
                         QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_store(store)
    , m_windows(windows)
    , m_preferences(preferences)
    , m_state(windows, preferences) {
    setObjectName(QStringLiteral("contentView"));
    setChildrenCollapsible(false);
    setMinimumSize(minimumWindowContentSize);
    m_sidebar = new SidebarView(this);
    m_sidebar->setMinimumWidth(180);
    m_sidebar->setMaximumWidth(320);
    m_sidebar->onSelect = [this](const SidebarSelection& selection) { m_state.requestSelection(selection); };
    addWidget(m_sidebar);
    setStretchFactor(0, 0);

    store.refreshOncePerTurn(this, [this] { reloadBoards(); });
    connect(&m_state, &ContentViewState::selectionChanged, this, &ContentView::updateDetail);
    connect(&windows, &AppWindowCoordinator::navigationRequestChanged, this, &ContentView::applyNavigation);
    connect(&windows, &AppWindowCoordinator::dataRevisionChanged, this, &ContentView::updateDetail);

    // First display: the boards pass, then any request made before the window existed.
    reloadBoards();
    applyNavigation();
    updateDetail();
    setSizes({220, 680});
}

ContentView::~ContentView() = default;

BoardPane* ContentView::boardPane() const {
    return qobject_cast<BoardPane*>(m_detail.data());
}

void ContentView::reloadBoards() {
    if (!m_store.hasStore())
        return;
    const auto boards = m_store.context().fetch(BoardFetch{.sortBy = standardBoardOrder()});
    if (!boards) {
        qCWarning(logApplication).noquote() << QStringLiteral("Unable to read the boards: %1 (%2)")
                                                   .arg(boards.error().domain())
                                                   .arg(boards.error().code());
        return;
    }
    std::vector<BoardSnapshot> stored;
    stored.reserve(boards->size());
    for (const Board* board : *boards)
        stored.push_back(BoardSnapshot::of(*board));
    std::vector<BoardSnapshot> visible;
    for (const Board* board : BoardService::visibleBoards(*boards))
        visible.push_back(BoardSnapshot::of(*board));
    m_state.setBoards(std::move(stored), std::move(visible));
    m_sidebar->sidebarModel().setBoards(m_state.activeBoards());
    m_sidebar->showSelection(m_state.selection());
}

void ContentView::applyNavigation() {
    const auto request = m_state.applyNavigationRequest();
    if (!request)
        return;
    updateDetail();
    if (BoardPane* pane = boardPane(); pane && request->destination.isBoard())
        pane->apply(*request);
    m_windows.clearNavigationRequest(request->id);
}

void ContentView::updateDetail() {
    m_sidebar->showSelection(m_state.selection());
    DetailIdentity identity{.pane = m_state.pane()};
    if (identity.pane == ContentViewState::Pane::board)
        identity.boardID = m_state.selection()->boardID;
    if (identity.pane != ContentViewState::Pane::search)
        identity.revision = m_windows.dataRevision();
    if (m_detailIdentity == identity) {
        return;
    }
    m_detailIdentity = identity;
    // Made without a parent: the splitter takes a new child as a new pane of its own.
    QWidget* detail = makeDetail(identity);
    if (m_detail) {
        // The old pane may be the sender of what led here: replace it now, delete it later.
        QWidget* old = m_detail;
        replaceWidget(1, detail);
        old->hide();
        old->deleteLater();
    } else {
        addWidget(detail);
    }
    setStretchFactor(1, 1);
    m_detail = detail;
}

QWidget* ContentView::makeDetail(const DetailIdentity& identity) {
    switch (identity.pane) {
    case ContentViewState::Pane::board: {
        // The board's deletes are undone with its window's Edit > Undo.
        auto* mainWindow = qobject_cast<MainWindow*>(window());
        return new BoardPane({.store = m_store,
                              .windows = &m_windows,
                              .preferences = &m_preferences,
                              .undoManager = mainWindow ? &mainWindow->undoManager() : nullptr},
                             identity.boardID, nullptr);
    }
    case ContentViewState::Pane::upcoming:
        return new ContentUnavailableView(QStringLiteral("calendar"), tr("Upcoming"),
                                          tr("Scheduled todos appear here."), nullptr);
    case ContentViewState::Pane::completed:
        return new ContentUnavailableView(QStringLiteral("checkmark.circle"), tr("Completed"),
                                          tr("Completed todos appear here."), nullptr);
    case ContentViewState::Pane::archived:
        return new ContentUnavailableView(QStringLiteral("archivebox"), tr("Archived Boards"),
                                          tr("Archived boards appear here."), nullptr);
    case ContentViewState::Pane::search:
        return new ContentUnavailableView(QStringLiteral("magnifyingglass"), tr("Search"),
                                          tr("Search your boards and entries."), nullptr);
    case ContentViewState::Pane::noBoardSelected:
        break;
    }
    return new ContentUnavailableView(QStringLiteral("sidebar.left"), tr("Select a Board"),
                                      tr("Choose a board from the sidebar."), nullptr);
}

} // namespace varnik
