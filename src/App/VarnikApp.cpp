#include "App/VarnikApp.h"

#include "App/AfterFirstFrame.h"
#include "App/AppCommands.h"
#include "App/AppStyle.h"
#include "App/AppearanceController.h"
#include "App/ApplicationIcon.h"
#include "App/ContentView.h"
#include "App/HoverRepair.h"
#include "App/KeptEditsRestorer.h"
#include "App/MainWindow.h"
#include "App/MainWindowContent.h"
#include "App/MainWindowLinks.h"
#include "App/PopupClickGuard.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/LaunchAtLoginManager.h"
#include "AppState/QuickEntryControl.h"
#include "Features/Common/FrontWindow.h"
#include "Features/Common/KeptEdits.h"
#include "Features/DesktopBoard/DesktopBoardView.h"
#include "Features/DesktopBoard/DesktopBoardWindow.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Features/Settings/SettingsWindow.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/SharedModelContainer.h"
#include "Platform/Appearance/DesktopColorScheme.h"
#include "Platform/Appearance/DesktopReduceMotion.h"
#include "Platform/DesktopNotificationCenter.h"
#include "Platform/UnixSignalNotifier.h"
#include "Services/Backup/AutomaticBackupService.h"
#include "Services/Backup/BackupService.h"
#include "Services/BoardService.h"
#include "Services/CloudSyncStatusService.h"
#include "Services/DataIntegrityService.h"
#include "Services/Intents/CompleteTodoIntent.h"
#include "Services/Reminders/NativeNotificationClient.h"
#include "Services/Reminders/ReminderForwardingService.h"
#include "Services/Reminders/ReminderScheduler.h"
#include "Services/Reminders/ScheduleClock.h"
#include "Services/Reminders/TodoNotificationDelegate.h"
#include "Services/SharedStore/RemoteStoreObserver.h"
#include "Services/SharedStore/SharedStoreLocation.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/AppConstants.h"
#include "Shared/ListMotion.h"
#include "Shared/Logging.h"
#include "Shared/TemporaryAttachmentFiles.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QThreadPool>
#include <QTimer>

namespace varnik {

namespace {

// The main window's frame in the frames file.
const QString mainWindowFrameName = QStringLiteral("Varnik.MainWindow");

Result<std::shared_ptr<ModelContainer>> openSharedStore(int lockWaitMilliseconds) {
    SharedStoreLocation::install();
    return SharedModelContainer::make({.lockWaitMilliseconds = lockWaitMilliseconds});
}

void logPersistenceFailure(const Error& error) {
    qCCritical(logApplication).noquote()
        << QStringLiteral("Unable to initialize persistence: %1 (%2)").arg(error.domain()).arg(error.code());
}

void waitOnInterfaceThread(Database& database) {
    database.setLockWait(Database::interfaceLockWaitMilliseconds);
    database.setLockWaitEnds(&UnixSignalNotifier::hasPendingSignal);
}

} // namespace

void VarnikApp::prepareProcess() {
    AppearanceController::prepareApplication();
}

void VarnikApp::configureApplication() {
    QApplication::setApplicationName(QStringLiteral("varnik"));
    QApplication::setApplicationDisplayName(QStringLiteral("Varnik"));
    QApplication::setDesktopFileName(QStringLiteral("varnik"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/varnik.svg")));
    // One style everywhere, so the light and dark palettes look the same on every desktop.
    QApplication::setStyle(new AppStyle); // the application takes ownership
}

VarnikApp::VarnikApp(Options options)
    : m_delegate(std::make_unique<AppDelegate>(std::move(options.hotKeys))) {
    m_preferences = options.preferences ? options.preferences : AppPreferences::openUserPreferences();
    m_frames = options.frames ? options.frames : WindowFrameStore::jsonFile();
    m_windows = std::make_unique<AppWindowCoordinator>(QStringLiteral("Varnik.DesktopBoard"), m_frames);
    m_windows->setOpenWindow([this](AppWindowKind kind) { openWindow(kind); });
    m_loginItem = std::make_unique<LaunchAtLoginManager>();
    m_menuBar = std::make_unique<MenuBarController>();
    m_store = std::make_unique<StoreHub>();
    m_appearance = std::make_unique<AppearanceController>(*m_preferences);
    // "System" follows the desktop's light or dark choice, also when it changes while Varnik runs.
    m_colorScheme = std::make_unique<DesktopColorScheme>(options.bus);
    const auto followDesktop = [this](DesktopColorScheme::Scheme scheme) {
        m_appearance->setDesktopPrefersDark(scheme == DesktopColorScheme::Scheme::noPreference
                                                ? std::nullopt
                                                : std::optional(scheme == DesktopColorScheme::Scheme::dark));
    };
    connect(m_colorScheme.get(), &DesktopColorScheme::schemeChanged, this, followDesktop);
    // Every animated list moves less when the desktop asks for it, also when that changes while Varnik runs.
    m_reduceMotion = std::make_unique<DesktopReduceMotion>(options.bus);
    connect(m_reduceMotion.get(), &DesktopReduceMotion::reduceMotionChanged, this, &ListMotion::setReduced);
    // Rows and sidebar items lose their hover look when the pointer left them under a menu or a dialog.
    m_hoverRepair = std::make_unique<HoverRepair>();
    m_popupClickGuard = std::make_unique<PopupClickGuard>();

    // The notification centre is the process's one; the reminder scheduler works over it.
    m_notificationCenter = options.notificationCenter;
    if (!m_notificationCenter) {
        DesktopNotificationCenter::Options centerOptions;
        centerOptions.bus = options.bus;
        centerOptions.appIcon = ApplicationIcon::forNotifications();
        m_ownedCenter = std::make_unique<DesktopNotificationCenter>(centerOptions);
        m_notificationCenter = m_ownedCenter.get();
    }
    m_reminders =
        std::make_shared<ReminderScheduler>(std::make_shared<NativeNotificationClient>(m_notificationCenter));
    ReminderScheduling::setShared(m_reminders);
    m_scheduleClock = std::make_unique<ScheduleClock>();
    ScheduleClock::setShared(m_scheduleClock.get());

    // Copies of attachments that an earlier run left behind, before this run makes any; and what a restore
    // killed while writing its recovery copy left.
    TemporaryAttachmentFiles::removeStaleCopies();
    if (const auto recovery = BackupService::recoveryURL())
        BackupService::removeStaleRecoveryTemporaries(*recovery);

    // The first frame needs the font database, which is read from disk on first use: it is read on a worker
    // while the store opens.
    QThreadPool::globalInstance()->start([] { (void)QFontDatabase::families(); });

    m_openStore = options.openStore ? std::move(options.openStore) : openSharedStore;
    const Status status = openStore(firstOpenLockWaitMilliseconds);
    m_cloudSync =
        std::make_unique<CloudSyncStatusService>(AppConstants::Persistence::cloudKitIdentifier(),
                                                 status && BackupService::isCloudBacked(*m_modelContainer));
    if (status) {
        setUpStore();
    } else {
        logPersistenceFailure(status.error());
        m_store->setUnavailableReason(status.error());
        // Another process holds the store: it opens once that process lets go.
        if (status.error().is(PersistenceError::busy)) {
            m_reopen = std::make_unique<QTimer>();
            m_reopen->setInterval(reopenIntervalMilliseconds);
            connect(m_reopen.get(), &QTimer::timeout, this, &VarnikApp::retryOpeningStore);
            m_reopen->start();
        }
    }

    m_notificationDelegate = std::make_unique<TodoNotificationDelegate>(
        [this](std::optional<QUuid> entryID) { notificationOpened(entryID); }, m_reminders);
    m_notificationCenter->setDelegate(m_notificationDelegate.get());
    m_notificationDelegate->setContainerFactory([]() -> Result<std::shared_ptr<ModelContainer>> {
        auto container = CompleteTodoIntent::openExistingSharedStore();
        if (container)
            waitOnInterfaceThread((*container)->database());
        return container;
    });
    // The widget host forwards its reminder requests here.
    m_reminderForwarding = ReminderForwardingService::exportOn(options.bus, m_reminders.get());

    m_delegate->configure(m_quickEntry, m_preferences.get(), m_windows.get(), m_appearance.get());
    m_delegate->setLockWait = [this](int milliseconds) {
        if (m_modelContainer)
            m_modelContainer->database().setLockWait(milliseconds);
    };
    // Being told to end (a logout, a shutdown, Ctrl+C in a terminal) runs the same steps as quitting.
    m_terminationSignals = std::make_unique<UnixSignalNotifier>();
    connect(m_terminationSignals.get(), &UnixSignalNotifier::received, this,
            [this] { m_delegate->requestTermination(TerminationFlow::Request::session); });
    if (m_automaticBackups)
        m_automaticBackups->start();

    m_commands = std::make_unique<AppCommands>(AppCommands::Handlers{
        .openSettings = [this] { openSettings(); },
        .showDesktopBoard = [this] { m_windows->showDesktopBoard(); },
        .quit = [this] { m_delegate->requestTermination(TerminationFlow::Request::person); }});
    if (hasStore())
        m_commands->enableStoreCommands([this](EntryType type) { newEntry(type); },
                                        [this] { m_quickEntry->show(); });

    // Each activation: look for changes made elsewhere, refresh the due-state clock and catch up a missed
    // daily backup. (Reminders reconcile through the delegate.)
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive || !hasStore())
                return;
            m_remoteStore->applicationBecameActive();
            m_scheduleClock->applicationBecameActive();
            m_automaticBackups->runIfDue(now());
        });
    }
}

VarnikApp::~VarnikApp() {
    if (m_notificationCenter)
        m_notificationCenter->setDelegate(nullptr);
    if (ScheduleClock::shared() == m_scheduleClock.get())
        ScheduleClock::setShared(nullptr);
    if (ReminderScheduling::shared() == m_reminders)
        ReminderScheduling::setShared(nullptr);
    if (m_mainWindow)
        delete m_mainWindow.data();
    if (m_desktopWindow)
        delete m_desktopWindow.data();
    if (m_settingsWindow)
        delete m_settingsWindow.data();
}

Status VarnikApp::openStore(int lockWaitMilliseconds) {
    auto container = m_openStore(lockWaitMilliseconds);
    if (!container)
        return container.error();
    ModelContext& context = (*container)->mainContext();
    // A store opened for reading only (it cannot be written, or its side files are unusable) is shown as it
    // is: the default boards and the repair would have to save, and every save says why it cannot.
    if ((*container)->configuration().allowsSave) {
        VARNIK_TRY(BoardService{context}.initializeDefaultBoards(now(), true));
        const auto repaired = DataIntegrityService{context}.repair(
            true, false,
            [this](const QUuid& merged, const QUuid& survivor) { mergedBoard(merged, survivor); });
        if (!repaired)
            return repaired.error();
    }
    const auto boards = BoardService{context}.boards();
    if (!boards)
        return boards.error();
    m_preferences->reconcileBoards(BoardPreferences::snapshot(*boards));
    auto observer = RemoteStoreObserver::create(
        *container, true, nullptr, [this] { return commitEditors(); },
        [this](ModelContext& fresh) { refreshed(fresh); });
    if (!observer)
        return observer.error();
    m_modelContainer = *container;
    m_remoteStore = std::move(*observer);
    return {};
}

void VarnikApp::setUpStore() {
    // The windows save on this thread: a save waits for another process's lock only a frame or two, then
    // fails as busy with its change kept, and gives way at once when the process is told to end (the
    // ending runs in the event loop, which the wait holds up).
    waitOnInterfaceThread(m_modelContainer->database());
    m_automaticBackups = std::make_unique<AutomaticBackupService>(m_preferences, m_modelContainer);
    m_reminders->start(m_modelContainer);
    WidgetRefreshService::reloadTodoWidgets();
    m_store->setContext(m_modelContainer, m_remoteStore->context());
    // What the editors held when the last session ended with the store refusing it.
    m_keptEdits = std::make_unique<KeptEditsRestorer>(*m_store, KeptEdits::defaultPath());
    m_quickEntryController = std::make_unique<QuickEntryWindow>(*m_store, *m_preferences);
    m_quickEntry = m_quickEntryController.get();
    connect(m_remoteStore.get(), &RemoteStoreObserver::sharedStoreChanged, m_scheduleClock.get(),
            &ScheduleClock::scheduleRefresh);
}

void VarnikApp::retryOpeningStore() {
    const Status status = openStore(Database::interfaceLockWaitMilliseconds);
    if (!status && status.error().is(PersistenceError::busy))
        return;
    m_reopen->stop();
    if (!status) {
        logPersistenceFailure(status.error());
        m_store->setUnavailableReason(status.error());
        return;
    }
    qCInfo(logApplication) << "Opened the store once another process let go of it";
    storeArrived();
}

void VarnikApp::storeArrived() {
    setUpStore();
    m_delegate->configure(m_quickEntry, m_preferences.get(), m_windows.get(), m_appearance.get());
    m_delegate->registerShortcut();
    m_automaticBackups->start();
    m_commands->enableStoreCommands([this](EntryType type) { newEntry(type); },
                                    [this] { m_quickEntry->show(); });
    installMenuBarActions();
    if (m_mainWindow)
        m_mainWindow->showStore();
    if (m_desktopWindow)
        m_desktopWindow->showStore();
    // Settings built without the store lack its panes: the next time it opens it is built again.
    if (m_settingsWindow && !m_settingsWindow->isVisible())
        delete m_settingsWindow.data();
    if (m_afterFirstFrame && m_afterFirstFrame->ran())
        afterFirstFrameWithStore();
}

bool VarnikApp::commitEditors() {
    if (!m_windows->commitEditing(m_windows->mainWindow()))
        return false;
    return m_windows->commitEditing(m_windows->desktopWindow());
}

void VarnikApp::refreshed(ModelContext& context) {
    m_store->setContext(m_modelContainer, context);
    if (const auto boards = context.fetch(BoardFetch{})) {
        for (const Board* board : *boards) {
            if (board->mergedIntoBoardID())
                m_preferences->remapBoard(board->id(), *board->mergedIntoBoardID());
        }
        m_preferences->reconcileBoards(BoardPreferences::snapshot(BoardService::visibleBoards(*boards)));
    }
    m_windows->announceDataReplaced();
    m_scheduleClock->refresh();
}

void VarnikApp::mergedBoard(const QUuid& merged, const QUuid& survivor) {
    m_preferences->remapBoard(merged, survivor);
}

void VarnikApp::notificationOpened(const std::optional<QUuid>& entryID) {
    m_windows->requestNotificationOpen(entryID);
    // With no main window open, opening one carries the request out as soon as its content shows.
    if (!m_mainWindow)
        m_windows->showMainWindow();
}

MainWindow* VarnikApp::mainWindow() const {
    return m_mainWindow;
}

void VarnikApp::finishLaunching() {
    m_delegate->applicationDidFinishLaunching();
    openWindow(AppWindowKind::main);
    installMenuBarActions();
    // What the first frame does not need waits for it (views compare against the clock's time from the
    // start, and a search before the copy is made reads the store itself).
    m_afterFirstFrame = std::make_unique<AfterFirstFrame>(
        m_mainWindow.data(), [this] { afterFirstFrame(); }, nullptr);
}

void VarnikApp::afterFirstFrame() {
    // The tray item, and later changes of its preference (one turn later, never inside the change itself).
    m_menuBar->setVisible(m_preferences->showsMenuBarExtra());
    connect(m_preferences.get(), &AppPreferences::showsMenuBarExtraChanged, this, [this] {
        QTimer::singleShot(0, this, [this] { m_menuBar->setVisible(m_preferences->showsMenuBarExtra()); });
    });
    if (hasStore())
        afterFirstFrameWithStore();
}

void VarnikApp::afterFirstFrameWithStore() {
    // The Desktop Board when it opens with the application; the main window stays in front.
    const bool opensDesktopBoard = m_preferences->desktopBoardShowOnLaunch() && !m_desktopWindow;
    m_windows->handleLaunch(m_preferences->desktopBoardShowOnLaunch());
    if (opensDesktopBoard && m_mainWindow && m_mainWindow->isVisible()) {
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
    // Reading the store for the next change of due states; copying the entries that searches scan.
    m_scheduleClock->start(m_modelContainer);
    m_store->warmUpSearch();
}

void VarnikApp::installMenuBarActions() {
    std::map<MenuBarController::Action, std::function<void()>> actions{
        {MenuBarController::Action::main, [this] { m_windows->showMainWindow(); }},
        {MenuBarController::Action::settings, [this] { openSettings(); }},
        {MenuBarController::Action::quit,
         [this] { m_delegate->requestTermination(TerminationFlow::Request::person); }},
    };
    if (m_quickEntry)
        actions.emplace(MenuBarController::Action::quickEntry, [this] { m_quickEntry->show(); });
    if (hasStore()) {
        actions.emplace(MenuBarController::Action::inbox,
                        [this] { m_windows->showInbox(m_store->context()); });
        actions.emplace(MenuBarController::Action::desktop, [this] { m_windows->showDesktopBoard(); });
    }
    m_menuBar->setActions(std::move(actions));
}

void VarnikApp::newEntry(EntryType type) {
    QWidget* front = QApplication::activeWindow();
    if (!front)
        return;
    if (front == m_mainWindow && m_mainWindow->content())
        m_mainWindow->content()->contentView().createEntry(type);
    else if (front == m_desktopWindow && m_desktopWindow->view())
        m_desktopWindow->view()->createEntry(type);
}

void VarnikApp::handle(const LaunchArguments& arguments) {
    if (arguments.quickEntry) {
        if (m_quickEntry)
            m_quickEntry->show();
        else
            qCInfo(logApplication) << "Quick Entry is unavailable";
    }
    for (const QString& link : arguments.links) {
        if (!hasStore()) {
            qCInfo(logApplication) << "Ignored a link: the data is unavailable";
            continue;
        }
        MainWindowLinks::open(link, m_store->context(), *m_windows);
    }
    if (arguments.isEmpty())
        m_windows->showMainWindow(); // starting Varnik again brings it forward
}

void VarnikApp::openWindow(AppWindowKind kind) {
    if (kind == AppWindowKind::main) {
        if (!m_mainWindow) {
            m_mainWindow = new MainWindow(MainWindow::Services{.store = *m_store,
                                                               .windows = *m_windows,
                                                               .preferences = *m_preferences,
                                                               .commands = *m_commands});
            WindowFrameStore::keepFrame(m_frames, *m_mainWindow, mainWindowFrameName,
                                        MainWindow::defaultSize);
        }
        FrontWindow::bring(*m_mainWindow);
        return;
    }
    if (!m_desktopWindow) {
        m_desktopWindow = new DesktopBoardWindow(*m_windows, *m_store, *m_preferences);
        // Registered before it shows, so it opens at its saved frame.
        m_windows->registerWindow(m_desktopWindow, AppWindowKind::desktop,
                                  {.desktopAlwaysOnTop = m_preferences->desktopBoardAlwaysOnTop()});
    }
    FrontWindow::bring(*m_desktopWindow);
}

void VarnikApp::openSettings() {
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsWindow(SettingsServices{.preferences = *m_preferences,
                                                               .hotkey = m_delegate->hotkeyManager(),
                                                               .loginItem = *m_loginItem,
                                                               .windows = *m_windows,
                                                               .store = hasStore() ? m_store.get() : nullptr,
                                                               .quickEntry = m_quickEntry,
                                                               .cloudSync = m_cloudSync.get(),
                                                               .automaticBackups = m_automaticBackups.get(),
                                                               .reminders = m_reminders.get()});
        // Its frame lasts as long as the window; maximised or full screen, it still goes back to it.
        WindowFrameStore::keepNormalFrame(*m_settingsWindow);
    }
    FrontWindow::bring(*m_settingsWindow);
}

} // namespace varnik
