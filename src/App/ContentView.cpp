/*
 * Lays out the sidebar beside one detail pane and keeps both in step with the stored boards and
 * the current selection. Sidebar choices go to the view state, and navigation requests come back
 * from the window coordinator; both end in updateDetail(), which builds a new pane only when the
 * kind of pane or its board has changed. Store changes go through reloadBoards(), which feeds the
 * state, the sidebar and an open archive pane. Panes reach the model through functions that ask
 * the store each time, so they follow a replaced context.
 */
#include "App/ContentView.h"

#include "App/AppWindowCoordinator.h"
#include "App/MainWindow.h"
#include "AppState/AppPreferences.h"
#include "AppState/StoreHub.h"
#include "Features/Board/BoardPane.h"
#include "Features/Common/ContentUnavailableView.h"
#include "Features/Completed/CompletedView.h"
#include "Features/Search/SearchView.h"
#include "Features/Sidebar/ArchivedBoardsView.h"
#include "Features/Sidebar/SidebarView.h"
#include "Features/Upcoming/UpcomingView.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Shared/Logging.h"
#include "Shared/Translate.h"

#include <QApplication>
#include <QScopedValueRollback>

namespace varnik {

namespace {

// A window title reads "[*]" as the place of the unsaved-changes mark; doubled, it shows as typed.
QString literalWindowTitle(QString title) {
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace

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
    // Comes before anything that loads boards or updates the detail, as both use the sidebar, and
    // it must be the splitter's first widget because the detail is replaced at index 1.
    setUpSidebar();

    store.refreshOncePerTurn(this, [this] { reloadBoards(); });
    connect(&m_state, &ContentViewState::selectionChanged, this, &ContentView::updateDetail);
    connect(&windows, &AppWindowCoordinator::navigationRequested, this, &ContentView::applyNavigation);
    // Panes built over replaced data are built again (search keeps its query).
    connect(&windows, &WindowNavigator::dataReplaced, this, [this] {
        // Forgetting the identity makes updateDetail() see a difference and build the pane anew
        // even though the selection is the same.
        if (m_detailIdentity && m_detailIdentity->pane != ContentViewState::Pane::search)
            m_detailIdentity.reset();
        updateDetail();
    });

    // First display: the boards pass, then any request made before the window existed.
    reloadBoards();
    if (const auto request = windows.takePendingNavigation())
        applyNavigation(*request);
    // Builds the first pane when no request was waiting; after a request it finds the same
    // identity and returns.
    updateDetail();
    // Set once both columns exist: 220 for the sidebar and 680 for the detail, which scale
    // together to the width available.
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
        // A failed read leaves the sidebar and the state with the boards they had.
        return;
    }
    std::vector<BoardSnapshot> stored;
    stored.reserve(boards->size());
    for (const Board* board : *boards)
        stored.push_back(BoardSnapshot::of(*board));
    std::vector<BoardSnapshot> visible;
    for (const Board* board : BoardService::visibleBoards(*boards))
        visible.push_back(BoardSnapshot::of(*board));
    // The state gets all stored boards as well as the visible ones, and it goes first because the
    // selection shown in the sidebar below is read from it.
    m_state.setBoards(std::move(stored), std::move(visible));
    const auto shown = SidebarBoardItem::of(BoardService::visibleBoards(*boards));
    std::vector<SidebarBoardItem> active;
    m_archivedBoards.clear();
    // The conditional picks the target list, so each visible board lands in exactly one of the two
    // and keeps its order.
    for (const SidebarBoardItem& board : shown)
        (board.isArchived ? m_archivedBoards : active).push_back(board);
    m_sidebar->setBoards(std::move(active));
    m_sidebar->showSelection(m_state.selection());
    if (ArchivedBoardsView* pane = archivedPane())
        pane->setBoards(m_archivedBoards);
}

void ContentView::applyNavigation(const MainNavigationRequest& request) {
    // A request that came by signal is still stored in the coordinator; taking it here keeps a
    // window built later from replaying it.
    m_windows.takePendingNavigation();
    m_state.applyNavigationRequest(request);
    updateDetail();
    // Runs after updateDetail(), so it reaches the pane just built for the board. The request is
    // not passed on when the choice was made with the keyboard focus in the sidebar.
    if (BoardPane* pane = boardPane(); pane && request.destination.isBoard() && !m_keysStayInSidebar)
        pane->apply(request);
    if (auto* completed = qobject_cast<CompletedView*>(m_detail.data());
        completed && request.destination == SidebarSelection::completed())
        completed->showEntry(request.entryID);
    // Only a choice made in the sidebar sets this flag, so the same destination requested from
    // elsewhere does not move the focus here.
    if (m_keysToList && m_detail &&
        (request.destination == SidebarSelection::upcoming() ||
         request.destination == SidebarSelection::completed()))
        m_detail->setFocus(Qt::OtherFocusReason);
}

EntryViewEnvironment ContentView::entryViewEnvironment() {
    // Deletes in the lists that span boards are undone with the window's Edit > Undo, as on a board.
    auto* mainWindow = qobject_cast<MainWindow*>(window());
    // The undo manager is null while this view is not inside a MainWindow, so it is looked up each
    // time an environment is made.
    return {.contextSource = [this]() -> ModelContext* { return m_store.contextPointer(); },
            .undoManager = mainWindow ? &mainWindow->undoManager() : nullptr,
            .preferences = &m_preferences};
}

void ContentView::updateDetail() {
    // Done before the early return below, so the sidebar shows the right row even when the pane
    // stays.
    m_sidebar->showSelection(m_state.selection());
    DetailIdentity identity{.pane = m_state.pane()};
    // The board is part of the identity only for board panes: going from board A to board B builds
    // a new pane, while going from Upcoming to Upcoming keeps the old one.
    if (identity.pane == ContentViewState::Pane::board)
        identity.boardID = m_state.selection()->boardID;
    if (m_detailIdentity == identity) {
        return;
    }
    m_detailIdentity = identity;
    // Made without a parent: the splitter takes a new child as a new pane of its own.
    QWidget* detail = makeDetail(identity);
    if (m_detail) {
        // The old pane may be the sender of what led here: replace it now, delete it later.
        QWidget* old = m_detail;
        // replaceWidget puts the new pane in the old one's place but does not delete the old one,
        // so it is hidden and deleted here.
        replaceWidget(1, detail);
        old->hide();
        old->deleteLater();
    } else {
        addWidget(detail);
    }
    // With the sidebar's factor at 0, extra width from a larger window goes to the detail.
    setStretchFactor(1, 1);
    m_detail = detail;
    // Installed after m_detail is set, since the filter compares the sender with it. It lets a
    // pane that renames itself update the window title.
    detail->installEventFilter(this);
    showNavigationTitle();
}

QString ContentView::navigationTitle() const {
    const QString title = m_detail ? m_detail->windowTitle() : QString();
    return title.isEmpty() ? QStringLiteral("Varnik") : title;
}

void ContentView::showNavigationTitle() {
    window()->setWindowTitle(literalWindowTitle(navigationTitle()));
}

bool ContentView::eventFilter(QObject* watched, QEvent* event) {
    // A replaced pane that is still waiting for deletion no longer matches m_detail, so its title
    // changes are ignored.
    if (watched == m_detail && event->type() == QEvent::WindowTitleChange)
        showNavigationTitle();
    return QSplitter::eventFilter(watched, event);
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
        return new UpcomingView(
            {.environment = entryViewEnvironment(),
             .openEntry =
                 [this](const QUuid& entryID) {
                     // Without an open store there is no context, and the click does nothing.
                     if (ModelContext* context = m_store.contextPointer())
                         m_windows.openEntry(entryID, *context);
                 },
             .commitEditors =
                 [this] { return m_windows.commitEditors(WindowNavigator::Editors::mainWindow); }},
            nullptr);
    case ContentViewState::Pane::completed:
        return new CompletedView({.environment = entryViewEnvironment()}, nullptr);
    case ContentViewState::Pane::archived:
        return makeArchivedPane();
    case ContentViewState::Pane::search:
        return makeSearchPane();
    case ContentViewState::Pane::noBoardSelected:
        // Leaves the switch for the placeholder below.
        break;
    }
    return new ContentUnavailableView(QStringLiteral("sidebar.left"), tr("Select a Board"),
                                      tr("Choose a board from the sidebar."), nullptr);
}

// --- The sidebar column and its panes
// ------------------------------------------------------------------------

void ContentView::setUpSidebar() {
    m_sidebar = new SidebarView([this]() -> ModelContext* { return m_store.contextPointer(); }, this);
    // Rows, the search button, "New Board" and the footer ask the window, which commits open editors first.
    m_sidebar->onSelect = [this](const SidebarSelection& selection) {
        // A board clicked or chosen by key in the sidebar leaves the keyboard there, so the keys its menu
        // shows (Ctrl+Shift+Up and Down) move the board just chosen; Tab goes on to the board's entries.
        const QScopedValueRollback keep(m_keysStayInSidebar,
                                        m_sidebar->isAncestorOf(QApplication::focusWidget()));
        // Upcoming and Completed, chosen in the sidebar's footer, take the keys: the arrows move through
        // their todos, not the sidebar's boards.
        const QScopedValueRollback toList(m_keysToList, selection == SidebarSelection::upcoming() ||
                                                            selection == SidebarSelection::completed());
        m_state.requestSelection(selection);
    };
    SidebarController& actions = m_sidebar->controller();
    // Sidebar actions commit the editors of both windows, whereas opening an entry from Upcoming
    // commits only those of the main window.
    actions.commitEditors = [this] { return m_windows.commitEditors(WindowNavigator::Editors::all); };
    actions.selection = [this] { return m_state.selection(); };
    actions.select = [this](const std::optional<SidebarSelection>& selection) {
        m_state.requestSelection(selection);
    };
    addWidget(m_sidebar);
    setStretchFactor(0, 0);
    setTextSize(int(m_preferences.fontSize()));
    connect(&m_preferences, &AppPreferences::fontSizeChanged, this,
            [this](AppPreferences::FontSize size) { setTextSize(int(size)); });
    connect(&m_windows, &AppWindowCoordinator::searchFocusRequested, this, [this] {
        // Does nothing while another pane is shown, as searchPane() is then null.
        if (SearchView* pane = searchPane())
            pane->focusField();
    });
}

void ContentView::setTextSize(int points) {
    m_sidebar->setTextSize(points);
    if (SearchView* pane = searchPane())
        pane->setTextSize(points);
}

ArchivedBoardsView* ContentView::archivedPane() const {
    // The cast gives null when another pane, or none yet, is shown, so callers test the result.
    return qobject_cast<ArchivedBoardsView*>(m_detail.data());
}

SearchView* ContentView::searchPane() const {
    return qobject_cast<SearchView*>(m_detail.data());
}

ArchivedBoardsView* ContentView::makeArchivedPane() {
    auto* pane =
        new ArchivedBoardsView([this]() -> ModelContext* { return m_store.contextPointer(); }, nullptr);
    pane->onOpen = [this](const QUuid& id) { m_windows.openBoard(id); };
    pane->controller().commitEditors = [this] {
        return m_windows.commitEditors(WindowNavigator::Editors::all);
    };
    // The new pane starts with the list from the last reload; later reloads update it directly.
    pane->setBoards(m_archivedBoards);
    return pane;
}

SearchView* ContentView::makeSearchPane() {
    auto* pane = new SearchView(m_store, nullptr);
    pane->state().onOpen = [this](const SearchResult& result) { m_windows.openResult(result); };
    pane->state().onClose = [this] { m_state.closeSearch(); };
    // setTextSize() reaches a search pane only while it is shown, so a new one must be given the
    // current size here.
    pane->setTextSize(int(m_preferences.fontSize()));
    return pane;
}

} // namespace varnik
