#pragma once

#include <Qt>

#include <optional>

namespace varnik {

// The board's key equivalents: offered by the window whether or not the list has focus (the new-entry
// keys) or only while it has (select all). Where the window's menus carry the same keys as actions, the
// menus own them and the board acts through those actions, so no key is bound twice.
enum class BoardKeyEquivalent {
    newText,   // Ctrl+Shift+N
    newTodo,   // Ctrl+Shift+T
    selectAll, // Ctrl+A
};

// Only Ctrl, Alt, Shift and Meta count, and they must match exactly.
std::optional<BoardKeyEquivalent> boardKeyEquivalent(int key, Qt::KeyboardModifiers modifiers);

} // namespace varnik
