#pragma once

#include "RichText/AttributedString.h"

#include <QByteArray>

namespace varnik::RtfWriter {

// Writes the whole text as RTF of our own dialect: deterministic, plain ASCII, with every UTF-16 code
// unit of the string recoverable by RtfReader (carriage returns, separators, NUL and lone surrogates
// included). Fonts, traits, underline, strikethrough, colours, links, paragraph spacing and text blocks
// (tables and their cells, with identity) are kept; code attributes and attachments are not.
QByteArray write(const AttributedString& text);

} // namespace varnik::RtfWriter
