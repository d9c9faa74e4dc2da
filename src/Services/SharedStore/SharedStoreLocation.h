#pragma once

#include "Persistence/ModelContainer.h"
#include "Shared/Result.h"

#include <QString>

#include <optional>

namespace varnik::SharedStoreLocation {

// The shared folder of the application and the widget: $XDG_DATA_HOME/<AppGroupIdentifier>. Absent when the
// identifier is absent, empty or an unexpanded build setting.
std::optional<QString> groupContainerPath(const std::optional<QString>& appGroupIdentifier);

// The folder inside the group container that holds the store and its markers.
inline constexpr char storeDirectoryName[] = "Store";

// Where earlier versions kept the store: the application's own data folder.
QString legacyStorePath();

// Chooses the shared store's configuration. The application's call (existingStoreOnly false) first moves a
// legacy store into place and prepares the store once; every other process only checks that the application
// has done so. Failures are logged once and passed on; nothing is deleted or repaired.
Result<ModelConfiguration> configuration(const std::optional<QString>& appGroupIdentifier,
                                         bool existingStoreOnly);

// Makes SharedModelContainer::make open the shared store of this build's deployment keys.
void install();

} // namespace varnik::SharedStoreLocation
