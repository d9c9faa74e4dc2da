// The decoding of a string's text: QJsonDocument's escapes and its strict UTF-8.
#include "Shared/JsonPullReader.h"

namespace varnik {

namespace {

// The length of the UTF-8 sequence at `p` with its code point, or 0 where it is not valid UTF-8 as Qt
// decodes it: no overlong forms, no surrogates, nothing past U+10FFFF, noncharacters allowed.
int utf8Sequence(const unsigned char* p, const unsigned char* end, char32_t& code) {
    const unsigned char b = *p;
    int length = 0;
    char32_t least = 0;
    if (b < 0x80) {
        code = b;
        return 1;
    }
    if (b <= 0xC1)
        return 0;
    if (b < 0xE0) {
        length = 2;
        least = 0x80;
        code = b & 0x1F;
    } else if (b < 0xF0) {
        length = 3;
        least = 0x800;
        code = b & 0x0F;
    } else if (b < 0xF5) {
        length = 4;
        least = 0x10000;
        code = b & 0x07;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

bool validUtf8(const char* data, qsizetype size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t code = 0;
        const int length = utf8Sequence(p, end, code);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Walks a text with escapes as QJsonDocument decodes it, writing its UTF-16 units at `out` when not null
// (room for one unit per byte is enough); the end of what was written, or null where the text is invalid.
char16_t* decodeEscaped(const char* data, qsizetype size, char16_t* out, bool& valid) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    const auto put = [&out](char16_t unit) {
        if (out)
            *out++ = unit;
    };
    valid = false;
    while (p < end) {
        const unsigned char c = *p;
        if (c == '\\') {
            if (end - p < 2)
                return out;
            const unsigned char e = p[1];
            p += 2;
            switch (e) {
            case 'b':
                put(0x8);
                break;
            case 'f':
                put(0xC);
                break;
            case 'n':
                put(0xA);
                break;
            case 'r':
                put(0xD);
                break;
            case 't':
                put(0x9);
                break;
            case 'u': {
                if (end - p < 4)
                    return out;
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexValue(static_cast<char>(p[i]));
                    if (digit < 0)
                        return out;
                    unit = char16_t((unit << 4) | digit);
                }
                p += 4;
                put(unit); // a surrogate stays as written, paired or not
                break;
            }
            default:
                put(e); // any other character stands for itself, as QJsonDocument reads it
                break;
            }
            continue;
        }
        if (c < 0x80) {
            put(c);
            ++p;
            continue;
        }
        char32_t code = 0;
        const int length = utf8Sequence(p, end, code);
        if (length == 0)
            return out;
        p += length;
        if (code > 0xFFFF) {
            put(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            put(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            put(char16_t(code));
        }
    }
    valid = true;
    return out;
}

} // namespace

std::optional<QString> JsonPullReader::decodeString(const JsonStringSpan& text) {
    if (!text.escaped) {
        if (text.ascii)
            return QString::fromLatin1(text.data, text.size);
        if (!validUtf8(text.data, text.size))
            return std::nullopt;
        // As QJsonDocument converts a text without escapes (a leading byte order mark goes, too).
        return QString::fromUtf8(text.data, text.size);
    }
    QString out(text.size, Qt::Uninitialized);
    bool valid = false;
    char16_t* const first = reinterpret_cast<char16_t*>(out.data());
    char16_t* const last = decodeEscaped(text.data, text.size, first, valid);
    if (!valid)
        return std::nullopt;
    out.truncate(last - first);
    return out;
}

bool JsonPullReader::checkString(const JsonStringSpan& text) {
    if (!text.escaped)
        return text.ascii || validUtf8(text.data, text.size);
    bool valid = false;
    decodeEscaped(text.data, text.size, nullptr, valid);
    return valid;
}

} // namespace varnik
