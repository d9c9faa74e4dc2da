/*
 * Maps a key press to a board command, or to none, without touching any state.
 */
#include "Features/Board/BoardKeyEquivalent.h"

namespace varnik {

std::optional<BoardKeyEquivalent> boardKeyEquivalent(int key, Qt::KeyboardModifiers modifiers) {
    // Other modifier bits, such as the keypad's, are dropped first; the exact comparisons below
    // would otherwise fail on them.
    const Qt::KeyboardModifiers counted =
        modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (counted == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (key == Qt::Key_N)
            return BoardKeyEquivalent::newText;
        if (key == Qt::Key_T)
            return BoardKeyEquivalent::newTodo;
    }
    if (counted == Qt::ControlModifier && key == Qt::Key_A)
        return BoardKeyEquivalent::selectAll;
    return std::nullopt;
}

} // namespace varnik
