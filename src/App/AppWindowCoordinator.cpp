/*
 * Keeps track of the main window and the desktop window and stands between them and whoever wants
 * to navigate, show or close them. Navigation first commits the open editors, then stores a
 * request and signals it; a listener takes it at once, or a main window built later does. Close
 * events of registered windows pass through the event filter, which runs the same commit. The
 * desktop window's frame is corrected when it is registered, before it is shown and when the
 * screens change. Windows are held by QPointer, so one that is deleted elsewhere reads as null
 * here.
 */
#include "App/AppWindowCoordinator.h"

#include "App/AppLogging.h"
#include "App/WindowFrameStore.h"
#include "Features/Common/FrontWindow.h"
#include "Features/Common/OnScreenWindow.h"
#include "Features/Editor/EditorCommitView.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/SearchService.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace varnik {

AppWindowCoordinator::AppWindowCoordinator(QString frameAutosaveName,
                                           std::shared_ptr<WindowFrameStore> frames, QObject* parent)
    : WindowNavigator(parent)
    , m_frameAutosaveName(std::move(frameAutosaveName))
    , m_frames(std::move(frames)) {
    watchScreens();
}

AppWindowCoordinator::~AppWindowCoordinator() {
    // The list keeps entries of deleted windows, whose pointers have become null, hence the test.
    for (const auto& window : std::as_const(m_guarded)) {
        if (window)
            window->removeEventFilter(this);
    }
}

// --- Requests
// ------------------------------------------------------------------------------------------------

void AppWindowCoordinator::request(const std::optional<MainNavigationRequest>& request) {
    // Stored before the signal, so a listener can take it while the signal runs; with no listener
    // it waits for the next main window. An empty request drops whatever was waiting and signals
    // nothing.
    m_pendingNavigation = request;
    if (request)
        Q_EMIT navigationRequested(*request);
}

std::optional<MainNavigationRequest> AppWindowCoordinator::takePendingNavigation() {
    // Reading and clearing are one step, so a second call gets nothing and no request is applied
    // twice.
    return std::exchange(m_pendingNavigation, std::nullopt);
}

void AppWindowCoordinator::requestNotificationOpen(const std::optional<QUuid>& entryID) {
    m_notificationOpen = entryID;
    Q_EMIT notificationOpenRequested();
}

// The outer optional tells whether a request is waiting, the inner one whether it names an entry:
// a notification without an entry gives a filled outer value holding an empty inner one.
std::optional<std::optional<QUuid>> AppWindowCoordinator::takeNotificationOpenRequest() {
    return std::exchange(m_notificationOpen, std::nullopt);
}

// --- Windows
// -------------------------------------------------------------------------------------------------

void AppWindowCoordinator::registerWindow(QWidget* window, AppWindowKind kind,
                                          WindowRegistrationOptions options) {
    if (!window)
        return;
    // A window registered again, for instance after it was closed and reopened, keeps its one
    // filter and its one place in the list.
    if (!m_guarded.contains(window)) {
        // Closing goes through eventFilter, which keeps the window open while an editor refuses.
        window->installEventFilter(this);
        m_guarded.append(window);
    }
    if (kind == AppWindowKind::main) {
        if (m_mainWindow != window) {
            m_mainWindow = window;
            Q_EMIT windowsChanged();
        }
        return;
    }
    // Registering the tracked window once more ends here, so its options are read only when it
    // becomes the tracked one.
    if (m_desktopWindow == window)
        return;
    m_desktopWindow = window;
    window->setMinimumSize(desktopMinimumSize);
    // Its normal frame and its state are kept apart and saved as they change, not only when it closes.
    WindowFrameStore::keepFrame(m_frames, *window, m_frameAutosaveName, desktopDefaultSize);
    // A reset requested while no desktop window was open is carried out now. The window is already
    // tracked at this point, so the call takes its other branch, which clears the flag.
    if (m_resetFrameOnOpen)
        resetDesktopWindowPosition();
    correctDesktopFrame();
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != options.desktopAlwaysOnTop) {
        // Changing a window flag hides a shown window; show it again.
        const bool visible = window->isVisible();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, options.desktopAlwaysOnTop);
        if (visible)
            window->show();
    }
    Q_EMIT windowsChanged();
}

bool AppWindowCoordinator::commitEditing(QWidget* window) {
    if (!window)
        return true;
    // Depth first, each widget before its children. The children are listed before anything runs, and
    // every editor commits even after one refused.
    bool allowed = true;
    // A std::function because the lambda calls itself. The children are held by QPointer since a
    // commit may delete widgets that are still to be visited.
    const std::function<void(QWidget*)> visit = [&](QWidget* widget) {
        QList<QPointer<QWidget>> children;
        for (QObject* child : widget->children()) {
            if (auto* childWidget = qobject_cast<QWidget*>(child))
                children.append(childWidget);
        }
        if (auto* editor = qobject_cast<EditorCommitView*>(widget)) {
            editor->commit();
            // canLeave() stands before the && so that it is asked of every editor reached; in the
            // other order, one refusal would skip the question for the rest.
            allowed = editor->canLeave() && allowed;
        }
        for (const auto& child : std::as_const(children)) {
            if (child)
                visit(child);
        }
    };
    visit(window);
    return allowed;
}

bool AppWindowCoordinator::commitEditors(Editors windows) {
    switch (windows) {
    case Editors::mainWindow:
        return commitEditing(m_mainWindow);
    case Editors::desktopBoard:
        return commitEditing(m_desktopWindow);
    case Editors::all:
        // Stops at the first window that refuses: the desktop window's editors are not committed
        // when the main window's cannot be left.
        return commitEditing(m_mainWindow) && commitEditing(m_desktopWindow);
    }
    return true;
}

QList<UnsavedEdit> AppWindowCoordinator::unsavedEdits() const {
    QList<UnsavedEdit> edits;
    for (QWidget* window : {m_mainWindow.data(), m_desktopWindow.data()}) {
        if (!window)
            continue;
        for (const EditorCommitView* editor : window->findChildren<EditorCommitView*>()) {
            // Editors with nothing unsaved return an empty optional and add no entry; the main
            // window's edits come before the desktop window's.
            if (auto edit = editor->unsaved())
                edits.append(std::move(*edit));
        }
    }
    return edits;
}

void AppWindowCoordinator::closeDesktopBoard() {
    if (!commitEditing(m_desktopWindow))
        return;
    if (m_desktopWindow)
        m_desktopWindow->close(); // runs the close guard again
}

bool AppWindowCoordinator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window)
        return false;
    // The commit stands first in the condition so that it runs even while the session ends; only
    // its refusal is then overruled.
    if (!commitEditing(window) && !m_sessionEnding) {
        event->ignore();
        return true;
    }
    // Only the desktop window is forgotten on closing. The main window stays tracked until its
    // widget is deleted, so show() can still find it.
    if (window == m_desktopWindow)
        desktopWillClose();
    return false;
}

void AppWindowCoordinator::desktopWillClose() {
    // Its frame keeper has saved the frame it closes with.
    m_desktopWindow = nullptr;
    Q_EMIT windowsChanged();
}

void AppWindowCoordinator::resetDesktopWindowPosition() {
    if (!m_desktopWindow) {
        // With no window to move, the saved frame is removed and the flag makes the next
        // registered desktop window start from the default.
        m_frames->removeFrame(m_frameAutosaveName);
        m_resetFrameOnOpen = true;
        return;
    }
    m_resetFrameOnOpen = false;
    m_frames->resetFrame(*m_desktopWindow, m_frameAutosaveName, desktopDefaultSize, desktopMinimumSize);
}

void AppWindowCoordinator::correctDesktopFrame() {
    // Placed as every kept window is, its window manager's frame included; a maximised or full screen
    // window is left where the window manager put it.
    if (m_desktopWindow && !(m_desktopWindow->windowState() & WindowFrameStore::keptStates))
        OnScreenWindow::placeAt(*m_desktopWindow, m_desktopWindow->geometry());
}

void AppWindowCoordinator::show(QWidget* window, AppWindowKind kind) {
    // A minimised window counts as open and is brought forward. One that is null or hidden goes to
    // the opener, which does nothing until setOpenWindow has supplied a function.
    if (window && (window->isVisible() || window->isMinimized())) {
        FrontWindow::bring(*window);
        return;
    }
    if (m_openWindow)
        m_openWindow(kind);
}

void AppWindowCoordinator::showMainWindow() {
    show(m_mainWindow, AppWindowKind::main);
}

void AppWindowCoordinator::showDesktopBoard() {
    // Corrected before showing, as the screens may have changed since the window was last placed.
    correctDesktopFrame();
    show(m_desktopWindow, AppWindowKind::desktop);
}

void AppWindowCoordinator::handleLaunch(bool desktopBoardShowOnLaunch) {
    if (m_hasHandledLaunch)
        return;
    // Set whatever the preference says, so a later call cannot open the window even if it passes
    // true.
    m_hasHandledLaunch = true;
    if (desktopBoardShowOnLaunch)
        showDesktopBoard();
}

void AppWindowCoordinator::watchScreens() {
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &AppWindowCoordinator::correctDesktopFrame);
    };
    // The cast fails without a GUI application, and then no screen is watched.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        connect(app, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
            watch(screen);
            correctDesktopFrame();
        });
        // Queued, so the frame is corrected from the event loop after the removal has been
        // handled, not in the middle of it.
        connect(app, &QGuiApplication::screenRemoved, this, &AppWindowCoordinator::correctDesktopFrame,
                Qt::QueuedConnection);
    }
}

// --- Navigation
// ----------------------------------------------------------------------------------------------

bool AppWindowCoordinator::navigate(SidebarSelection destination, std::optional<QUuid> entryID,
                                    std::optional<EntryType> newEntryType) {
    // A refusal leaves the pending request as it was and tells the caller that nothing moved.
    if (!commitEditing(m_mainWindow))
        return false;
    request(
        MainNavigationRequest{.destination = destination, .entryID = entryID, .newEntryType = newEntryType});
    return true;
}

void AppWindowCoordinator::openBoard(const QUuid& boardID, std::optional<EntryType> newEntryType) {
    navigate(SidebarSelection::board(boardID), std::nullopt, newEntryType);
}

void AppWindowCoordinator::openUpcoming() {
    navigate(SidebarSelection::upcoming());
}

void AppWindowCoordinator::openCompleted() {
    navigate(SidebarSelection::completed());
}

void AppWindowCoordinator::openArchived() {
    navigate(SidebarSelection::archived());
}

void AppWindowCoordinator::showSearch() {
    if (!commitEditing(m_mainWindow))
        return;
    // A search pane already on screen takes the focus through this signal; the request then
    // selects search for a window that shows something else.
    Q_EMIT searchFocusRequested();
    request(MainNavigationRequest{.destination = SidebarSelection::search()});
}

void AppWindowCoordinator::openResult(const SearchResult& result) {
    const std::optional<QUuid> entryID =
        result.id.kind == SearchResult::ID::Kind::entry ? std::optional<QUuid>(result.id.id) : std::nullopt;
    // Completed entries are reached through the Completed list, others through their board: an
    // open entry on board B gives board B plus the entry's id, while a result that is not an entry
    // carries no id.
    navigate(result.isCompleted ? SidebarSelection::completed() : SidebarSelection::board(result.boardID),
             entryID);
}

void AppWindowCoordinator::openEntry(const QUuid& entryID, ModelContext& context) {
    // Editors are committed before the fetch, so the entry's completion and board are read after
    // their changes. The request is then made directly, since navigate() would commit a second
    // time.
    if (!commitEditing(m_mainWindow))
        return;
    const auto entries =
        context.fetch(EntryFetch{.predicate = EntryPredicate::equal(EntryField::id, entryID)});
    if (!entries) {
        qCWarning(logNavigation) << "Could not open notification entry";
        return;
    }
    // An entry that no longer exists, or that has no board, leaves the window where it is.
    if (entries->empty())
        return;
    const Entry* entry = entries->front();
    if (!entry->board())
        return;
    request(MainNavigationRequest{.destination = entry->isCompleted()
                                                     ? SidebarSelection::completed()
                                                     : SidebarSelection::board(entry->board()->id()),
                                  .entryID = entryID});
}

void AppWindowCoordinator::didRestore(const std::vector<Board*>& boards) {
    if (m_clearUndo) {
        if (m_mainWindow)
            m_clearUndo(AppWindowKind::main);
        if (m_desktopWindow)
            m_clearUndo(AppWindowKind::desktop);
    }
    Q_EMIT searchFocusRequested();
    // Announced before the request below, so listeners drop views of the replaced data before they
    // are asked to show a board from the new data.
    announceDataReplaced();
    if (boards.empty()) {
        // With no board to choose, a request still waiting from before the restore is dropped as
        // well.
        request(std::nullopt);
        return;
    }
    const auto inbox = std::find_if(boards.begin(), boards.end(), [](const Board* board) {
        return board->systemIdentifier() == QStringLiteral("inbox");
    });
    // Falls back to the first board in the order given when none is the inbox.
    const Board* chosen = inbox != boards.end() ? *inbox : boards.front();
    request(MainNavigationRequest{.destination = SidebarSelection::board(chosen->id())});
}

void AppWindowCoordinator::showInbox(ModelContext& context) {
    const auto inbox = BoardService{context}.inboxBoard();
    if (!inbox) {
        qCWarning(logMainWindow).noquote() << QStringLiteral("Unable to select Inbox: %1 (%2)")
                                                  .arg(inbox.error().domain())
                                                  .arg(inbox.error().code());
    } else if (*inbox) {
        // Requested before the window is shown, so a main window that has yet to be built finds
        // the request waiting. The window is shown even if the inbox could not be read or does not
        // exist.
        openBoard((*inbox)->id());
    }
    showMainWindow();
}

} // namespace varnik
