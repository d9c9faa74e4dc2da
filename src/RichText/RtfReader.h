#pragma once

#include "RichText/AttributedString.h"
#include "Shared/Error.h"
#include "Shared/Result.h"

#include <QByteArray>

namespace varnik {

enum class RtfReaderError {
    notRtf = 1,     // the bytes do not start an RTF document
    truncated,      // the document ends before its groups are closed
    nestingTooDeep, // more nested groups than any real document holds
};

template <> struct ErrorTraits<RtfReaderError> {
    static QString domain() { return QStringLiteral("RtfReaderError"); }
    static QString description(RtfReaderError error);
};

namespace RtfReader {

// Groups nested deeper than this are refused, so hostile input cannot exhaust memory or time.
inline constexpr int maximumGroupDepth = 256;

// Reads RTF: our own dialect exactly (every UTF-16 code unit the writer wrote comes back), and RTF of
// other writers as well as it can: unknown destinations are skipped, \uN with \ucN, \'hh (Windows-1252),
// fonts, traits, colours, hyperlink fields, and standard \trowd tables turned into table cells.
Result<AttributedString> read(const QByteArray& bytes);

} // namespace RtfReader

} // namespace varnik
