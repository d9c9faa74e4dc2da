#include "Persistence/PersistenceError.h"

#include "Shared/Translate.h"

namespace varnik {

QString ErrorTraits<PersistenceError>::description(PersistenceError e) {
    switch (e) {
    case PersistenceError::engine:
        return tr("The data store could not be read or written.");
    case PersistenceError::notAStore:
        return tr("The file is not a Varnik data store.");
    case PersistenceError::newerVersion:
        return tr("The data store was written by a newer version of Varnik.");
    case PersistenceError::readOnly:
        return tr("The local store is read-only.");
    case PersistenceError::historyTokenExpired:
        return tr("The store's change history no longer reaches back far enough.");
    case PersistenceError::invalidRecord:
        return tr("The record is no longer available.");
    case PersistenceError::busy:
        return tr("The data store is in use by another process. Try again.");
    }
    return tr("The data store could not be read or written.");
}

Error engineError(int sqliteCode, const QString& message) {
    // Busy and locked stores get their own sentence; the engine's text stays in the log, not in front of
    // people.
    if (sqliteCode == 5 /* SQLITE_BUSY */ || sqliteCode == 6 /* SQLITE_LOCKED */)
        return Error(ErrorTraits<PersistenceError>::domain(), static_cast<qint64>(PersistenceError::busy),
                     ErrorTraits<PersistenceError>::description(PersistenceError::busy) + QLatin1Char(' ') +
                         message);
    if (sqliteCode == 26 /* SQLITE_NOTADB */ || sqliteCode == 11 /* SQLITE_CORRUPT */)
        return Error(ErrorTraits<PersistenceError>::domain(),
                     static_cast<qint64>(PersistenceError::notAStore),
                     ErrorTraits<PersistenceError>::description(PersistenceError::notAStore));
    return Error(ErrorTraits<PersistenceError>::domain(), static_cast<qint64>(PersistenceError::engine),
                 ErrorTraits<PersistenceError>::description(PersistenceError::engine) + QLatin1Char(' ') +
                     message);
}

} // namespace varnik
