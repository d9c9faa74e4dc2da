#pragma once

#include "Shared/Error.h"

namespace varnik {

// Why a backup operation (export, reading, validation, restore) was refused.
enum class BackupError {
    unsupportedVersion = 1,
    invalidDocument = 2,
    tooLarge = 3,
    pendingChanges = 4,
    incompleteRelationships = 5,
    cloudRestoreUnsupported = 6,
    storeChanged = 7,
    textTooLong = 8,
};

template <> struct ErrorTraits<BackupError> {
    static QString domain() { return QStringLiteral("BackupError"); }
    static QString description(BackupError e);
};

} // namespace varnik
