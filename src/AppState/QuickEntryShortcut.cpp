/*
 * Describes a shortcut as a Qt key code with a modifier mask and decides whether it can serve as a
 * global hot key. Key events and JSON are turned into this form without judging it; isValid,
 * isReserved and isAppCommand do that afterwards. The key helpers are shared by the validity check
 * and the display text, so a key accepted as usable also has a proper name to show.
 */
#include "AppState/QuickEntryShortcut.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <array>
#include <cmath>

namespace varnik {

namespace {

constexpr quint32 allowedModifiers = QuickEntryShortcut::shiftMask | QuickEntryShortcut::controlMask |
                                     QuickEntryShortcut::altMask | QuickEntryShortcut::superMask;
// Shift is left out: Shift with a letter is ordinary typing, so it cannot carry a global shortcut
// alone.
constexpr quint32 primaryModifiers =
    QuickEntryShortcut::controlMask | QuickEntryShortcut::altMask | QuickEntryShortcut::superMask;

struct NamedKey {
    Qt::Key key;
    const char* name;
};

// Keys without a character of their own, by the name shown for them.
constexpr std::array namedKeys{
    NamedKey{Qt::Key_Return, "Return"},
    NamedKey{Qt::Key_Enter, "Enter"},
    NamedKey{Qt::Key_Tab, "Tab"},
    NamedKey{Qt::Key_Space, "Space"},
    NamedKey{Qt::Key_Backspace, "Backspace"},
    NamedKey{Qt::Key_Escape, "Escape"},
    NamedKey{Qt::Key_Clear, "Clear"},
    NamedKey{Qt::Key_Delete, "Delete"},
    NamedKey{Qt::Key_Insert, "Insert"},
    NamedKey{Qt::Key_Home, "Home"},
    NamedKey{Qt::Key_End, "End"},
    NamedKey{Qt::Key_PageUp, "Page Up"},
    NamedKey{Qt::Key_PageDown, "Page Down"},
    NamedKey{Qt::Key_Left, "Left"},
    NamedKey{Qt::Key_Right, "Right"},
    NamedKey{Qt::Key_Down, "Down"},
    NamedKey{Qt::Key_Up, "Up"},
};

// Bounds the function keys from F1: an offset of 23 gives F24, and an offset of 24 is no longer
// accepted.
constexpr int lastFunctionKey = 24;

const char* fixedName(quint32 key) {
    for (const NamedKey& named : namedKeys) {
        if (static_cast<quint32>(named.key) == key)
            return named.name;
    }
    return nullptr;
}

std::optional<int> functionKeyNumber(quint32 key) {
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + lastFunctionKey)
        return static_cast<int>(key - Qt::Key_F1) + 1;
    return std::nullopt;
}

// Qt names letters by their upper-case code; 0x61 to 0x7A are no Qt::Key.
bool isPrintableKey(quint32 key) {
    // Space is excluded here because it is found by name in namedKeys. The gap between the two
    // ranges is where the lower-case letters lie.
    return (key > Qt::Key_Space && key <= Qt::Key_QuoteLeft) ||
           (key >= Qt::Key_BraceLeft && key <= Qt::Key_AsciiTilde);
}

std::optional<quint32> unsignedMember(const QJsonObject& object, QLatin1StringView name) {
    const QJsonValue value = object.value(name);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Checked before the cast, since converting a double outside the target's range is undefined.
    // 4294967295 passes; -1, 1.5 and 4294967296 do not.
    if (number < 0 || number > 4'294'967'295.0 || std::trunc(number) != number)
        return std::nullopt;
    return static_cast<quint32>(number);
}

} // namespace

QuickEntryShortcut QuickEntryShortcut::fromKeyEvent(int key, Qt::KeyboardModifiers eventModifiers) {
    // Other modifier bits, such as the keypad's, are dropped here; left in, they would make
    // isValid refuse the shortcut.
    return {.keyCode = static_cast<quint32>(key),
            .modifiers = static_cast<quint32>(eventModifiers.toInt()) & allowedModifiers};
}

QKeyCombination QuickEntryShortcut::keyCombination() const {
    return QKeyCombination(Qt::KeyboardModifiers::fromInt(static_cast<int>(modifiers & allowedModifiers)),
                           static_cast<Qt::Key>(keyCode));
}

bool QuickEntryShortcut::isValid() const {
    const bool usableKey = isPrintableKey(keyCode) || fixedName(keyCode) || functionKeyNumber(keyCode);
    // Ctrl+Shift+J passes, Shift+J lacks a primary modifier, and Ctrl+C fails as reserved. Stray
    // modifier bits are refused, not ignored, which matters for values read from JSON.
    return usableKey && (modifiers & primaryModifiers) != 0 && (modifiers & ~allowedModifiers) == 0 &&
           !isReserved();
}

bool QuickEntryShortcut::isReserved() const {
    // The whole mask is compared, so an additional modifier lifts the reservation: Ctrl+Shift+C is
    // reserved, Ctrl+Alt+C is not.
    if (modifiers != controlMask && modifiers != (controlMask | shiftMask))
        return false;
    switch (keyCode) {
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z:
    case Qt::Key_A:
    case Qt::Key_S:
    case Qt::Key_Q:
    case Qt::Key_W:
        return true;
    default:
        return false;
    }
}

bool QuickEntryShortcut::isAppCommand() const {
    // Kept apart from isValid, so one of these shortcuts can be valid and still be refused by
    // registerShortcut with its own status. The masks must match exactly: Ctrl+Shift+T is a
    // command here, Ctrl+T is not.
    if (modifiers == controlMask) {
        return keyCode == Qt::Key_Comma || keyCode == Qt::Key_K || keyCode == Qt::Key_F ||
               keyCode == Qt::Key_N;
    }
    if (modifiers == (controlMask | shiftMask))
        return keyCode == Qt::Key_T || keyCode == Qt::Key_N;
    return false;
}

QString QuickEntryShortcut::displayString() const {
    QString text;
    const auto add = [&](quint32 mask, QLatin1StringView name) {
        if (modifiers & mask)
            text += name + QLatin1Char('+');
    };
    // The order of these calls fixes the order shown, whatever order the keys were pressed in:
    // Ctrl+Alt+Shift+Super+J.
    add(controlMask, QLatin1StringView("Ctrl"));
    add(altMask, QLatin1StringView("Alt"));
    add(shiftMask, QLatin1StringView("Shift"));
    add(superMask, QLatin1StringView("Super"));
    return text + keyDisplayString();
}

QString QuickEntryShortcut::keyDisplayString() const {
    if (const char* name = fixedName(keyCode))
        return QString::fromLatin1(name);
    if (const auto number = functionKeyNumber(keyCode))
        return QLatin1Char('F') + QString::number(*number);
    if (isPrintableKey(keyCode))
        return QString(QChar(static_cast<char16_t>(keyCode))).toUpper();
    // Reached only for keys isValid refuses, so that a refused shortcut can still be named in a
    // message.
    return QStringLiteral("Key ") + QString::number(keyCode);
}

QJsonObject QuickEntryShortcut::toJsonObject() const {
    // Widened to 64 bits because the upper half of the quint32 range does not fit a signed 32-bit
    // integer. unsignedMember accepts the same range on reading.
    return QJsonObject{{QStringLiteral("keyCode"), static_cast<qint64>(keyCode)},
                       {QStringLiteral("modifiers"), static_cast<qint64>(modifiers)}};
}

QByteArray QuickEntryShortcut::toJson() const {
    return QJsonDocument(toJsonObject()).toJson(QJsonDocument::Compact);
}

std::optional<QuickEntryShortcut> QuickEntryShortcut::fromJsonObject(const QJsonObject& object) {
    const auto key = unsignedMember(object, QLatin1StringView("keyCode"));
    const auto mask = unsignedMember(object, QLatin1StringView("modifiers"));
    // Both members are required, and a missing or malformed one gives none instead of a partial
    // shortcut. The result may still be invalid as a shortcut; registerShortcut checks that.
    if (!key || !mask)
        return std::nullopt;
    return QuickEntryShortcut{.keyCode = *key, .modifiers = *mask};
}

std::optional<QuickEntryShortcut> QuickEntryShortcut::fromJson(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // An array parses without error but holds no members to read, so the object check is needed
    // too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJsonObject(document.object());
}

} // namespace varnik
