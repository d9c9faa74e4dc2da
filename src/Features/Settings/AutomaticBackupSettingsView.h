#pragma once

#include "Features/Settings/AutomaticBackupReactions.h"

#include <QGroupBox>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace varnik {

class AppPreferences;
class AutomaticBackupService;
class SettingsCaptionView;

// The "Automatic Backups" section of the Data tab: the daily switch, the folder, how many backups to keep,
// the last success, a running indicator and the last failure. Turning backups on or choosing a folder asks
// the service for a check at once.
class AutomaticBackupSettingsView final : public QGroupBox {
    Q_OBJECT
public:
    // `report` shows a refusal in the Data tab's status line, and takes away whatever sentence stands there
    // (none) once a folder is accepted.
    AutomaticBackupSettingsView(AppPreferences& preferences, AutomaticBackupService& service,
                                std::function<void(const std::optional<QString>&)> report,
                                QWidget* parent = nullptr);

    // The folder the user picked in the panel.
    void folderChosen(const QString& path);

private:
    void refresh();
    void chooseFolder();

    AppPreferences& m_preferences;
    AutomaticBackupService& m_service;
    std::function<void(const std::optional<QString>&)> m_report;
    AutomaticBackupReactions m_reactions;
    QCheckBox* m_enabled = nullptr;
    QPushButton* m_choose = nullptr;
    QLabel* m_folderLabel = nullptr;
    QLabel* m_folder = nullptr;
    QComboBox* m_retention = nullptr;
    QLabel* m_lastSuccessLabel = nullptr;
    QLabel* m_lastSuccess = nullptr;
    SettingsCaptionView* m_noBackupYet = nullptr;
    QWidget* m_running = nullptr;
    SettingsCaptionView* m_error = nullptr;
};

} // namespace varnik
