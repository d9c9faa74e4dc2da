#pragma once

#include "Shared/Result.h"

#include <QString>

namespace varnik::StoreFolders {

// Renames a folder in one step and syncs the parent directory, so after a crash the folder is either
// under its old name or under its new one.
Status moveFolder(const QString& from, const QString& to);

// Removes a folder with its contents; failures are ignored (callers clean up on their way out).
void removeFolder(const QString& path);

// A fresh staging folder name: `prefix` followed by a new upper-case UUID.
QString stagingName(const QString& prefix);

// Removes folders in `parent` whose names are exactly `prefix` + a UUID: staging folders left behind by a
// process that ended in the middle of a one-time step. Nothing else is touched.
void removeStaleStagingFolders(const QString& parent, const QString& prefix);

} // namespace varnik::StoreFolders
