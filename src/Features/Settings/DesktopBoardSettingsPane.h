#pragma once

#include "Features/Settings/SettingsWindow.h"

#include <QWidget>

class QCheckBox;

namespace varnik {

// The Desktop Board tab: open it at launch, keep it above other windows (applied to an open window at
// once), and put it back at its default size and place.
class DesktopBoardSettingsPane final : public QWidget {
    Q_OBJECT
public:
    explicit DesktopBoardSettingsPane(SettingsServices services, QWidget* parent = nullptr);

private:
    void refresh();

    SettingsServices m_services;
    QCheckBox* m_showOnLaunch = nullptr;
    QCheckBox* m_alwaysOnTop = nullptr;
};

} // namespace varnik
