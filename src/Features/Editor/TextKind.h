#pragma once

#include "RichText/AttributedString.h"
#include "RichText/TextAttributes.h"

#include <optional>

namespace varnik {

// What a text is as a whole, which typing carries on with once the text is emptied (deleted, cut, undone)
// until the person chooses another: a code block in its language, a heading of its level, or a list with the
// marker of its first item.
namespace TextKind {

// The typing attributes of the kind the text begins with; none for other text and for no text.
std::optional<TextAttributes> of(const AttributedString& text);
// The list marker the text begins with, as written before the item's words: "• " from "Lists…", or a pasted
// item's marker between tabs ("•\t", "1.\t", "a.\t"); empty when the text begins with no list item.
QString listMarker(const AttributedString& text);

} // namespace TextKind

} // namespace varnik
