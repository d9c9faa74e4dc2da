#include "Services/SearchMatcher.h"

#include "Services/SearchService.h"
#include "Shared/CaseFolding.h"

#include <algorithm>
#include <cstring>

namespace varnik {

namespace {

bool isCombiningMark(char32_t codePoint) {
    return QChar::category(codePoint) == QChar::Mark_NonSpacing;
}

bool isAscii(QStringView text) {
    char16_t any = 0;
    for (const QChar c : text)
        any |= c.unicode();
    return any < 0x80;
}

bool isAscii(QByteArrayView utf8) {
    // Eight bytes at a time: every text of a store passes here when it is searched first.
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    quint64 any = 0;
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        any |= word;
    }
    for (; p != end; ++p)
        any |= static_cast<unsigned char>(*p);
    return (any & 0x8080808080808080ULL) == 0;
}

// Canonical decomposition, full case folding, combining marks dropped: "Café" and "CAFE" both give "cafe",
// "Straße" and "STRASSE" both "strasse". Marks go after folding, which may bring some of its own.
void foldInto(QStringView text, QString& out) {
    out.clear();
    const QString folded = CaseFolding::folded(text.toString().normalized(QString::NormalizationForm_D));
    out.reserve(folded.size());
    const qsizetype n = folded.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = folded.at(i);
        if (c.isHighSurrogate() && i + 1 < n && folded.at(i + 1).isLowSurrogate()) {
            const char32_t codePoint = QChar::surrogateToUcs4(c, folded.at(i + 1));
            if (!isCombiningMark(codePoint)) {
                out.append(c);
                out.append(folded.at(i + 1));
            }
            ++i;
            continue;
        }
        if (!isCombiningMark(c.unicode()))
            out.append(c);
    }
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// The next place at or after `from` that holds `c`, or `end`.
const char* next(const char* from, const char* end, char c) {
    const void* found = std::memchr(from, c, static_cast<size_t>(end - from));
    return found ? static_cast<const char*>(found) : end;
}

// Texts are short and words shorter: jumping between places of the first byte and comparing there is
// faster than any searcher that prepares itself for each text.
bool contains(QByteArrayView haystack, const QByteArray& needle) {
    const qsizetype n = needle.size();
    if (n == 0)
        return true;
    if (n > haystack.size())
        return false;
    const char* const last = haystack.data() + (haystack.size() - n) + 1;
    for (const char* p = next(haystack.data(), last, needle.front()); p != last;
         p = next(p + 1, last, needle.front())) {
        if (std::memcmp(p + 1, needle.constData() + 1, static_cast<size_t>(n - 1)) == 0)
            return true;
    }
    return false;
}

// The same for ASCII text that may hold capitals, with a needle in lower case. The two spellings of the
// first letter are followed side by side, each at memchr's pace.
bool containsIgnoringAsciiCase(QByteArrayView haystack, const QByteArray& lowerNeedle) {
    const qsizetype n = lowerNeedle.size();
    if (n == 0)
        return true;
    if (n > haystack.size())
        return false;
    const char lower = lowerNeedle.front();
    const char upper = asciiUpper(lower);
    const char* const last = haystack.data() + (haystack.size() - n) + 1;
    const char* nextLower = next(haystack.data(), last, lower);
    const char* nextUpper = upper == lower ? last : next(haystack.data(), last, upper);
    while (nextLower != last || nextUpper != last) {
        const char* p = std::min(nextLower, nextUpper);
        qsizetype i = 1;
        while (i < n && asciiLower(p[i]) == lowerNeedle[i])
            ++i;
        if (i == n)
            return true;
        if (p == nextLower)
            nextLower = next(p + 1, last, lower);
        else
            nextUpper = next(p + 1, last, upper);
    }
    return false;
}

} // namespace

SearchMatcher::SearchMatcher(const QString& query) {
    for (const QString& word : SearchService::terms(query)) {
        m_words.append(folded(word));
        m_utf8Words.append(m_words.constLast().toUtf8());
    }
}

QString SearchMatcher::folded(QStringView text) {
    QString out;
    foldInto(text, out);
    return out;
}

std::optional<QByteArray> SearchMatcher::foldedUtf8(QByteArrayView utf8) {
    if (isAscii(utf8))
        return std::nullopt;
    return folded(QString::fromUtf8(utf8)).toUtf8();
}

bool SearchMatcher::matches(QStringView text) const {
    if (m_words.isEmpty())
        return true;
    // Most texts are plain ASCII: they have nothing to decompose, and a case-insensitive comparison with the
    // folded words is the whole rule, without copying the text.
    const bool ascii = isAscii(text);
    if (!ascii)
        foldInto(text, m_buffer);
    for (const QString& word : m_words) {
        if (!(ascii ? text.contains(word, Qt::CaseInsensitive) : QStringView(m_buffer).contains(word)))
            return false;
    }
    return true;
}

bool SearchMatcher::matchesAscii(QByteArrayView ascii) const {
    // A folded word with anything but ASCII in it never matches here, as it should not.
    return std::all_of(m_utf8Words.cbegin(), m_utf8Words.cend(),
                       [ascii](const QByteArray& word) { return containsIgnoringAsciiCase(ascii, word); });
}

bool SearchMatcher::matchesFolded(QByteArrayView foldedUtf8) const {
    // UTF-8 is self-synchronising: a byte match of a whole word is a match of its characters.
    return std::all_of(m_utf8Words.cbegin(), m_utf8Words.cend(),
                       [foldedUtf8](const QByteArray& word) { return contains(foldedUtf8, word); });
}

} // namespace varnik
