#pragma once

#include "AppState/QuickEntryShortcut.h"

#include <QString>

#include <functional>
#include <vector>

namespace varnik {

// The keys the shortcut chooser offers, each with the name it is listed under.
struct ShortcutChoiceKey {
    quint32 keyCode = 0;
    QString name;
};

namespace ShortcutChoiceKeys {

// Every key a global shortcut can use with Alt (`isUsable`) and that has a name of its own (`nameOf` gives
// none starting with "Key "), sorted by name as people read them: case-insensitive, digits by their numeric
// value ("F2" before "F10"), keys of equal names in ascending key order.
std::vector<ShortcutChoiceKey> keys(const std::function<bool(const QuickEntryShortcut&)>& isUsable,
                                    const std::function<QString(const QuickEntryShortcut&)>& nameOf);

} // namespace ShortcutChoiceKeys

} // namespace varnik
