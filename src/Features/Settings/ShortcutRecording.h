#pragma once

#include "AppState/QuickEntryShortcut.h"

#include <QString>
#include <Qt>

#include <functional>

namespace varnik {

// The shortcut recorder's two states, idle and recording, apart from any widget: the recorder button feeds
// it clicks, key presses and losses of focus and draws its title.
class ShortcutRecording {
public:
    enum class KeyOutcome { passOn, consumed };
    // Offered each captured combination; true when it was accepted (registered and stored).
    using OnRecord = std::function<bool(const QuickEntryShortcut&)>;

    const QuickEntryShortcut& shortcut() const { return m_shortcut; }
    void setShortcut(const QuickEntryShortcut& shortcut) { m_shortcut = shortcut; }
    void setOnRecord(OnRecord onRecord) { m_onRecord = std::move(onRecord); }
    bool isRecording() const { return m_recording; }

    // A click: starts recording when the control is enabled; true when it did.
    bool begin(bool enabled);
    // Focus moved away, the window was deactivated or the control is going away.
    void stop() { m_recording = false; }
    // A key press while the control has the focus. Escape alone ends recording; Tab alone ends it and is
    // passed on so the focus moves; a lone modifier key (or a key without a name) is waited past; every
    // other combination is offered, and recording ends only when it is accepted.
    KeyOutcome keyPressed(int key, Qt::KeyboardModifiers modifiers);

    // The title: the stored shortcut in words, or the prompt while recording.
    QString title(const std::function<QString(const QuickEntryShortcut&)>& displayString) const;

    // Shift, Ctrl, Alt, Super and the like: keys that only make a combination together with another key.
    static bool isModifierKey(int key);

private:
    QuickEntryShortcut m_shortcut;
    OnRecord m_onRecord = [](const QuickEntryShortcut&) { return false; };
    bool m_recording = false;
};

} // namespace varnik
