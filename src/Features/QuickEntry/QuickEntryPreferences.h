#pragma once

#include "Features/QuickEntry/QuickEntryBoard.h"
#include "Models/EntryType.h"

#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace varnik {

// What the Quick Entry draft reads from and writes to the application's preferences.
struct QuickEntryPreferences {
    // The type a new draft starts with.
    std::function<EntryType()> defaultType = [] { return EntryType::todo; };
    // The board of the last capture (none removes it).
    std::function<void(const std::optional<QUuid>&)> setLastBoardID = [](const std::optional<QUuid>&) {};
    std::function<std::optional<QUuid>()> lastBoardID = [] { return std::optional<QUuid>(); };
    // The destination among the active boards: the fixed board, else the last used one, else the default.
    std::function<std::optional<QUuid>(const std::vector<QuickEntryBoard>&)> destination =
        [](const std::vector<QuickEntryBoard>&) { return std::optional<QUuid>(); };
};

} // namespace varnik
