#pragma once

#include "Features/Sidebar/SidebarSelection.h"
#include "Models/EntryType.h"

#include <QUuid>

#include <optional>

namespace varnik {

// What the main window is asked to show next. Every request gets a new identifier, so two requests for the
// same place are never equal and both reach the views that apply them.
struct MainNavigationRequest {
    QUuid id = QUuid::createUuid();
    SidebarSelection destination;
    std::optional<QUuid> entryID;
    std::optional<EntryType> newEntryType;

    bool operator==(const MainNavigationRequest&) const = default;
};

} // namespace varnik
