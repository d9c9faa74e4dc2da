#pragma once

#include "RichText/AttributedString.h"

#include <QString>

#include <optional>

namespace varnik {

// HTML from another application read as an entry takes it in, wherever it is pasted or dropped: nothing it
// names is loaded, its lists keep their markers as text (PastedLists), and its images leave nothing behind,
// not even the character that stood for them. Its nesting and its counts of items, cells and lines are
// bounded first (HtmlNesting), so reading it takes a moment whatever it holds.
namespace PastedHtml {

AttributedString read(const QString& html);
// read(), or none without building the document when the HTML holds more items, cells or lines than any
// entry can hold: the paste is over the entry's limits whatever its text.
std::optional<AttributedString> readForEntry(const QString& html);

} // namespace PastedHtml

} // namespace varnik
