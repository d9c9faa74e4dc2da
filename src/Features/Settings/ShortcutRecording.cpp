/*
 * Decides what each key press means while a shortcut is being recorded. begin() switches recording
 * on, and keyPressed() then waits, cancels, or offers the combination to m_onRecord, whose answer
 * alone decides whether it replaces m_shortcut. title() follows the same flag, so a caller should
 * read it again after each of these calls.
 */
#include "Features/Settings/ShortcutRecording.h"

#include "Shared/Translate.h"

namespace varnik {

namespace {

// Applied directly to Qt's modifier value, so these masks must use Qt's own bits. Other bits, such
// as the keypad's, are dropped: Ctrl with a keypad key counts as Ctrl alone.
constexpr quint32 combinationModifiers = QuickEntryShortcut::shiftMask | QuickEntryShortcut::controlMask |
                                         QuickEntryShortcut::altMask | QuickEntryShortcut::superMask;

} // namespace

bool ShortcutRecording::begin(bool enabled) {
    if (!enabled)
        return false;
    m_recording = true;
    return true;
}

bool ShortcutRecording::isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_unknown:
    case 0:
        return true;
    default:
        return false;
    }
}

ShortcutRecording::KeyOutcome ShortcutRecording::keyPressed(int key, Qt::KeyboardModifiers modifiers) {
    if (!m_recording)
        return KeyOutcome::passOn;
    // Holding Ctrl on its way to Ctrl+K must not offer Ctrl alone.
    if (isModifierKey(key))
        return KeyOutcome::consumed;
    const quint32 held = static_cast<quint32>(modifiers.toInt()) & combinationModifiers;
    // Only a bare Escape cancels; Ctrl+Escape goes on to be offered like any other combination.
    if (held == 0 && key == Qt::Key_Escape) {
        m_recording = false;
        return KeyOutcome::consumed;
    }
    if (held == 0 && key == Qt::Key_Tab) {
        m_recording = false;
        return KeyOutcome::passOn;
    }
    const QuickEntryShortcut candidate{.keyCode = static_cast<quint32>(key), .modifiers = held};
    // A refusal leaves the old shortcut in place and recording on, so the next combination can be
    // tried at once.
    if (m_onRecord(candidate)) {
        m_shortcut = candidate;
        m_recording = false;
    }
    return KeyOutcome::consumed;
}

QString
ShortcutRecording::title(const std::function<QString(const QuickEntryShortcut&)>& displayString) const {
    return m_recording ? tr("Press new shortcut…") : displayString(m_shortcut);
}

} // namespace varnik
