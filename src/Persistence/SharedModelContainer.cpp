/*
 * Turns a caller's options into a configuration and opens a container from it. The configuration
 * names a given file, asks for memory, or comes from a provider kept in one process-wide slot,
 * which has to be filled before the shared store is requested. When only an existing store will
 * do, its metadata is checked before a container is created. If a cloud configuration fails, the
 * same file is opened again without the cloud part.
 */
#include "Persistence/SharedModelContainer.h"

#include "Persistence/Database.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/StoreFiles.h"
#include "Shared/Logging.h"

#include <QFileInfo>

namespace varnik::SharedModelContainer {

namespace {

// The slot is built on first use, so a provider can be installed even during static
// initialisation. Until then it holds an empty function, which make() tests before calling.
SharedConfigurationProvider& sharedProvider() {
    static SharedConfigurationProvider provider;
    return provider;
}

ModelConfiguration fileConfiguration(const QString& url) {
    ModelConfiguration configuration;
    configuration.name = QStringLiteral("Primary");
    configuration.url = url;
    return configuration;
}

Status checkExistingStore(const ModelConfiguration& configuration) {
    if (!QFileInfo::exists(configuration.url))
        return SharedStoreError::notPrepared;
    auto metadata = readStoreMetadata(configuration.url);
    if (!metadata) {
        // Where the write-ahead log's side files cannot be made (a full disk, a read-only folder) or are
        // unusable, the store is read untouched, as the container does when it opens such a store for
        // reading.
        auto untouched = Database::open(configuration.url, Database::Mode::untouched);
        if (!untouched)
            return metadata.error();
        auto asItStands = readStoreMetadata(**untouched);
        // The second attempt only looks for a way around the first failure, so the caller still
        // gets the first error.
        if (!asItStands)
            return metadata.error();
        metadata = std::move(asItStands);
    }
    if (!isCompatibleWithCurrentSchema(*metadata))
        return SharedStoreError::cloudMigrationRequired;
    return {};
}

} // namespace

void setSharedConfigurationProvider(SharedConfigurationProvider provider) {
    sharedProvider() = std::move(provider);
}

Result<std::shared_ptr<ModelContainer>> make(const Options& options) {
    const bool existingStoreOnly = options.existingStoreOnly;
    ModelConfiguration configuration;
    // A file URL takes precedence: with both storeURL and isStoredInMemoryOnly set, the file is
    // opened.
    if (options.storeURL) {
        configuration = fileConfiguration(*options.storeURL);
    } else if (options.isStoredInMemoryOnly) {
        configuration.isStoredInMemoryOnly = true;
    } else {
        if (!sharedProvider())
            return SharedStoreError::appGroupUnavailable;
        auto shared = sharedProvider()(existingStoreOnly);
        if (!shared)
            return shared.error();
        configuration = *shared;
    }

    if (options.lockWaitMilliseconds)
        configuration.lockWaitMilliseconds = *options.lockWaitMilliseconds;
    if (existingStoreOnly && !configuration.isStoredInMemoryOnly)
        VARNIK_TRY(checkExistingStore(configuration));
    // Keeps the path and the lock wait but leaves out the cloud identifier, so the fallback opens
    // the same data.
    const auto local = [&configuration] {
        ModelConfiguration file = fileConfiguration(configuration.url);
        file.lockWaitMilliseconds = configuration.lockWaitMilliseconds;
        return file;
    };

    const bool wantsCloud = configuration.cloudKitContainerIdentifier.has_value();
    if (wantsCloud) {
        // A missing setup function counts as a failed one and leads to the local store.
        const Status mirrored = options.cloudMirroringSetup ? options.cloudMirroringSetup(configuration)
                                                            : Status(PersistenceError::engine);
        if (!mirrored) {
            qCWarning(logSharedStore) << "Cloud store setup failed; attempting the same local store";
            return ModelContainer::create(local());
        }
    }
    auto container = ModelContainer::create(configuration);
    // Without a cloud identifier there is nothing to drop for a retry, so the error goes straight
    // to the caller.
    if (!container && wantsCloud) {
        qCWarning(logSharedStore) << "Cloud store setup failed; attempting the same local store";
        return ModelContainer::create(local());
    }
    return container;
}

} // namespace varnik::SharedModelContainer
