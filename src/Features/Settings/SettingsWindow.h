#pragma once

#include "Features/Settings/SettingsBoard.h"
#include "Features/Settings/SettingsTab.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QTabWidget;

namespace varnik {

class AppPreferences;
class WindowNavigator;
class AutomaticBackupService;
class CloudSyncStatusService;
class HotKeyManager;
class LaunchAtLoginManager;
class QuickEntryControl;
class ReminderScheduler;
class StoreHub;

// What the settings window works on; `store` and the services that need it are none when the data could
// not be opened.
struct SettingsServices {
    AppPreferences& preferences;
    HotKeyManager& hotkey;
    LaunchAtLoginManager& loginItem;
    WindowNavigator& windows;
    StoreHub* store = nullptr;
    QuickEntryControl* quickEntry = nullptr;
    CloudSyncStatusService* cloudSync = nullptr;
    AutomaticBackupService* automaticBackups = nullptr;
    ReminderScheduler* reminders = nullptr;
};

// The settings window: its tabs (General, Quick Entry, Notifications, Desktop Board, cloud sync and, with
// the data open, Data), 648 × 585 each time it opens after being closed and never smaller than 480 × 360. It
// keeps the board preferences in line with the active boards while it is open, and re-reads the
// launch-at-login state each time it is shown and each time the application becomes active. Closing only
// hides it, so backup work under way runs to its end; it opens again on the General tab.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{648, 585};
    static constexpr QSize minimumContentSize{480, 360};

    explicit SettingsWindow(SettingsServices services, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    void selectPane(SettingsTab::Pane pane);
    std::optional<SettingsTab::Pane> selectedPane() const;
    const std::vector<SettingsBoard>& boards() const { return m_boards; }

Q_SIGNALS:
    void boardsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshBoards();

    SettingsServices m_services;
    QTabWidget* m_tabs = nullptr;
    QButtonGroup* m_paneButtons = nullptr;
    std::vector<SettingsTab> m_tabList;
    std::vector<SettingsBoard> m_boards;
    bool m_sized = false;
};

} // namespace varnik
