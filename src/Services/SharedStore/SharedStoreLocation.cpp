/*
 * Decides which store file a process opens and whether it may. choose() goes from the group folder
 * through the migration and its marker to the cloud preparation, and each stage needs the one
 * before it. configuration() adds the logging of failures, and install() hands it to
 * SharedModelContainer as the provider.
 */
#include "Services/SharedStore/SharedStoreLocation.h"

#include "Persistence/SharedModelContainer.h"
#include "Persistence/SharedStoreMigration.h"
#include "Services/SharedStore/CloudStorePreparation.h"
#include "Shared/AppConstants.h"
#include "Shared/FileSafety.h"
#include "Shared/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace varnik::SharedStoreLocation {

namespace {
QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

Status logged(const Status& status) {
    if (!status)
        qCWarning(logSharedStore).noquote() << QStringLiteral("Shared store unavailable: %1 (%2)")
                                                   .arg(status.error().domain())
                                                   .arg(status.error().code());
    return status;
}

// With existingStoreOnly set, this only tests for files and returns an error where one is missing;
// the calls that prepare the store are left to the application.
Result<ModelConfiguration> choose(const std::optional<QString>& appGroupIdentifier, bool existingStoreOnly) {
    const auto container = groupContainerPath(appGroupIdentifier);
    if (!container)
        return SharedStoreError::appGroupUnavailable;
    const QDir storeDirectory(QDir(*container).filePath(QString::fromLatin1(storeDirectoryName)));
    if (!existingStoreOnly)
        VARNIK_TRY(SharedStoreMigration::prepare(legacyStorePath(), storeDirectory.path()));
    // Tested in the application's own call too, so a migration that reports success but leaves no
    // marker or no store file still ends here.
    if (!QFileInfo::exists(storeDirectory.filePath(QString::fromLatin1(SharedStoreMigration::markerName))))
        return SharedStoreError::notPrepared;
    const QString storeFile =
        storeDirectory.filePath(QString::fromLatin1(SharedStoreMigration::storeFileName));
    if (!QFileInfo::exists(storeFile))
        return SharedStoreError::notPrepared;

    ModelConfiguration configuration;
    configuration.url = storeFile;
    if (existingStoreOnly) {
        if (!QFileInfo::exists(
                storeDirectory.filePath(QString::fromLatin1(CloudStorePreparation::markerName))))
            return SharedStoreError::cloudMigrationRequired;
        // This configuration leaves without a cloudKitContainerIdentifier; only the application's
        // path below sets one.
        return configuration;
    }
    // Comes before the identifier is set and opens the store by its URL alone, so a failure here
    // hands out no configuration.
    VARNIK_TRY(CloudStorePreparation::prepare(storeFile));
    configuration.cloudKitContainerIdentifier = AppConstants::Persistence::cloudKitIdentifier();
    return configuration;
}
} // namespace

std::optional<QString> groupContainerPath(const std::optional<QString>& appGroupIdentifier) {
    // The identifier becomes one folder name under the data home. A slash, "." or ".." would lead
    // to some other folder, and "$(" shows a build setting that was never filled in, as in
    // "$(GROUP_ID)".
    if (!appGroupIdentifier || appGroupIdentifier->isEmpty() ||
        appGroupIdentifier->contains(QLatin1String("$(")) || appGroupIdentifier->contains(QLatin1Char('/')) ||
        *appGroupIdentifier == QLatin1String(".") || *appGroupIdentifier == QLatin1String(".."))
        return std::nullopt;
    const QString home = dataHome();
    if (home.isEmpty())
        return std::nullopt;
    return QDir(home).filePath(*appGroupIdentifier);
}

QString legacyStorePath() {
    return QDir(dataHome()).filePath(QStringLiteral("varnik/Primary.store"));
}

Result<ModelConfiguration> configuration(const std::optional<QString>& appGroupIdentifier,
                                         bool existingStoreOnly) {
    auto result = choose(appGroupIdentifier, existingStoreOnly);
    if (!result)
        (void)logged(result.error());
    return result;
}

void install() {
    // The identifier is read each time the provider is called, not when it is installed.
    SharedModelContainer::setSharedConfigurationProvider([](bool existingStoreOnly) {
        return configuration(AppConstants::Persistence::appGroupIdentifier(), existingStoreOnly);
    });
}

} // namespace varnik::SharedStoreLocation
