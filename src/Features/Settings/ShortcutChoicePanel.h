#pragma once

#include "AppState/QuickEntryShortcut.h"

#include "Features/Common/Popover.h"

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace varnik {

// The shortcut chooser: a popup with four modifier boxes and a key list, for combinations the desktop
// takes before the recorder could see them. It edits its own working shortcut; "Use Shortcut" (enabled
// for a valid one) reports it. Clicking outside closes it without reporting anything.
class ShortcutChoicePanel final : public Popover {
    Q_OBJECT
public:
    explicit ShortcutChoicePanel(QWidget* parent = nullptr);

    const QuickEntryShortcut& shortcut() const { return m_shortcut; }
    void setShortcut(const QuickEntryShortcut& shortcut);
    // Opens below `anchor` (above it, or shifted, where the screen ends).
    void popUp(QWidget* anchor);

    static QString modifierLabel(quint32 mask);

Q_SIGNALS:
    void chosen(const varnik::QuickEntryShortcut& shortcut);

private:
    void refresh();

    QuickEntryShortcut m_shortcut;
    std::vector<std::pair<quint32, QCheckBox*>> m_modifiers;
    QComboBox* m_key = nullptr;
    QPushButton* m_use = nullptr;
};

} // namespace varnik
