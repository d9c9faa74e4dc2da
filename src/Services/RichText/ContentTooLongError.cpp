#include "Services/RichText/ContentTooLongError.h"

#if __has_include("Services/EntryServiceError.h")
#include "Services/EntryServiceError.h"
#define VARNIK_HAS_ENTRY_SERVICE_ERROR 1
#endif

#include "Shared/Translate.h"
#include "Shared/UserFacingError.h"

namespace varnik::RichTextContent {

Error contentTooLong() {
#ifdef VARNIK_HAS_ENTRY_SERVICE_ERROR
    return EntryServiceError::contentTooLong;
#else
    // Same domain, code and sentence as EntryServiceError::contentTooLong (second case, counted from 1),
    // until that enumeration is part of the build.
    return Error(UserFacingError::entryServiceDomain(), 2,
                 tr("Entries can contain up to 10,000 characters. Formatted text must also fit within 1 MB. "
                    "Shorten the text or split it into smaller entries. Nothing was inserted or saved."));
#endif
}

} // namespace varnik::RichTextContent
