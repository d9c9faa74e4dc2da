#include "Shared/EntryContentLimit.h"

#include <QTextBoundaryFinder>

namespace varnik::EntryContentLimit {

qsizetype utf8Size(QStringView text, qsizetype stopAbove) {
    qsizetype size = 0;
    const qsizetype n = text.size();
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = units[i];
        if (c < 0x80) {
            size += 1;
        } else if (c < 0x800) {
            size += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            size += 4;
            ++i;
        } else {
            size += 3; // a BMP character, or an unpaired surrogate written as U+FFFD
        }
        if (size > stopAbove)
            return size;
    }
    return size;
}

namespace {

// Clusters that end strictly before `prefixEnd` in the text's first `prefixEnd` units. Boundaries inside a
// prefix are those of the whole text: a break depends on the characters up to it, never on later ones.
qsizetype countInPrefix(QStringView text, qsizetype prefixEnd, qsizetype stopAfter, bool wholeText) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, reinterpret_cast<const QChar*>(text.utf16()),
                               prefixEnd);
    qsizetype count = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (at == prefixEnd && !wholeText)
            break; // the prefix's end may cut a cluster; it is not a boundary of the text
        if (++count >= stopAfter)
            return stopAfter;
    }
    return count;
}

} // namespace

qsizetype characterCount(QStringView text, qsizetype stopAfter) {
    if (stopAfter <= 0 || text.isEmpty())
        return 0;
    // Every cluster is at least one code unit, so start with a prefix twice the count asked for and
    // double it until it holds enough whole clusters or is the whole text.
    qsizetype prefix = stopAfter * 2 + 16;
    for (;;) {
        if (prefix >= text.size())
            return countInPrefix(text, text.size(), stopAfter, true);
        qsizetype end = prefix;
        if (QChar::isHighSurrogate(text[end - 1].unicode()))
            ++end; // never end the prefix between the halves of a pair
        const qsizetype count = countInPrefix(text, end, stopAfter, end == text.size());
        if (count >= stopAfter)
            return stopAfter;
        prefix *= 2;
    }
}

static_assert(3 * maximumLength <= maximumEncodedSize, "a text of maximumLength units fits the encoded size");

bool isWithinLimits(QStringView text) {
    // Each character takes at least one UTF-16 unit and at most three UTF-8 bytes per unit: a text of no more
    // units than the character limit is within both limits without segmenting it.
    if (text.size() <= maximumLength)
        return true;
    // The size test is a cheap scan and settles texts with many bytes before any segmentation.
    if (text.size() > maximumEncodedSize || utf8Size(text, maximumEncodedSize) > maximumEncodedSize)
        return false;
    return characterCount(text, maximumLength + 1) <= maximumLength;
}

QString preview(const QString& text) {
    if (isWithinLimits(text))
        return text;
    const qsizetype n = std::min(text.size(), previewLength);
    QString shortened;
    shortened.reserve(n + 1);
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = units[i];
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
                shortened.append(QChar(c));
                shortened.append(QChar(units[++i]));
            } else {
                shortened.append(QChar::ReplacementCharacter);
            }
        } else if (QChar::isLowSurrogate(c)) {
            shortened.append(QChar::ReplacementCharacter);
        } else {
            shortened.append(QChar(c));
        }
    }
    shortened.append(QChar(previewSuffix));
    return shortened;
}

bool allowsReplacing(const QString& text, TextRange range, const QString& replacement) {
    if (!isWithinLimits(replacement))
        return false;
    if (range.location == TextRange::notFound)
        return false;
    const qint64 length = text.size();
    if (range.location < 0 || range.length < 0 || range.location > length ||
        range.length > length - range.location)
        return false;
    QString edited;
    edited.reserve(length - range.length + replacement.size());
    edited.append(QStringView(text).first(range.location));
    edited.append(replacement);
    edited.append(QStringView(text).sliced(range.location + range.length));
    return isWithinLimits(edited);
}

} // namespace varnik::EntryContentLimit
