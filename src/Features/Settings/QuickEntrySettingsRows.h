#pragma once

#include "AppState/HotKeyManager.h"

#include <QString>

#include <optional>

namespace varnik {

// The warning rows under the Quick Entry shortcut controls, from the hot key's state.
struct QuickEntrySettingsRows {
    std::optional<QString> issueWarning;
    std::optional<QString> previousStillActive;
    // When this desktop lets no application take a global shortcut.
    std::optional<QString> desktopAdvice;

    static QuickEntrySettingsRows of(const std::optional<HotKeyManager::Issue>& issue, bool hasActiveShortcut,
                                     bool desktopSupportsHotKeys);
};

} // namespace varnik
