/*
 * Translates a Qt key combination into the numbers an X11 key grab needs: one key symbol and a
 * mask of modifier bits. Both functions are stateless, and the symbol must still be looked up in
 * the current keyboard map to find key codes.
 */
#include "Platform/HotKeys/X11KeySymbols.h"

#include <array>

namespace varnik {

namespace {

struct NamedSymbol {
    Qt::Key key;
    quint32 symbol;
};

// From X11/keysymdef.h.
constexpr std::array namedSymbols{
    NamedSymbol{Qt::Key_Return, 0xff0d}, NamedSymbol{Qt::Key_Enter, 0xff8d},
    NamedSymbol{Qt::Key_Tab, 0xff09},    NamedSymbol{Qt::Key_Backspace, 0xff08},
    NamedSymbol{Qt::Key_Escape, 0xff1b}, NamedSymbol{Qt::Key_Clear, 0xff0b},
    NamedSymbol{Qt::Key_Delete, 0xffff}, NamedSymbol{Qt::Key_Insert, 0xff63},
    NamedSymbol{Qt::Key_Home, 0xff50},   NamedSymbol{Qt::Key_End, 0xff57},
    NamedSymbol{Qt::Key_PageUp, 0xff55}, NamedSymbol{Qt::Key_PageDown, 0xff56},
    NamedSymbol{Qt::Key_Left, 0xff51},   NamedSymbol{Qt::Key_Up, 0xff52},
    NamedSymbol{Qt::Key_Right, 0xff53},  NamedSymbol{Qt::Key_Down, 0xff54},
};

constexpr quint32 firstFunctionSymbol = 0xffbe; // F1; F2 ... F35 follow
constexpr int functionKeys = 35;

} // namespace

std::optional<quint32> X11KeySymbols::keySymbol(int qtKey) {
    for (const NamedSymbol& named : namedSymbols) {
        if (named.key == qtKey)
            return named.symbol;
    }
    // F5 is four past F1, so it gives 0xffbe + 4 = 0xffc2.
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + functionKeys)
        return firstFunctionSymbol + static_cast<quint32>(qtKey - Qt::Key_F1);
    // Must come before the printable range, which also contains A to Z and would return 0x41 for
    // Key_A instead of 0x61.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<quint32>(qtKey - Qt::Key_A + 'a');
    if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde)
        return static_cast<quint32>(qtKey);
    return std::nullopt;
}

// Ctrl+Alt gives 0x04 | 0x08 = 0x0c; other Qt modifiers, such as the keypad's, are dropped without
// an error.
quint16 X11KeySymbols::modifierMask(Qt::KeyboardModifiers modifiers) {
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= shiftMask;
    if (modifiers & Qt::ControlModifier)
        mask |= controlMask;
    if (modifiers & Qt::AltModifier)
        mask |= mod1Mask;
    if (modifiers & Qt::MetaModifier)
        mask |= mod4Mask;
    return mask;
}

} // namespace varnik
