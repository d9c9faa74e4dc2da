#pragma once

#include "Features/Settings/SettingsWindow.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QMessageBox;
class QPushButton;

namespace varnik {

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
    QPointer<QMessageBox> m_confirmation;
};

} // namespace varnik
