#pragma once

#include <QString>
#include <Qt>

#include <optional>
#include <span>

class QKeyEvent;

namespace varnik {

// A keyboard intent of a list of entries. The key table below is the only place keys become intents;
// what an intent does is the business of the list that receives it.
struct BoardKeyboardAction {
    enum class Kind {
        navigate,       // move the selection by `offset`
        move,           // move the selected entry within the list by `offset`
        edit,           // start editing the selected entry
        clearSelection, // drop the selection
        remove,         // delete the selected entry or entries
        complete,       // complete the selected todo or todos
    };

    Kind kind = Kind::navigate;
    int offset = 0; // only for navigate and move

    static constexpr BoardKeyboardAction navigate(int by) { return {Kind::navigate, by}; }
    static constexpr BoardKeyboardAction move(int by) { return {Kind::move, by}; }
    static constexpr BoardKeyboardAction edit() { return {Kind::edit, 0}; }
    static constexpr BoardKeyboardAction clearSelection() { return {Kind::clearSelection, 0}; }
    static constexpr BoardKeyboardAction remove() { return {Kind::remove, 0}; }
    static constexpr BoardKeyboardAction complete() { return {Kind::complete, 0}; }

    friend constexpr bool operator==(const BoardKeyboardAction&, const BoardKeyboardAction&) = default;

    // The action of a key press, or none. Only Ctrl, Alt, Shift and Meta count; the keypad and
    // group-switch flags are ignored, so keypad arrows and Enter match too.
    static std::optional<BoardKeyboardAction> fromKey(int key, Qt::KeyboardModifiers modifiers);
    static std::optional<BoardKeyboardAction> fromEvent(const QKeyEvent& event);
};

// One row of the key table: a key with exactly these modifiers gives the action.
struct BoardKeyBinding {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    BoardKeyboardAction action;
};

// The whole key table, first match wins (no two rows overlap). Ctrl stands for the Command key of other
// desktops and Alt for Option. Moves are Ctrl+Shift+Up/Down: the default configurations of GNOME, KDE
// Plasma, Xfce, openbox and i3 leave those to applications, while Ctrl+Alt+arrows switch workspaces and
// openbox sends windows to other workspaces with Alt+Shift+arrows.
std::span<const BoardKeyBinding> boardKeyTable();
// The first key of the table that gives `action`, as menus show it ("Ctrl+Shift+Up"); empty for none.
QString boardKeyText(const BoardKeyboardAction& action);

} // namespace varnik
