#include "Features/QuickEntry/QuickEntryKeys.h"

namespace varnik::QuickEntryKeys {

namespace {

// The modifiers that make a different key; the keypad flag does not.
Qt::KeyboardModifiers significant(Qt::KeyboardModifiers modifiers) {
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool isReturn(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

PanelAction panelAction(int key, Qt::KeyboardModifiers modifiers, bool composing) {
    if (composing)
        return PanelAction::none;
    if (key == Qt::Key_Escape)
        return PanelAction::cancel;
    if (significant(modifiers) != Qt::ControlModifier)
        return PanelAction::none;
    if (key == Qt::Key_1)
        return PanelAction::switchToTodo;
    if (key == Qt::Key_2)
        return PanelAction::switchToText;
    if (isReturn(key))
        return PanelAction::save;
    return PanelAction::none;
}

ReturnAction returnAction(int key, Qt::KeyboardModifiers modifiers, bool composing, EntryType type) {
    if (composing || !isReturn(key))
        return ReturnAction::inherited;
    const Qt::KeyboardModifiers held = significant(modifiers);
    if (held == Qt::ShiftModifier)
        return ReturnAction::lineBreak;
    // Any other Return (Alt+Return among them) takes the input's own path, which saves a todo and breaks a
    // text's line within the content limits.
    return type == EntryType::todo ? ReturnAction::save : ReturnAction::lineBreak;
}

} // namespace varnik::QuickEntryKeys
