#pragma once

#include "Shared/Result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace varnik {

class Database;

// The store's application identifier (PRAGMA application_id): "VRNK".
inline constexpr qint64 storeApplicationId = 0x56524E4B;

// One shape of the stored data. `userVersion` is what the store file records (PRAGMA user_version).
struct VersionedSchema {
    const char* name;
    QString versionIdentifier;
    int userVersion;
    QStringList boardAttributes;
    QStringList entryAttributes;
    const char* createSql; // real DDL of this version, to create a store at exactly this shape
};

// How a store moves from one version to the next: an automatic conversion, then for custom stages a step
// that fills new attributes from old data. Both run inside the upgrade's one transaction.
struct MigrationStage {
    enum class Kind { lightweight, custom };
    int fromVersion;
    int toVersion;
    Kind kind;
    const char* conversionSql;
    std::function<Status(Database&)> stepAfter; // empty for lightweight stages
};

struct MigrationPlan {
    std::vector<VersionedSchema> schemas;
    std::vector<MigrationStage> stages;
    int currentVersion() const { return schemas.back().userVersion; }
};

namespace VarnikSchemaV10 {
const VersionedSchema& schema();
}
namespace VarnikSchemaBridge {
const VersionedSchema& schema();
}
namespace VarnikSchemaV11 {
const VersionedSchema& schema();
}
namespace VarnikSchemaV12 {
const VersionedSchema& schema();
}
namespace VarnikSchemaV13 {
const VersionedSchema& schema();
}
namespace VarnikSchemaV14 {
const VersionedSchema& schema();
}
namespace VarnikSchemaV15 {
const VersionedSchema& schema();
}
namespace VarnikSchemaV16 {
const VersionedSchema& schema();
}
namespace VarnikSchemaV17 {
const VersionedSchema& schema();
}

namespace VarnikMigrationPlan {
// The nine schemas in order and the eight stages between them. Built once per process.
const MigrationPlan& plan();
} // namespace VarnikMigrationPlan

// Creates the tables of the given version in an empty store and stamps it (tests build old stores with it).
Status createStoreTables(Database& db, const VersionedSchema& schema);

// Brings the store to the plan's current version inside one exclusive transaction. A new, empty file gets
// the current tables. Fails with PersistenceError::notAStore for foreign files and ::newerVersion for stores
// written by a newer release; on any failure nothing is changed.
Status migrateStore(Database& db, const MigrationPlan& plan);

} // namespace varnik
