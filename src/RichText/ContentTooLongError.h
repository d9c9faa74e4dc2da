#pragma once

#include "Shared/Error.h"

namespace varnik::RichTextContent {

// The entry service's "content too long" error, which the stored format reports for texts and stored
// bytes over the entry limits.
Error contentTooLong();

} // namespace varnik::RichTextContent
