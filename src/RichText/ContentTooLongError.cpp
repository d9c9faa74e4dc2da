/*
 * Converts the entry service's enumerator into Error, the type callers return.
 */
#include "RichText/ContentTooLongError.h"

#include "Shared/EntryServiceError.h"

namespace varnik::RichTextContent {

Error contentTooLong() {
    return EntryServiceError::contentTooLong;
}

} // namespace varnik::RichTextContent
