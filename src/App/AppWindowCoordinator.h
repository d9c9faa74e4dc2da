#pragma once

#include "App/AppWindowKind.h"
#include "App/MainNavigationRequest.h"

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
// editors refuses to commit, carries navigation requests to the main window, keeps the Desktop Board
// window on a screen and remembers its frame, and shows or opens either window. Main thread only.
struct WindowRegistrationOptions {
    bool desktopAlwaysOnTop = false;
};

class AppWindowCoordinator final : public QObject {
    Q_OBJECT
public:
    // Opens a window of the kind when none is open (the application builds it).
    using OpenWindow = std::function<void(AppWindowKind)>;

    static constexpr QSize desktopDefaultSize{380, 500};
    static constexpr QSize desktopMinimumSize{280, 268};

    AppWindowCoordinator(QString frameAutosaveName, std::shared_ptr<WindowFrameStore> frames,
                         QObject* parent = nullptr);
    ~AppWindowCoordinator() override;

    void setOpenWindow(OpenWindow open) { m_openWindow = std::move(open); }

    // --- Observed state
    // --------------------------------------------------------------------------------------
    const std::optional<MainNavigationRequest>& navigationRequest() const { return m_navigationRequest; }
    // The view that applied a request clears it (none), so a reopened window never replays it.
    void setNavigationRequest(const std::optional<MainNavigationRequest>& request);
    // Clears the request only when it is still `id` (a newer one stays).
    void clearNavigationRequest(const QUuid& id);
    const std::optional<QUuid>& notificationEntryID() const { return m_notificationEntryID; }
    void setNotificationEntryID(const std::optional<QUuid>& id);
    bool hasNotificationOpenRequest() const { return m_hasNotificationOpenRequest; }
    void setHasNotificationOpenRequest(bool value);
    const QUuid& notificationOpenRevision() const { return m_notificationOpenRevision; }
    void setNotificationOpenRevision(const QUuid& revision);
    const QUuid& searchFocusID() const { return m_searchFocusID; }
    const QUuid& dataRevision() const { return m_dataRevision; }
    void setDataRevision(const QUuid& revision);
    QWidget* mainWindow() const { return m_mainWindow; }
    QWidget* desktopWindow() const { return m_desktopWindow; }

    // --- Windows
    // ---------------------------------------------------------------------------------------------
    void registerWindow(QWidget* window, AppWindowKind kind, WindowRegistrationOptions options = {});
    // Commits every open editor in the window; true when all of them may be left (or there is no window).
    bool commitEditing(QWidget* window);
    // The main window's editors first; the Desktop Board window's only when those allowed leaving.
    bool commitAllEditors();
    void closeDesktopBoard();
    void resetDesktopWindowPosition();
    void correctDesktopFrame();
    // The frame moved and sized so that it lies on one of the screens' visible frames.
    static QRect visibleFrame(const QRect& frame, const QList<QRect>& screens,
                              const std::optional<QRect>& mainScreen);
    void show(QWidget* window, AppWindowKind kind);
    void showMainWindow();
    void showDesktopBoard();
    // Once per process: opens the Desktop Board window when it is to show at launch.
    void handleLaunch(bool desktopBoardShowOnLaunch);

    // --- Navigation
    // --------------------------------------------------------------------------------------------
    void openBoard(const QUuid& boardID, std::optional<EntryType> newEntryType = std::nullopt);
    void openUpcoming();
    void openCompleted();
    void openArchived();
    void showSearch();
    void openResult(const SearchResult& result);
    void openEntry(const QUuid& entryID, ModelContext& context);
    void didRestore(const std::vector<Board*>& boards);
    void showInbox(ModelContext& context);

    // Undo managers of the registered windows, cleared after a restore replaced the data.
    using UndoClearer = std::function<void(AppWindowKind)>;
    void setUndoClearer(UndoClearer clear) { m_clearUndo = std::move(clear); }

Q_SIGNALS:
    void navigationRequestChanged();
    void notificationOpenRevisionChanged();
    void searchFocusIDChanged();
    void dataRevisionChanged();
    void windowsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool navigate(SidebarSelection destination, std::optional<QUuid> entryID = std::nullopt,
                  std::optional<EntryType> newEntryType = std::nullopt);
    void desktopWillClose(QWidget* window);
    void watchScreens();
    void saveDesktopFrame(QWidget* window);

    std::optional<MainNavigationRequest> m_navigationRequest;
    std::optional<QUuid> m_notificationEntryID;
    bool m_hasNotificationOpenRequest = false;
    QUuid m_notificationOpenRevision = QUuid::createUuid();
    QUuid m_searchFocusID = QUuid::createUuid();
    QUuid m_dataRevision = QUuid::createUuid();
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_desktopWindow;
    QList<QPointer<QWidget>> m_guarded;
    const QString m_frameAutosaveName;
    std::shared_ptr<WindowFrameStore> m_frames;
    bool m_hasHandledLaunch = false;
    bool m_resetFrameOnOpen = false;
    OpenWindow m_openWindow;
    UndoClearer m_clearUndo;
};

} // namespace varnik
