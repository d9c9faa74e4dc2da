#pragma once

#include "RichText/AttributedString.h"

namespace varnik {

// Puts a draft on the clipboard as one item with its plain text and, when it can be encoded, its
// formatted form (RTF): the way out for a draft that could not be stored.
namespace TextDraftClipboard {

void copy(const AttributedString& draft);

} // namespace TextDraftClipboard

} // namespace varnik
