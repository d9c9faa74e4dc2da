/*
 * Maps SQLite result codes to the application's own error kinds and gives each kind a translated
 * sentence. An engine failure enters through engineError, which logs the details and passes on
 * just the kind; the sentence is looked up from that kind later.
 */
#include "Persistence/PersistenceError.h"

#include "Shared/Logging.h"
#include "Shared/Translate.h"

#include <cerrno>

namespace varnik {

// The switch has no default, so compilers can warn about a new kind without a sentence. The final
// return serves values outside the enumeration.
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
        return tr("Another program is using Varnik's data. Try again once it is done.");
    case PersistenceError::diskFull:
        return tr("The disk is full. Free some space, then try again.");
    case PersistenceError::unusableFiles:
        return tr("The data store's files are not usable, so changes cannot be saved.");
    }
    return tr("The data store could not be read or written.");
}

namespace {
// The system error counts only when the SQLite code has no case of its own: code 10 with ENOSPC
// gives diskFull, but 5 with ENOSPC stays busy. Codes must be primary ones; the extended busy code
// 261 (5 + 256) would match no case.
PersistenceError kindOf(int sqliteCode, int systemErrno) {
    switch (sqliteCode) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return PersistenceError::busy;
    case 8: // SQLITE_READONLY
        return PersistenceError::readOnly;
    case 13: // SQLITE_FULL
        return PersistenceError::diskFull;
    // A damaged store and a file of another format end up as the same kind.
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return PersistenceError::notAStore;
    default:
        break;
    }
    // Input/output and open failures say only "disk I/O error"; the system's reason tells a full disk or a
    // read-only mount from other faults.
    if (systemErrno == ENOSPC || systemErrno == EDQUOT)
        return PersistenceError::diskFull;
    if (systemErrno == EROFS)
        return PersistenceError::readOnly;
    return PersistenceError::engine;
}
} // namespace

Error engineError(int sqliteCode, int systemErrno, const QString& message) {
    qCWarning(logPersistence).noquote() << QStringLiteral("Store engine error %1 (errno %2): %3")
                                               .arg(sqliteCode)
                                               .arg(systemErrno)
                                               .arg(message);
    return kindOf(sqliteCode, systemErrno);
}

} // namespace varnik
