#pragma once

#include "Features/Settings/SettingsWindow.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTimeEdit;

namespace varnik {

class SettingsCaptionView;

// The Notifications tab: the default reminder time, whether reminders may be shown on this desktop, a
// button that asks while that is undecided, and the reminder scheduler's last error.
class NotificationSettingsPane final : public QWidget {
    Q_OBJECT
public:
    explicit NotificationSettingsPane(SettingsServices services, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    // After the permission may have changed: bring the scheduled reminders in line (only with a store).
    void reconcile();

    SettingsServices m_services;
    QTimeEdit* m_time = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_enable = nullptr;
    SettingsCaptionView* m_denied = nullptr;
    SettingsCaptionView* m_error = nullptr;
};

} // namespace varnik
