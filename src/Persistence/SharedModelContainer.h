#pragma once

#include "Persistence/ModelContainer.h"
#include "Persistence/SharedStoreError.h"

#include <functional>
#include <memory>
#include <optional>

namespace varnik {

// The one place where any process opens the store: in memory, at a named file, or the shared store.
namespace SharedModelContainer {

// Opens a container. With `storeURL` the store at that file (created when missing); without it and in memory
// an in-memory store; otherwise the shared store, whose configuration comes from the shared-store provider.
// `existingStoreOnly` refuses to create or upgrade: a missing file gives SharedStoreError::notPrepared and a
// store of another schema version SharedStoreError::cloudMigrationRequired, the file left untouched.
Result<std::shared_ptr<ModelContainer>> make(bool isStoredInMemoryOnly,
                                             const std::optional<QString>& storeURL, bool existingStoreOnly);

// Chooses the shared store's configuration (locating, migrating and preparing it as needed). Installed by the
// shared-store lifecycle; until then the shared store is unavailable.
using SharedConfigurationProvider = std::function<Result<ModelConfiguration>(bool existingStoreOnly)>;
void setSharedConfigurationProvider(SharedConfigurationProvider provider);

// Sets up mirroring of a store to a cloud container. Linux has no cloud database, so the default always fails
// and the store opens locally; tests replace it.
using CloudMirroringSetup = std::function<Status(const ModelConfiguration&)>;
void setCloudMirroringSetupForTesting(CloudMirroringSetup setup);

} // namespace SharedModelContainer

} // namespace varnik
