#include "Services/Backup/JsonTextEncoding.h"

#include <QtEndian>

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace varnik::jsontext {

namespace {

constexpr bool isEscaped(unsigned c) {
    return c < 0x20 || c == '"' || c == '\\' || c == '/';
}

char* writeEscape(unsigned char c, char* dst) {
    *dst++ = '\\';
    switch (c) {
    case '"':
    case '\\':
    case '/':
        *dst++ = static_cast<char>(c);
        return dst;
    case '\b':
        *dst++ = 'b';
        return dst;
    case '\f':
        *dst++ = 'f';
        return dst;
    case '\n':
        *dst++ = 'n';
        return dst;
    case '\r':
        *dst++ = 'r';
        return dst;
    case '\t':
        *dst++ = 't';
        return dst;
    default: {
        static constexpr char hex[] = "0123456789abcdef";
        const char text[5] = {'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        std::memcpy(dst, text, sizeof text);
        return dst + sizeof text;
    }
    }
}

inline char* put(unsigned c, char* dst) {
    if (isEscaped(c))
        return writeEscape(static_cast<unsigned char>(c), dst);
    *dst++ = static_cast<char>(c);
    return dst;
}

#if defined(__SSE2__)
// One bit pair per unit of eight UTF-16 units that is escaped. A unit of 0x8000 or more reads as negative
// and is marked too; callers only take ASCII texts this way.
inline int escapedUnits(__m128i v) {
    __m128i marked = _mm_cmplt_epi16(v, _mm_set1_epi16(0x20));
    marked = _mm_or_si128(marked, _mm_cmpeq_epi16(v, _mm_set1_epi16('"')));
    marked = _mm_or_si128(marked, _mm_cmpeq_epi16(v, _mm_set1_epi16('\\')));
    marked = _mm_or_si128(marked, _mm_cmpeq_epi16(v, _mm_set1_epi16('/')));
    return _mm_movemask_epi8(marked);
}

// One bit per byte of sixteen UTF-8 bytes that is escaped.
inline int escapedBytes(__m128i v) {
    __m128i marked = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
    marked = _mm_or_si128(marked, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
    marked = _mm_or_si128(marked, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    marked = _mm_or_si128(marked, _mm_cmpeq_epi8(v, _mm_set1_epi8('/')));
    return _mm_movemask_epi8(marked);
}
#endif

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Pairs of Base64 digits for every 12 bits, so a group of three bytes takes two lookups.
struct DigitPairs {
    std::array<std::array<char, 2>, 4096> pairs{};
    constexpr DigitPairs() {
        for (std::size_t i = 0; i < pairs.size(); ++i)
            pairs[i] = {base64Alphabet[i >> 6], base64Alphabet[i & 63]};
    }
};
constexpr DigitPairs digitPairs;

// The lowest bit of each sextet of one 24-bit group, and of two side by side.
constexpr quint64 sextetsOfOneGroup = (1u << 18) | (1u << 12) | (1u << 6) | 1u;
constexpr quint64 sextetsOfTwoGroups = sextetsOfOneGroup | (sextetsOfOneGroup << 24);

// Whether any sextet marked in `sextets` is 63 (all six bits set), the digit "/".
inline bool holdsSlash(quint64 v, quint64 sextets) {
    return (v & (v >> 1) & (v >> 2) & (v >> 3) & (v >> 4) & (v >> 5) & sextets) != 0;
}

inline char* writePair(quint64 twelveBits, char* dst) {
    std::memcpy(dst, digitPairs.pairs[twelveBits].data(), 2);
    return dst + 2;
}

inline char* writeDigit(quint32 sextet, char* dst) {
    if (sextet == 63)
        *dst++ = '\\';
    *dst++ = base64Alphabet[sextet];
    return dst;
}

inline char* writeGroup(quint32 v, char* dst) {
    if (!holdsSlash(v, sextetsOfOneGroup))
        return writePair(v & 0xFFF, writePair(v >> 12, dst));
    dst = writeDigit((v >> 18) & 63, dst);
    dst = writeDigit((v >> 12) & 63, dst);
    dst = writeDigit((v >> 6) & 63, dst);
    return writeDigit(v & 63, dst);
}

inline quint32 groupAt(const unsigned char* src) {
    return (quint32(src[0]) << 16) | (quint32(src[1]) << 8) | quint32(src[2]);
}

// The last one or two bytes as a group, zero-filled.
inline quint32 partialGroup(const unsigned char* src, qsizetype rest) {
    return (quint32(src[0]) << 16) | (rest == 2 ? quint32(src[1]) << 8 : 0);
}

#if defined(__x86_64__)
// Sixteen digits from twelve bytes at a time, for as long as sixteen bytes can be read, on processors with
// byte shuffles (nearly all of them): the bytes are spread so each 32-bit lane holds one group, its four
// sextets are cut out with two multiplications, and each sextet becomes its digit by adding the offset of
// its range of the alphabet. A block holding "/" is written group by group. Returns where it stopped.
__attribute__((target("ssse3"))) qsizetype writeBase64Blocks(const unsigned char* src, qsizetype size,
                                                             qsizetype whole, char*& out) {
    // Per lane of three bytes s0 s1 s2: the bytes s1 s0 s2 s1, so each sextet is one shift of a 16-bit half.
    const __m128i spread = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    // Offsets from a sextet to its digit, chosen by a small index: 0 for 26-51, 1-10 for 52-61, 11 for 62,
    // 12 for 63 and 13 for 0-25.
    const __m128i offsets =
        _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                      '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    char* dst = out;
    qsizetype i = 0;
    for (; i + 16 <= size && i + 12 <= whole; i += 12) {
        const __m128i in =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), spread);
        const __m128i first =
            _mm_mulhi_epu16(_mm_and_si128(in, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
        const __m128i second =
            _mm_mullo_epi16(_mm_and_si128(in, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
        const __m128i sextets = _mm_or_si128(first, second);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(sextets, _mm_set1_epi8(63))) != 0) {
            for (qsizetype k = i; k < i + 12; k += 3)
                dst = writeGroup(groupAt(src + k), dst);
            continue;
        }
        __m128i range = _mm_subs_epu8(sextets, _mm_set1_epi8(51));
        range =
            _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), sextets), _mm_set1_epi8(13)));
        const __m128i digits = _mm_add_epi8(_mm_shuffle_epi8(offsets, range), sextets);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), digits);
        dst += 16;
    }
    out = dst;
    return i;
}

bool hasByteShuffles() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

} // namespace

Utf16Scan scanUtf16(const char16_t* text, qsizetype size) {
    qsizetype i = 0;
    qsizetype markedBits = 0;
    unsigned any = 0;
#if defined(__SSE2__)
    __m128i all = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        all = _mm_or_si128(all, v);
        if (const int marked = escapedUnits(v))
            markedBits += std::popcount(static_cast<unsigned>(marked));
    }
    const __m128i high = _mm_and_si128(all, _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
        any = 0x80;
#endif
    qsizetype escapes = markedBits / 2;
    for (; i < size; ++i) {
        const char16_t c = text[i];
        any |= c;
        escapes += isEscaped(c);
    }
    return {any < 0x80, escapes};
}

qsizetype escapesInUtf8(const char* text, qsizetype size) {
    qsizetype i = 0;
    qsizetype escapes = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        if (const int marked = escapedBytes(v))
            escapes += std::popcount(static_cast<unsigned>(marked));
    }
#endif
    for (; i < size; ++i)
        escapes += isEscaped(static_cast<unsigned char>(text[i]));
    return escapes;
}

char* writeEscapedAscii(const char16_t* text, qsizetype size, char* dst) {
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        if (escapedUnits(v) == 0) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(v, v));
            dst += 8;
            continue;
        }
        for (qsizetype k = i; k < i + 8; ++k)
            dst = put(text[k], dst);
    }
#endif
    for (; i < size; ++i)
        dst = put(text[i], dst);
    return dst;
}

char* writeEscapedUtf8(const char* text, qsizetype size, char* dst) {
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        if (escapedBytes(v) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
            dst += 16;
            continue;
        }
        for (qsizetype k = i; k < i + 16; ++k)
            dst = put(static_cast<unsigned char>(text[k]), dst);
    }
#endif
    for (; i < size; ++i)
        dst = put(static_cast<unsigned char>(text[i]), dst);
    return dst;
}

qint64 base64Slashes(const unsigned char* src, qsizetype size) {
    const qsizetype whole = size / 3 * 3;
    qint64 count = 0;
    const auto countGroup = [&count](quint32 v, int digits) {
        for (int shift = 18; digits > 0; shift -= 6, --digits)
            count += ((v >> shift) & 63) == 63;
    };
    for (qsizetype i = 0; i < whole; i += 3)
        countGroup(groupAt(src + i), 4);
    if (const qsizetype rest = size - whole; rest > 0)
        countGroup(partialGroup(src + whole, rest), rest == 2 ? 3 : 2);
    return count;
}

char* writeBase64Escaped(const unsigned char* src, qsizetype size, char* dst) {
    const qsizetype whole = size / 3 * 3;
    qsizetype i = 0;
#if defined(__x86_64__)
    if (hasByteShuffles())
        i = writeBase64Blocks(src, size, whole, dst);
#endif
    // Two groups from one eight-byte read while eight bytes remain: most pairs of groups hold no "/" and
    // become four lookups.
    for (; i + 8 <= size && i + 6 <= whole; i += 6) {
        const quint64 v = qFromBigEndian<quint64>(src + i) >> 16;
        if (!holdsSlash(v, sextetsOfTwoGroups)) {
            dst = writePair((v >> 36) & 0xFFF, dst);
            dst = writePair((v >> 24) & 0xFFF, dst);
            dst = writePair((v >> 12) & 0xFFF, dst);
            dst = writePair(v & 0xFFF, dst);
            continue;
        }
        dst = writeGroup(static_cast<quint32>(v >> 24), dst);
        dst = writeGroup(static_cast<quint32>(v & 0xFFFFFF), dst);
    }
    for (; i < whole; i += 3)
        dst = writeGroup(groupAt(src + i), dst);
    if (const qsizetype rest = size - whole; rest > 0) {
        const quint32 v = partialGroup(src + whole, rest);
        dst = writeDigit((v >> 18) & 63, dst);
        dst = writeDigit((v >> 12) & 63, dst);
        if (rest == 2)
            dst = writeDigit((v >> 6) & 63, dst);
        else
            *dst++ = '=';
        *dst++ = '=';
    }
    return dst;
}

} // namespace varnik::jsontext
