#pragma once

#include "AppState/QuickEntryShortcut.h"
#include "Features/Settings/SettingsWindow.h"

#include <QWidget>

class QComboBox;
class QPushButton;

namespace varnik {

class SettingsCaptionView;
class ShortcutChoicePanel;
class ShortcutRecorderWidget;

// The Quick Entry tab: the destination board, the type a new capture starts with, and the global shortcut
// (recorded, chosen from parts, or reset). Every candidate shortcut goes to the hot key, which registers it
// and stores it only when the desktop accepts it; the warning rows say why one was refused.
class QuickEntrySettingsPane final : public QWidget {
    Q_OBJECT
public:
    QuickEntrySettingsPane(SettingsServices services, SettingsWindow& window, bool quickEntryAvailable,
                           QWidget* parent = nullptr);

private:
    void refresh();
    void refreshBoards();
    bool apply(const QuickEntryShortcut& shortcut);

    SettingsServices m_services;
    SettingsWindow& m_window;
    QComboBox* m_destination = nullptr;
    QComboBox* m_type = nullptr;
    ShortcutRecorderWidget* m_recorder = nullptr;
    QPushButton* m_choose = nullptr;
    ShortcutChoicePanel* m_chooser = nullptr;
    QWidget* m_issueLine = nullptr;
    SettingsCaptionView* m_issue = nullptr;
    SettingsCaptionView* m_previous = nullptr;
    SettingsCaptionView* m_desktopAdvice = nullptr;
    QPushButton* m_reset = nullptr;
};

} // namespace varnik
