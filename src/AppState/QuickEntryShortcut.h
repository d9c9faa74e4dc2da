#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <Qt>

#include <optional>

namespace varnik {

// The global Quick Entry shortcut as a value.
//
// Key codes are Linux-native: `keyCode` is a Qt::Key (the key as the current layout names it: Qt::Key_A for
// the A key, Qt::Key_Space, Qt::Key_F5 ...) and `modifiers` is a Qt::KeyboardModifiers mask:
//
//   | mask        | Qt modifier          | key on the keyboard | X11 modifier |
//   |-------------|----------------------|---------------------|--------------|
//   | 0x02000000  | Qt::ShiftModifier    | Shift               | Shift        |
//   | 0x04000000  | Qt::ControlModifier  | Ctrl                | Control      |
//   | 0x08000000  | Qt::AltModifier      | Alt                 | Mod1         |
//   | 0x10000000  | Qt::MetaModifier     | Super (logo key)    | Mod4         |
//
// Both fit in 32 bits and are what a QKeyEvent carries, so the settings recorder reads them straight from
// its key events and the hot-key layer maps them to the desktop's own key symbols.
//
// Stored form: the compact JSON object {"keyCode":32,"modifiers":201326592} (the default, Ctrl+Alt+Space);
// readers accept the members in either order and ignore others.
struct QuickEntryShortcut {
    static constexpr quint32 shiftMask = Qt::ShiftModifier;
    static constexpr quint32 controlMask = Qt::ControlModifier;
    static constexpr quint32 altMask = Qt::AltModifier;
    static constexpr quint32 superMask = Qt::MetaModifier;

    quint32 keyCode = Qt::Key_Space;
    quint32 modifiers = controlMask | altMask;

    bool operator==(const QuickEntryShortcut&) const = default;

    // Ctrl+Alt+Space: Alt+Space alone opens the window menu on GNOME, KDE and Xfce.
    static QuickEntryShortcut defaultShortcut() { return {}; }

    // From a key event's key and modifiers: Shift, Ctrl, Alt and Super are kept, every other flag (keypad,
    // group switch) is dropped. The result may be invalid; callers test isValid().
    static QuickEntryShortcut fromKeyEvent(int key, Qt::KeyboardModifiers eventModifiers);

    QKeyCombination keyCombination() const;

    // A key the hot key can use (printable ASCII, Space, or a named key: Return, Tab, Backspace, Escape,
    // Delete, Insert, Home, End, Page Up/Down, the arrows, keypad Enter, Clear, F1 to F24; never a modifier
    // key), at least one of Ctrl, Alt or Super, no modifier besides Shift, Ctrl, Alt and Super, and not
    // reserved.
    bool isValid() const;

    // One of the common editing and system shortcuts (Ctrl or Ctrl+Shift with C, V, X, Z, A, S, Q or W): a
    // global grab of those would take them from every other application.
    bool isReserved() const;

    // Exactly Ctrl with Comma, K, F or N, or exactly Ctrl+Shift with T or N: keys of this application's own
    // commands, which a global hot key would swallow.
    bool isAppCommand() const;

    // "Ctrl+Alt+Space": the modifiers in the order Ctrl, Alt, Shift, Super, then the key's name.
    QString displayString() const;
    // The key's name: a fixed name ("Space", "Return", "Left" ...), "F1" to "F24", the key's character
    // upper-cased, else "Key " and the code in decimal.
    QString keyDisplayString() const;

    QJsonObject toJsonObject() const;
    QByteArray toJson() const;
    // Needs both members as whole numbers from 0 to 4,294,967,295; validity is not checked here.
    static std::optional<QuickEntryShortcut> fromJsonObject(const QJsonObject& object);
    static std::optional<QuickEntryShortcut> fromJson(const QByteArray& bytes);
};

} // namespace varnik
