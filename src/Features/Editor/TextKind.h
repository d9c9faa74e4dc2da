#pragma once

#include "RichText/AttributedString.h"
#include "RichText/TextAttributes.h"

#include <optional>

namespace varnik {

// What a text is as a whole, which typing carries on with once the text is emptied (deleted, cut, undone)
// until the person chooses another: a code block in its language, or a heading of its level.
namespace TextKind {

// The typing attributes of the kind the text begins with; none for other text and for no text.
std::optional<TextAttributes> of(const AttributedString& text);

} // namespace TextKind

} // namespace varnik
