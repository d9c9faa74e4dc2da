#include "Services/UserFacingError.h"

#include "Persistence/PersistenceError.h"
#include "RichText/RichTextSerializationError.h"
#include "Services/BoardServiceError.h"
#include "Shared/AttachmentError.h"
#include "Shared/EntryServiceError.h"
#include "Shared/Logging.h"
#include "Shared/Translate.h"

namespace varnik::UserFacingError {

QString message(const Error& error) {
    if (error.isDomain<EntryServiceError>() || error.isDomain<BoardServiceError>())
        return error.errorDescription();
    if (error.isDomain<RichTextSerializationError>())
        return tr("The formatted text could not be encoded.");
    if (error.isDomain<AttachmentError>())
        return error.errorDescription();
    // A store that cannot be written, a full disk, unusable store files or another program holding the
    // store are said plainly: the person can act on them, and none of them is the disk's fault but the
    // full one.
    if (error.is(PersistenceError::readOnly) || error.is(PersistenceError::diskFull) ||
        error.is(PersistenceError::unusableFiles) || error.is(PersistenceError::busy))
        return error.errorDescription();
    qCWarning(logPersistence, "Action failed: %s (%lld)", qUtf8Printable(error.domain()),
              static_cast<long long>(error.code()));
    return tr(
        "The change could not be saved. Keep this window open and try again. If the problem persists, check "
        "available disk space.");
}

} // namespace varnik::UserFacingError
