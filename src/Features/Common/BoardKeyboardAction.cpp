/*
 * Keeps one constant table of keys and reads it both ways: fromKey() goes from key and modifiers
 * to an action, boardKeyText() from an action to its shortcut text. Changing a row therefore
 * changes the key's effect and the text shown together.
 */
#include "Features/Common/BoardKeyboardAction.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>
#include <array>

namespace varnik {

namespace {

constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers countedModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

using Action = BoardKeyboardAction;

// Row order decides the text shown for an action with several keys: remove() has three rows and
// shows the plain Backspace one, as it comes first.
const std::array<BoardKeyBinding, 12> table{{
    {Qt::Key_Up, none, Action::navigate(-1)},
    {Qt::Key_Down, none, Action::navigate(1)},
    {Qt::Key_Return, none, Action::edit()},
    {Qt::Key_Enter, none, Action::edit()},
    {Qt::Key_Escape, none, Action::clearSelection()},
    {Qt::Key_Backspace, none, Action::remove()},
    {Qt::Key_Delete, none, Action::remove()},
    {Qt::Key_Backspace, ctrl, Action::remove()},
    {Qt::Key_Return, ctrl, Action::complete()},
    {Qt::Key_Enter, ctrl, Action::complete()},
    {Qt::Key_Up, ctrlShift, Action::move(-1)},
    {Qt::Key_Down, ctrlShift, Action::move(1)},
}};

} // namespace

std::span<const BoardKeyBinding> boardKeyTable() {
    return table;
}

// Equality includes the offset: move(-1) finds the Up row, move(1) the Down row, and move(2) gives
// an empty string.
QString boardKeyText(const BoardKeyboardAction& action) {
    const auto binding = std::find_if(table.begin(), table.end(),
                                      [&action](const BoardKeyBinding& row) { return row.action == action; });
    if (binding == table.end())
        return {};
    return QKeySequence(binding->modifiers | binding->key).toString(QKeySequence::NativeText);
}

std::optional<Action> Action::fromKey(int key, Qt::KeyboardModifiers modifiers) {
    // Keypad Up loses its keypad flag here and matches navigate(-1); Ctrl+Alt+Up keeps Alt and
    // matches no row.
    const Qt::KeyboardModifiers counted = modifiers & countedModifiers;
    for (const BoardKeyBinding& binding : boardKeyTable()) {
        if (binding.key == key && binding.modifiers == counted)
            return binding.action;
    }
    return std::nullopt;
}

std::optional<Action> Action::fromEvent(const QKeyEvent& event) {
    return fromKey(event.key(), event.modifiers());
}

} // namespace varnik
