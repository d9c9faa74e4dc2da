#pragma once

#include "Shared/Error.h"

namespace varnik {

// Failures of the store engine. The numeric code of an engine failure is the SQLite result code.
enum class PersistenceError {
    engine = 1,       // the store engine reported an error (see the log line for its code)
    notAStore = 2,    // the file is not a store of this application
    newerVersion = 3, // written by a newer version of the application
    readOnly = 4,     // the configuration does not allow saving
    historyTokenExpired = 5,
    invalidRecord = 6, // a record of another context, or one already deleted
    busy = 7,          // another process holds the store
};

template <> struct ErrorTraits<PersistenceError> {
    static QString domain() { return QStringLiteral("Persistence"); }
    static QString description(PersistenceError e);
};

// An engine failure with SQLite's own code and message; the domain is the same as PersistenceError's.
Error engineError(int sqliteCode, const QString& message);

} // namespace varnik
