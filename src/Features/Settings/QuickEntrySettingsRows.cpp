/*
 * Picks the sentences under the shortcut controls from the hot key's current issue, from whether a
 * shortcut is active and from what the desktop supports.
 */
#include "Features/Settings/QuickEntrySettingsRows.h"

#include "Shared/Translate.h"

namespace varnik {

QuickEntrySettingsRows QuickEntrySettingsRows::of(const std::optional<HotKeyManager::Issue>& issue,
                                                  bool hasActiveShortcut, bool desktopSupportsHotKeys) {
    QuickEntrySettingsRows rows;
    if (issue) {
        rows.issueWarning = *issue == HotKeyManager::Issue::invalid
                                ? tr("Include Control, Alt or Super with a key.")
                                : tr("This shortcut is unavailable. Choose another shortcut.");
        // Mentioned only beside an issue; an active shortcut without one needs no explanation.
        if (hasActiveShortcut)
            rows.previousStillActive = tr("The previous shortcut is still active.");
    }
    // This does not depend on the issue, so the advice can appear alone or below a refusal.
    if (!desktopSupportsHotKeys)
        rows.desktopAdvice = tr("This desktop lets applications take no global shortcut. Bind the command "
                                "\"varnik --quick-entry\" in this desktop's keyboard settings instead.");
    return rows;
}

} // namespace varnik
