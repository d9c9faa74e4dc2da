#pragma once

#include "Persistence/ModelContainer.h"
#include "Persistence/SharedStoreError.h"

#include <functional>
#include <memory>
#include <optional>

namespace varnik {

// The one place where any process opens the store: in memory, at a named file, or the shared store.
namespace SharedModelContainer {

// Sets up mirroring of a store to a cloud container. Linux has no cloud database: without one the setup
// counts as failed and the store opens locally.
using CloudMirroringSetup = std::function<Status(const ModelConfiguration&)>;

struct Options {
    // Without `storeURL`: an in-memory store when true, otherwise the shared store.
    bool isStoredInMemoryOnly = false;
    // The store at this file (created when missing).
    std::optional<QString> storeURL = {};
    // Refuses to create or upgrade: a missing file gives SharedStoreError::notPrepared and a store of another
    // schema version SharedStoreError::cloudMigrationRequired, the file left untouched.
    bool existingStoreOnly = false;
    CloudMirroringSetup cloudMirroringSetup = {};
    // How long opening and the open store wait for another process's lock; the store's usual wait if absent.
    std::optional<int> lockWaitMilliseconds = {};
};

// Opens a container: the store at `storeURL`, an in-memory store, or the shared store, whose configuration
// comes from the shared-store provider.
Result<std::shared_ptr<ModelContainer>> make(const Options& options);

// Chooses the shared store's configuration (locating, migrating and preparing it as needed). Installed by the
// shared-store lifecycle; until then the shared store is unavailable.
using SharedConfigurationProvider = std::function<Result<ModelConfiguration>(bool existingStoreOnly)>;
void setSharedConfigurationProvider(SharedConfigurationProvider provider);

} // namespace SharedModelContainer

} // namespace varnik
