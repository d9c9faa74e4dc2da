/*
 * Hands rich-text code the entry service's contentTooLong value as an Error.
 */
#include "Services/RichText/ContentTooLongError.h"

#include "Services/EntryServiceError.h"

namespace varnik::RichTextContent {

Error contentTooLong() {
    return EntryServiceError::contentTooLong;
}

} // namespace varnik::RichTextContent
