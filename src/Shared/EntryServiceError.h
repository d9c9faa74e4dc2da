#pragma once

#include "Shared/Error.h"

namespace varnik {

// Why an entry operation (or a board change that shares its checks) was refused.
enum class EntryServiceError {
    emptyContent = 1,
    contentTooLong = 2,
    invalidReorder = 3,
    readOnlyStore = 4,
    invalidSchedule = 5,
    pastReminder = 6,
    entryUnavailable = 7,
    headingAttachments = 8,
};

template <> struct ErrorTraits<EntryServiceError> {
    static QString domain() { return QStringLiteral("EntryServiceError"); }
    static QString description(EntryServiceError e);
};

} // namespace varnik
