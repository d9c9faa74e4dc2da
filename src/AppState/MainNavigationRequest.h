#pragma once

#include "AppState/SidebarSelection.h"
#include "Models/EntryType.h"

#include <QUuid>

#include <optional>

namespace varnik {

// What the main window is asked to show next.
struct MainNavigationRequest {
    SidebarSelection destination;
    std::optional<QUuid> entryID;
    std::optional<EntryType> newEntryType;

    bool operator==(const MainNavigationRequest&) const = default;
};

} // namespace varnik
