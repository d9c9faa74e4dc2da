#pragma once

#include <optional>

class QWidget;

namespace varnik {

// Cut, Copy, Paste and Select All of the Edit menu act on the widget that has the keyboard focus: a line
// edit's or a text editor's own commands (so an editor's own clipboard forms apply), and Select All of a
// board's entries while its entry list, not a text field, has the focus. Anything else takes none of them.
// Undo and Redo belong to an editable text's own history while it has the focus.
class EditCommands {
public:
    enum class Command { cut, copy, paste, selectAll };
    struct States {
        bool cut = false;
        bool copy = false;
        bool paste = false;
        bool selectAll = false;
        bool allows(Command command) const;
        friend bool operator==(const States&, const States&) = default;
    };

    static States states(QWidget* focus);
    // Does nothing when the command is not available for `focus`.
    static void perform(Command command, QWidget* focus);

    // An editable text keeps its own undo: Ctrl+Z and Ctrl+Shift+Z undo and redo its typing, not the
    // window's changes. What it can undo and redo now; none for anything else.
    struct TextUndo {
        bool canUndo = false;
        bool canRedo = false;
        friend bool operator==(const TextUndo&, const TextUndo&) = default;
    };
    static std::optional<TextUndo> textUndo(QWidget* focus);
};

} // namespace varnik
