#pragma once

#include "App/AppDelegate.h"
#include "App/AppWindowCoordinator.h"
#include "App/LaunchArguments.h"
#include "App/MenuBarController.h"
#include "AppState/StoreHub.h"
#include "Shared/Result.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace varnik {

class AfterFirstFrame;
class AppCommands;
class AppPreferences;
class AppearanceController;
class AutomaticBackupService;
class DesktopColorScheme;
class DesktopReduceMotion;
class HoverRepair;
class KeptEditsRestorer;
class PopupClickGuard;
class LaunchAtLoginManager;
class CloudSyncStatusService;
class DesktopBoardWindow;
class MainWindow;
class ModelContainer;
class NotificationCenter;
class QuickEntryControl;
class QuickEntryWindow;
class ReminderForwardingService;
class ReminderScheduler;
class ScheduleClock;
class RemoteStoreObserver;
class SettingsWindow;
class TodoNotificationDelegate;
class UnixSignalNotifier;
class WindowFrameStore;

// The application: builds every long-lived object once, in a fixed order, opens the store and wires the
// objects to each other; owns them for the life of the process. Opening the store is the one step that can
// fail: the application then runs without anything that needs the store and the main window says so.
class VarnikApp final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Opens the store, waiting for another process's lock for at most the given time; the shared store
        // by default.
        std::function<Result<std::shared_ptr<ModelContainer>>(int lockWaitMilliseconds)> openStore;
        // The preferences; the user's file by default.
        std::shared_ptr<AppPreferences> preferences;
        std::shared_ptr<WindowFrameStore> frames;
        // The notification centre; the desktop's by default (owned by the application).
        NotificationCenter* notificationCenter = nullptr;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The global hot key; the desktop's by default.
        std::unique_ptr<HotKeyManager> hotKeys;
    };

    // The process's set-up around its QApplication, as every start does it: before the QApplication is
    // made, and once it is (names, window icon, style).
    static void prepareProcess();
    static void configureApplication();

    explicit VarnikApp(Options options);
    ~VarnikApp() override;

    // Launching has finished: appearance, the tray item, the main window.
    void finishLaunching();
    // Arguments of this start or of a later one (a link, --quick-entry); links only navigate.
    void handle(const LaunchArguments& arguments);

    // The scenes.
    void openWindow(AppWindowKind kind);
    void openSettings();

    AppDelegate& delegate() { return *m_delegate; }
    AppPreferences& preferences() { return *m_preferences; }
    AppWindowCoordinator& windows() { return *m_windows; }
    LaunchAtLoginManager& loginItem() { return *m_loginItem; }
    MenuBarController& menuBar() { return *m_menuBar; }
    StoreHub& store() { return *m_store; }
    bool hasStore() const { return m_modelContainer != nullptr; }
    std::shared_ptr<ModelContainer> modelContainer() const { return m_modelContainer; }
    RemoteStoreObserver* remoteStore() const { return m_remoteStore.get(); }
    AutomaticBackupService* automaticBackups() const { return m_automaticBackups.get(); }
    CloudSyncStatusService& cloudSync() const { return *m_cloudSync; }
    QuickEntryControl* quickEntry() const { return m_quickEntry; }
    MainWindow* mainWindow() const;
    AppCommands& commands() { return *m_commands; }
    AppearanceController& appearance() { return *m_appearance; }

    // The callbacks start-up hands out (public so that tests can drive them).
    bool commitEditors();
    void refreshed(ModelContext& context);
    void mergedBoard(const QUuid& merged, const QUuid& survivor);
    void notificationOpened(const std::optional<QUuid>& entryID);

    // The first open of the store waits this long for another process's lock, so a brief lock does not
    // show "Data unavailable" and a long one does not hold up the first frame. While another process keeps
    // the store locked, the open is tried again on the interface thread at this interval, each try waiting
    // only as long as a save does.
    static constexpr int firstOpenLockWaitMilliseconds = 300;
    static constexpr int reopenIntervalMilliseconds = 250;

private:
    Status openStore(int lockWaitMilliseconds);
    // What needs the store, made once it is open (at start, or when a lock that kept it shut goes).
    void setUpStore();
    void retryOpeningStore();
    // The store opened after start-up: the windows built without it show it, and what start-up would have
    // done with it is done now.
    void storeArrived();
    // Start-up work on the store that waits for the first frame.
    void afterFirstFrameWithStore();
    void installMenuBarActions();
    // New Todo and New Text: the window in front decides what they do.
    void newEntry(EntryType type);
    // Start-up work that waits for the main window's first frame.
    void afterFirstFrame();

    std::unique_ptr<AppDelegate> m_delegate;
    std::shared_ptr<AppPreferences> m_preferences;
    std::shared_ptr<WindowFrameStore> m_frames;
    std::unique_ptr<AppWindowCoordinator> m_windows;
    std::unique_ptr<LaunchAtLoginManager> m_loginItem;
    std::unique_ptr<MenuBarController> m_menuBar;
    std::unique_ptr<StoreHub> m_store;
    std::unique_ptr<AppearanceController> m_appearance;
    std::unique_ptr<DesktopColorScheme> m_colorScheme;
    std::unique_ptr<DesktopReduceMotion> m_reduceMotion;
    std::unique_ptr<HoverRepair> m_hoverRepair;
    std::unique_ptr<PopupClickGuard> m_popupClickGuard;
    std::shared_ptr<ModelContainer> m_modelContainer;
    QuickEntryControl* m_quickEntry = nullptr; // comes with the Quick Entry panel
    std::unique_ptr<QuickEntryWindow> m_quickEntryController;
    std::unique_ptr<KeptEditsRestorer> m_keptEdits;
    std::unique_ptr<RemoteStoreObserver> m_remoteStore;
    std::unique_ptr<AutomaticBackupService> m_automaticBackups;
    std::unique_ptr<CloudSyncStatusService> m_cloudSync;
    std::unique_ptr<NotificationCenter> m_ownedCenter;
    NotificationCenter* m_notificationCenter = nullptr;
    // The process's reminder scheduler and due-state clock: made and published here, never by lower layers.
    std::shared_ptr<ReminderScheduler> m_reminders;
    std::unique_ptr<ScheduleClock> m_scheduleClock;
    std::unique_ptr<AfterFirstFrame> m_afterFirstFrame;
    std::function<Result<std::shared_ptr<ModelContainer>>(int lockWaitMilliseconds)> m_openStore;
    std::unique_ptr<QTimer> m_reopen; // while another process keeps the store locked
    std::unique_ptr<TodoNotificationDelegate> m_notificationDelegate;
    std::unique_ptr<ReminderForwardingService> m_reminderForwarding;
    std::unique_ptr<UnixSignalNotifier> m_terminationSignals;
    std::unique_ptr<AppCommands> m_commands;
    QPointer<MainWindow> m_mainWindow;
    QPointer<DesktopBoardWindow> m_desktopWindow;
    QPointer<SettingsWindow> m_settingsWindow;
};

} // namespace varnik
