#pragma once

#include "Features/Settings/SettingsWindow.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace varnik {

class AlertDialog;
class DataBackupFlow;
class SettingsCaptionView;
class SymbolView;
struct DataBackupServices;

// The Data tab: export a backup, import one (after a confirmation, and after a recovery copy of the current
// data is saved), the automatic backups, the outcome of the last operation and a busy line with Cancel
// while file work runs. The flows themselves are DataBackupFlow's.
class DataSettingsPane final : public QWidget {
    Q_OBJECT
public:
    explicit DataSettingsPane(SettingsServices services, QWidget* parent = nullptr);
    ~DataSettingsPane() override;

    DataBackupFlow& flow() { return *m_flow; }
    // The flows over the application's store, windows, preferences and Quick Entry.
    static DataBackupServices backupServices(const SettingsServices& services);
    // The confirmation before a backup replaces the current data: "Cancel" (also Escape and closing it) and
    // "Replace Current Data", opened over `parent` without blocking.
    static AlertDialog* openReplaceConfirmation(QWidget* parent, const QString& title, const QString& message,
                                                std::function<void()> onCancel,
                                                std::function<void()> onReplace);

private:
    void refresh();
    void showSaveDialog(const QString& proposedName);
    void showOpenDialog();
    void showConfirmation(const QString& title, const QString& message);

    SettingsServices m_services;
    DataBackupFlow* m_flow = nullptr;
    QWidget* m_form = nullptr;
    QPushButton* m_import = nullptr;
    SettingsCaptionView* m_cloudCaption = nullptr;
    SymbolView* m_statusIcon = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_statusLine = nullptr;
    QWidget* m_busyLine = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace varnik
