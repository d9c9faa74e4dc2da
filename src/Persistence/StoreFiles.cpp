/*
 * Identifies store files by the two numbers in their SQLite header and copies them through
 * SQLite's backup interface. Copying relies on the metadata check to refuse foreign files before a
 * destination is created.
 */
#include "Persistence/StoreFiles.h"

#include "Persistence/Database.h"
#include "Persistence/PersistenceError.h"
#include "Persistence/SchemaHistory.h"

#include <QFile>

#include <sqlite3.h>

namespace varnik {

Result<StoreMetadata> readStoreMetadata(const QString& path) {
    auto db = Database::open(path, Database::Mode::readOnly);
    if (!db)
        return db.error();
    return readStoreMetadata(**db);
}

Result<StoreMetadata> readStoreMetadata(Database& db) {
    auto applicationId = db.queryInt("PRAGMA application_id");
    if (!applicationId)
        return applicationId.error();
    auto version = db.queryInt("PRAGMA user_version");
    if (!version)
        return version.error();
    // SQLite gives a new database user_version 0, so a file with the right application id but
    // version 0 is still refused.
    if (*applicationId != storeApplicationId || *version < 1)
        return PersistenceError::notAStore;
    return StoreMetadata{*applicationId, *version};
}

// The version must be equal: with a current version of 17, both 16 and 18 give false.
bool isCompatibleWithCurrentSchema(const StoreMetadata& metadata) {
    return metadata.applicationId == storeApplicationId &&
           metadata.userVersion == VarnikMigrationPlan::plan().currentVersion();
}

Status copyStore(const QString& sourcePath, const QString& destinationPath) {
    auto source = Database::open(sourcePath, Database::Mode::readOnly);
    if (!source)
        return source.error();
    // Validate before copying so that a foreign file is never copied as if it were a store.
    if (auto metadata = readStoreMetadata(sourcePath); !metadata)
        return metadata.error();
    auto destination = Database::open(destinationPath, Database::Mode::readWriteCreate);
    if (!destination)
        return destination.error();
    // Limits the copy to its owner before any page is written to it.
    QFile::setPermissions(destinationPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sqlite3_backup* backup =
        sqlite3_backup_init((*destination)->handle(), "main", (*source)->handle(), "main");
    if (!backup)
        return (*destination)->lastError();
    // A page count of -1 copies all remaining pages in one call. Success is SQLITE_DONE; SQLITE_OK
    // would mean that pages are left.
    const int stepCode = sqlite3_backup_step(backup, -1);
    // Finishing releases the backup object, so it happens before either code is examined.
    const int finishCode = sqlite3_backup_finish(backup);
    if (stepCode != SQLITE_DONE)
        return engineError(stepCode, sqlite3_system_errno((*destination)->handle()),
                           QString::fromUtf8(sqlite3_errstr(stepCode)));
    if (finishCode != SQLITE_OK)
        return engineError(finishCode, sqlite3_system_errno((*destination)->handle()),
                           QString::fromUtf8(sqlite3_errstr(finishCode)));
    return {};
}

} // namespace varnik
