#pragma once

#include "Models/EntryType.h"

#include <Qt>

namespace varnik {

// The keys of the Quick Entry panel and of its text input, decided from a key press alone.
namespace QuickEntryKeys {

// What the panel does with a key before the focused control sees it.
enum class PanelAction { none, cancel, switchToTodo, switchToText, save };
// What the text input does with Return.
enum class ReturnAction { inherited, save, lineBreak };

// Escape (any modifiers) cancels; exactly Ctrl with 1, 2, Return or Enter switches the type or saves.
// While an input method composes (`composing`), every key is left to the input, so half-composed text is
// neither discarded nor saved.
PanelAction panelAction(int key, Qt::KeyboardModifiers modifiers, bool composing);

// Return or Enter: exactly Shift breaks the line; with no or other modifiers (the panel has taken
// Ctrl+Return) a todo draft saves and a text draft breaks the line, within the limits. Other keys, and any
// key while composing, go to the input's own handling.
ReturnAction returnAction(int key, Qt::KeyboardModifiers modifiers, bool composing, EntryType type);

} // namespace QuickEntryKeys

} // namespace varnik
