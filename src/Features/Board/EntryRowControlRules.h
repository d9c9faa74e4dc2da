#pragma once

namespace varnik {

// Which controls a board row shows beside its entry's text. A row wide enough for every control and a
// long word keeps the hover controls' places while they are hidden, so the text never shifts. A narrower
// row keeps its words whole instead: the controls that would leave the text less than a long word give
// way, the "+" first, and a hidden control takes no room. Where even the entry's own leading control (a
// todo's circle) leaves the text too little room, it moves above the text. The check box never gives way:
// where it leaves the text too little room, it moves to a line above the text, a todo's circle beside it,
// and the handle and "+", which stand before the text, give way with it.
struct EntryRowControlRules {
    // The room each control takes with the spacing beside it; 0 for a control the row does not have.
    struct Widths {
        int leading = 0; // the entry's own control before its text, with its spacing
        int check = 0;
        int schedule = 0;
        int attachment = 0;
        int handle = 0;
        int insert = 0;
    };
    struct State {
        bool isActive = false; // hovered or selected
        bool canReorder = true;
    };
    struct Shown {
        bool check = false;
        bool schedule = false;
        bool attachment = false;
        bool handle = false;
        bool insert = false;
        bool keepsHiddenSpace = false;
        bool leadingAbove = false;
        bool checkAbove = false; // the check box on a line above the text, before a todo's circle
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    // `textRoom`: the width the text would have beside the leading control alone; `word`: the width of the
    // long word the text keeps whole.
    static Shown shown(int textRoom, int word, const Widths& widths, const State& state);
};

} // namespace varnik
