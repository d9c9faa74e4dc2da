#pragma once

#include "App/AppWindowKind.h"
#include "AppState/MainNavigationRequest.h"
#include "AppState/WindowNavigator.h"
#include "Features/Common/UnsavedEdit.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace varnik {

class Board;
class ModelContext;
class WindowFrameStore;
struct SearchResult;

// Knows the main window and the Desktop Board window: registers them, keeps a window open while one of its
// editors refuses to commit, carries navigation requests to the main window, and shows or opens either
// window. The Desktop Board's frame is kept and placed by the WindowFrameStore. Main thread only.
struct WindowRegistrationOptions {
    bool desktopAlwaysOnTop = false;
};

class AppWindowCoordinator final : public WindowNavigator {
    Q_OBJECT
public:
    // Opens a window of the kind when none is open (the application builds it).
    using OpenWindow = std::function<void(AppWindowKind)>;

    static constexpr QSize desktopDefaultSize{380, 500};
    static constexpr QSize desktopMinimumSize{280, 240};

    AppWindowCoordinator(QString frameAutosaveName, std::shared_ptr<WindowFrameStore> frames,
                         QObject* parent = nullptr);
    ~AppWindowCoordinator() override;

    void setOpenWindow(OpenWindow open) { m_openWindow = std::move(open); }

    // --- Requests
    // ---------------------------------------------------------------------------------------------
    // The last navigation request until a main window takes it: a window opened after the request
    // applies it when it is built, so a request is never lost and never replayed.
    const std::optional<MainNavigationRequest>& pendingNavigation() const { return m_pendingNavigation; }
    std::optional<MainNavigationRequest> takePendingNavigation();
    // A notification asked to open the main window (at `entryID`, when it names one); kept until the
    // main window's content carries it out.
    void requestNotificationOpen(const std::optional<QUuid>& entryID);
    bool hasNotificationOpenRequest() const { return m_notificationOpen.has_value(); }
    std::optional<std::optional<QUuid>> takeNotificationOpenRequest();
    // The data was replaced under the views (a new interface context).
    void announceDataReplaced() { Q_EMIT dataReplaced(); }
    QWidget* mainWindow() const { return m_mainWindow; }
    QWidget* desktopWindow() const { return m_desktopWindow; }

    // --- Windows
    // ---------------------------------------------------------------------------------------------
    void registerWindow(QWidget* window, AppWindowKind kind, WindowRegistrationOptions options = {});
    // Commits every open editor in the window; true when all of them may be left (or there is no window).
    bool commitEditing(QWidget* window);
    // While the session ends, a window whose editor cannot save still closes: the end cannot be refused.
    void setSessionEnding(bool ending) { m_sessionEnding = ending; }
    bool commitEditors(Editors windows) override;
    // What the open editors of both windows hold that the store has not taken.
    QList<UnsavedEdit> unsavedEdits() const;
    void closeDesktopBoard() override;
    void resetDesktopWindowPosition() override;
    void correctDesktopFrame();
    void show(QWidget* window, AppWindowKind kind);
    void showMainWindow() override;
    void showDesktopBoard() override;
    // Once per process: opens the Desktop Board window when it is to show at launch.
    void handleLaunch(bool desktopBoardShowOnLaunch);

    // --- Navigation
    // --------------------------------------------------------------------------------------------
    bool navigate(SidebarSelection destination, std::optional<QUuid> entryID = std::nullopt,
                  std::optional<EntryType> newEntryType = std::nullopt) override;
    void openBoard(const QUuid& boardID, std::optional<EntryType> newEntryType = std::nullopt);
    void openUpcoming();
    void openCompleted();
    void openArchived();
    void showSearch() override;
    void openResult(const SearchResult& result);
    void openEntry(const QUuid& entryID, ModelContext& context);
    void didRestore(const std::vector<Board*>& boards) override;
    void showInbox(ModelContext& context);

    // Undo managers of the registered windows, cleared after a restore replaced the data.
    using UndoClearer = std::function<void(AppWindowKind)>;
    void setUndoClearer(UndoClearer clear) { m_clearUndo = std::move(clear); }

Q_SIGNALS:
    void navigationRequested(const MainNavigationRequest& request);
    void notificationOpenRequested();
    void searchFocusRequested();
    void windowsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void request(const std::optional<MainNavigationRequest>& request);
    void desktopWillClose();
    void watchScreens();

    std::optional<MainNavigationRequest> m_pendingNavigation;
    std::optional<std::optional<QUuid>> m_notificationOpen;
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_desktopWindow;
    QList<QPointer<QWidget>> m_guarded;
    const QString m_frameAutosaveName;
    std::shared_ptr<WindowFrameStore> m_frames;
    bool m_hasHandledLaunch = false;
    bool m_resetFrameOnOpen = false;
    bool m_sessionEnding = false;
    OpenWindow m_openWindow;
    UndoClearer m_clearUndo;
};

} // namespace varnik
