#pragma once

#include "Shared/Result.h"

#include <QString>

#include <functional>

namespace varnik::SharedStoreMigration {

// Moves the legacy store into the shared store directory once: copies it into a staging folder (the legacy
// store is only read), opens the copy (upgrading it), proves it readable and writable, writes the marker
// and moves the staging folder into place in one step. Without a legacy store a new, empty store is
// published. Returns at once when the store directory is complete; fails with
// SharedStoreError::incompleteStore when it exists without its marker or store file.
// `beforeStep`, when given, is consulted before each step and an error from it fails that step: the seam
// through which tests interrupt a migration at each step.
enum class Step { copy, validate, marker, move };
Status prepare(const QString& legacyURL, const QString& directory,
               const std::function<Status(Step)>& beforeStep = {});

inline constexpr char markerName[] = "migration-v1-complete";
inline constexpr char storeFileName[] = "Primary.store";
inline constexpr char stagingPrefix[] = ".migration-";

} // namespace varnik::SharedStoreMigration
