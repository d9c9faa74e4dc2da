#include "Features/Common/DataUnavailableText.h"

#include "Persistence/PersistenceError.h"
#include "Shared/FileSafety.h"
#include "Shared/Translate.h"

#include <cerrno>

namespace varnik::DataUnavailableText {

namespace {
// Whether a start-up failure points at the disk, or says nothing the person could act on.
bool pointsAtTheDisk(const Error& cause) {
    if (cause.is(PersistenceError::diskFull) || cause.is(PersistenceError::engine))
        return true;
    return cause.domain() == posixErrorDomain() && (cause.code() == ENOSPC || cause.code() == EDQUOT);
}
} // namespace

QString description(const std::optional<Error>& cause) {
    if (!cause || pointsAtTheDisk(*cause))
        return tr("Varnik could not open its data. Your existing notes have not been deleted. Quit and "
                  "reopen Varnik; if the problem continues, make sure this computer has free disk space.");
    return tr("Varnik could not open its data. Your existing notes have not been deleted. %1")
        .arg(cause->errorDescription());
}

} // namespace varnik::DataUnavailableText
