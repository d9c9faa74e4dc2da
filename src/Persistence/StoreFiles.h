#pragma once

#include "Shared/Result.h"

#include <QString>

namespace varnik {

class Database;

// What a store file says about itself, read without opening it for writing.
struct StoreMetadata {
    qint64 applicationId = 0;
    qint64 userVersion = 0;
};

// Reads the metadata through a read-only connection; never writes to the file. A file that is no store of
// this application fails.
Result<StoreMetadata> readStoreMetadata(const QString& path);
// The same through a connection that is already open.
Result<StoreMetadata> readStoreMetadata(Database& db);

// True exactly when the store was last written with the current schema, so opening it needs no upgrade.
bool isCompatibleWithCurrentSchema(const StoreMetadata& metadata);

// Copies a store (with what its write-ahead log holds) to a new file, reading the source read-only.
Status copyStore(const QString& sourcePath, const QString& destinationPath);

} // namespace varnik
