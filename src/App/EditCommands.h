#pragma once

class QWidget;

namespace varnik {

// Cut, Copy, Paste and Select All of the Edit menu act on the widget that has the keyboard focus: a line
// edit's or a text editor's own commands (so an editor's own clipboard forms apply), and Select All of a
// board's entries while its entry list, not a text field, has the focus. Anything else takes none of them.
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
};

} // namespace varnik
