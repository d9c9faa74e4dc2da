#pragma once

#include <Qt>

#include <optional>

namespace varnik {

// Qt keys and modifiers as X11 key symbols and modifier masks. Letters map to their lower-case symbol (a
// key's first level); the other printable ASCII keys to the symbol of the same code.
//
//   Shift -> Shift (0x01), Ctrl -> Control (0x04), Alt -> Mod1 (0x08), Super (Qt's Meta) -> Mod4 (0x40)
struct X11KeySymbols {
    static constexpr quint16 shiftMask = 0x01;
    static constexpr quint16 lockMask = 0x02;
    static constexpr quint16 controlMask = 0x04;
    static constexpr quint16 mod1Mask = 0x08;
    static constexpr quint16 mod2Mask = 0x10; // NumLock on almost every keyboard map
    static constexpr quint16 mod4Mask = 0x40;

    static std::optional<quint32> keySymbol(int qtKey);
    static quint16 modifierMask(Qt::KeyboardModifiers modifiers);
};

} // namespace varnik
