#pragma once

#include "Features/Settings/AutomaticBackupReactions.h"

#include <QGroupBox>

#include <functional>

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
    // `refused` shows a refused folder's sentence in the Data tab's status line; an accepted folder leaves
    // that line as it is.
    AutomaticBackupSettingsView(AppPreferences& preferences, AutomaticBackupService& service,
                                std::function<void(const QString&)> refused, QWidget* parent = nullptr);

    // The folder the user picked in the panel.
    void folderChosen(const QString& path);

private:
    void refresh();
    void chooseFolder();

    AppPreferences& m_preferences;
    AutomaticBackupService& m_service;
    std::function<void(const QString&)> m_refused;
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
