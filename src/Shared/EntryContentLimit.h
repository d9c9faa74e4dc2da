#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <limits>

namespace varnik {

// A range of UTF-16 code units as the text editors exchange it; `notFound` as location means no range.
struct TextRange {
    static constexpr qint64 notFound = std::numeric_limits<qint64>::max();
    qint64 location = notFound;
    qint64 length = 0;
    bool operator==(const TextRange&) const = default;
};

// The limits on an entry's text and the two checks built on them. "Characters" are extended grapheme
// clusters; sizes count UTF-8 bytes; ranges and the preview length count UTF-16 code units.
namespace EntryContentLimit {

inline constexpr qsizetype maximumEncodedSize = 1'048'576;
inline constexpr qsizetype maximumLength = 10'000;
inline constexpr qsizetype previewLength = 500;
inline constexpr char16_t previewSuffix = u'\u2026';

// Bytes of the text's UTF-8 encoding (an unpaired surrogate counts as U+FFFD, three bytes), computed
// without building the encoding. Stops counting once the count passes `stopAbove`.
qsizetype utf8Size(QStringView text, qsizetype stopAbove = std::numeric_limits<qsizetype>::max());

// Number of grapheme clusters in the text, but at most `stopAfter`: only as much of the text is segmented
// as is needed to find that many clusters, so the cost does not grow with texts far over the limit.
qsizetype characterCount(QStringView text, qsizetype stopAfter);

// True when the text has at most 1,048,576 UTF-8 bytes and at most 10,000 characters.
bool isWithinLimits(QStringView text);

// The text itself when within the limits, else its first 500 UTF-16 code units (an unpaired surrogate
// replaced by U+FFFD) followed by "…".
QString preview(const QString& text);

// Whether replacing `range` of `text` with `replacement` keeps the replacement and the result within the
// limits. Changes nothing.
bool allowsReplacing(const QString& text, TextRange range, const QString& replacement);

} // namespace EntryContentLimit

} // namespace varnik
