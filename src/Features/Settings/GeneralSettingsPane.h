#pragma once

#include "Features/Settings/SettingsWindow.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace varnik {

class SettingsCaptionView;

// The General tab: appearance, text size, board spacing, what opens at launch, the tray item, launch at
// login and the default board. Every control writes straight to the preferences or the login item.
class GeneralSettingsPane final : public QWidget {
    Q_OBJECT
public:
    GeneralSettingsPane(SettingsServices services, SettingsWindow& window, QWidget* parent = nullptr);

private:
    void refresh();
    void refreshBoards();

    SettingsServices m_services;
    SettingsWindow& m_window;
    QComboBox* m_appearance = nullptr;
    QComboBox* m_fontSize = nullptr;
    QComboBox* m_spacing = nullptr;
    QComboBox* m_launchDestination = nullptr;
    QLabel* m_launchBoardLabel = nullptr;
    QComboBox* m_launchBoard = nullptr;
    QCheckBox* m_menuBar = nullptr;
    QCheckBox* m_launchAtLogin = nullptr;
    SettingsCaptionView* m_loginFailure = nullptr;
    SettingsCaptionView* m_approval = nullptr;
    QWidget* m_approvalButtons = nullptr;
    SettingsCaptionView* m_notFound = nullptr;
    QComboBox* m_defaultBoard = nullptr;
};

} // namespace varnik
