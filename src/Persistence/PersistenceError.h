#pragma once

#include "Shared/Error.h"

namespace varnik {

// Failures of the store engine. The engine's own code and text go to the log, never into the sentence.
enum class PersistenceError {
    engine = 1,       // the store engine reported an error (see the log line for its code)
    notAStore = 2,    // the file is not a store of this application
    newerVersion = 3, // written by a newer version of the application
    readOnly = 4,     // the store, its folder or its disk cannot be written
    historyTokenExpired = 5,
    invalidRecord = 6, // a record of another context, or one already deleted
    busy = 7,          // another process holds the store
    diskFull = 8,      // no space left for the store or its write-ahead log
    unusableFiles = 9, // the write-ahead log or its index is no regular file (a pipe, a folder, a link)
};

template <> struct ErrorTraits<PersistenceError> {
    static QString domain() { return QStringLiteral("Persistence"); }
    static QString description(PersistenceError e);
};

// An engine failure as the typed error people see. `sqliteCode` is SQLite's primary result code and
// `systemErrno` the operating system's error behind it (0 when none); both are logged with the engine's
// `message`, which stays out of the error's sentence.
Error engineError(int sqliteCode, int systemErrno, const QString& message);

} // namespace varnik
