#include "Shared/JsonPullReader.h"

#include <QJsonValue>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace varnik {

namespace {

// QJsonDocument's limit on open arrays and objects.
constexpr std::size_t nestingLimit = 1024;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr quint64 everyByte = 0x0101010101010101ULL;
constexpr quint64 highBits = 0x8080808080808080ULL;

// The high bit of each zero byte of `x` set (and perhaps of bytes after the first zero, never before it).
quint64 zeroBytes(quint64 x) {
    return (x - everyByte) & ~x & highBits;
}

// The position in memory order of the first byte whose bit is set in `mask` (not zero).
int firstMarked(quint64 mask) {
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(mask) >> 3;
    else
        return std::countl_zero(mask) >> 3;
}

// The first byte at or after `p` that is a quote, a backslash or (while `stopAtHigh`) at or above 0x80.
const char* findSpecial(const char* p, const char* end, bool stopAtHigh) {
    const quint64 high = stopAtHigh ? highBits : 0;
    if constexpr (std::endian::native == std::endian::little || std::endian::native == std::endian::big) {
        while (end - p >= 8) {
            quint64 v;
            std::memcpy(&v, p, 8);
            const quint64 marked =
                zeroBytes(v ^ (everyByte * '"')) | zeroBytes(v ^ (everyByte * '\\')) | (v & high);
            if (marked != 0)
                return p + firstMarked(marked);
            p += 8;
        }
    }
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || (stopAtHigh && c >= 0x80))
            return p;
    }
    return end;
}

// A number's text as QJsonDocument converts it: an integer when it has no fraction or exponent and fits 64
// bits, else the double, kept as an integer when it is whole and within their range.
std::optional<JsonNumber> convertNumber(const char* text, qsizetype size, bool integerText, bool strict) {
    JsonNumber number;
    const bool negative = text[0] == '-';
    const qsizetype digits = size - (negative ? 1 : 0);
    // The usual cases without the general conversion: short integers, and doubles in the strict JSON form
    // that are normal numbers (both conversions round correctly, so they agree there).
    if (integerText && strict && digits <= 18) {
        qint64 value = 0;
        for (qsizetype i = negative ? 1 : 0; i < size; ++i)
            value = value * 10 + (text[i] - '0');
        number.isInteger = true;
        number.integer = negative ? -value : value;
        return number;
    }
    double real = 0;
    bool converted = false;
    if (strict && !integerText && size <= 40) {
        const auto result = std::from_chars(text, text + size, real);
        converted = result.ec == std::errc() && result.ptr == text + size && std::isnormal(real);
    }
    if (!converted) {
        const QByteArray token(text, size);
        bool ok = false;
        if (integerText) {
            const qlonglong value = token.toLongLong(&ok);
            if (ok) {
                number.isInteger = true;
                number.integer = value;
                return number;
            }
        }
        real = token.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    // The same test QJsonValue makes of a double that is to be an integer.
    const QJsonValue value(real);
    const qint64 whole = value.toInteger(0);
    if (whole == value.toInteger(1)) {
        number.isInteger = true;
        number.integer = whole;
    } else {
        number.real = real;
    }
    return number;
}

} // namespace

JsonPullReader::JsonPullReader(QByteArrayView text)
    : m_data(text.data())
    , m_end(text.size()) {}

JsonPullReader::JsonPullReader(ReadMore readMore, qsizetype chunkSize)
    : m_readMore(std::move(readMore))
    , m_atEnd(false) {
    m_buffer.resize(chunkSize);
    m_data = m_buffer.constData();
}

bool JsonPullReader::fail() {
    m_failed = true;
    return false;
}

JsonStringSpan JsonPullReader::key() const {
    JsonStringSpan key = m_key;
    key.data = at(m_keyStart);
    return key;
}

// Reads more of the stream behind what is buffered, keeping everything from the current position (and
// the last key) and moving it to the front first. Indexes relative to m_pos stay valid.
bool JsonPullReader::more() {
    if (m_atEnd || m_failed)
        return false;
    const qsizetype keep = m_keyStart >= 0 ? std::min(m_keyStart, m_pos) : m_pos;
    if (keep > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + keep, std::size_t(m_end - keep));
        m_end -= keep;
        m_pos -= keep;
        if (m_keyStart >= 0)
            m_keyStart -= keep;
    }
    if (m_end == m_buffer.size())
        m_buffer.resize(m_buffer.size() * 2);
    char* into = m_buffer.data();
    m_data = into;
    const qint64 got = m_readMore(into + m_end, m_buffer.size() - m_end);
    if (got <= 0) {
        m_atEnd = true;
        return false;
    }
    m_end += qsizetype(got);
    return true;
}

bool JsonPullReader::ensure(qsizetype count) {
    while (m_end - m_pos < count) {
        if (!more())
            return false;
    }
    return true;
}

bool JsonPullReader::skipSpace() {
    while (true) {
        while (m_pos < m_end) {
            if (!isSpace(m_data[m_pos]))
                return true;
            ++m_pos;
        }
        if (!more())
            return false;
    }
}

bool JsonPullReader::beginDocumentObject() {
    // The byte order mark is skipped only ahead of at least one more byte, as QJsonDocument does.
    if (ensure(4) && std::memcmp(at(m_pos), "\xEF\xBB\xBF", 3) == 0)
        m_pos += 3;
    if (!skipSpace() || m_data[m_pos] != '{')
        return fail();
    return open('{');
}

bool JsonPullReader::endDocument() {
    if (m_failed || !m_open.empty())
        return fail();
    if (skipSpace())
        return fail(); // something after the top-level value
    return true;
}

bool JsonPullReader::open(char kind) {
    if (m_failed)
        return false;
    if (m_open.size() >= nestingLimit)
        return fail();
    m_open.push_back(kind == '[' ? 'A' : 'O');
    ++m_pos;
    return true;
}

void JsonPullReader::close() {
    ++m_pos;
    m_open.pop_back();
}

bool JsonPullReader::beginArray() {
    if (!ensure(1) || m_data[m_pos] != '[')
        return fail();
    return open('[');
}

bool JsonPullReader::beginObject() {
    if (!ensure(1) || m_data[m_pos] != '{')
        return fail();
    return open('{');
}

bool JsonPullReader::nextElement() {
    if (m_failed || m_open.empty())
        return false;
    char& state = m_open.back();
    if (!skipSpace())
        return fail();
    const char c = m_data[m_pos];
    if (c == ']') {
        close();
        return false;
    }
    if (state == 'A') {
        state = '[';
        return true;
    }
    if (c != ',')
        return fail();
    ++m_pos;
    if (!skipSpace())
        return fail();
    return true;
}

bool JsonPullReader::nextMember() {
    if (m_failed || m_open.empty())
        return false;
    m_keyStart = -1;
    char& state = m_open.back();
    if (!skipSpace())
        return fail();
    char c = m_data[m_pos];
    if (state == 'O') {
        state = '{';
        if (c == '}') {
            close();
            return false;
        }
    } else {
        if (c == '}') {
            close();
            return false;
        }
        if (c != ',')
            return fail();
        ++m_pos;
        if (!skipSpace())
            return fail();
        c = m_data[m_pos];
    }
    if (c != '"')
        return fail();
    const qsizetype quote = m_pos;
    m_keyStart = quote; // kept while the buffer moves; set to the text's start below
    if (!scanString(m_key))
        return false;
    m_keyStart = m_key.data - m_data;
    if (!m_key.plain() && !checkString(m_key))
        return fail();
    if (!skipSpace() || m_data[m_pos] != ':')
        return fail();
    ++m_pos;
    if (!skipSpace())
        return fail();
    return true;
}

std::optional<JsonPullReader::Kind> JsonPullReader::peek() {
    if (m_failed || !ensure(1)) {
        fail();
        return std::nullopt;
    }
    switch (m_data[m_pos]) {
    case 'n':
        return Kind::null;
    case 't':
    case 'f':
        return Kind::boolean;
    case '"':
        return Kind::string;
    case '[':
        return Kind::array;
    case '{':
        return Kind::object;
    case ',':
    case ']':
    case '}':
        fail();
        return std::nullopt;
    default:
        return Kind::number;
    }
}

bool JsonPullReader::readNull() {
    if (m_failed || !ensure(4) || std::memcmp(at(m_pos), "null", 4) != 0)
        return fail();
    m_pos += 4;
    return true;
}

std::optional<bool> JsonPullReader::readBool() {
    if (!m_failed && ensure(4) && std::memcmp(at(m_pos), "true", 4) == 0) {
        m_pos += 4;
        return true;
    }
    if (!m_failed && ensure(5) && std::memcmp(at(m_pos), "false", 5) == 0) {
        m_pos += 5;
        return false;
    }
    fail();
    return std::nullopt;
}

std::optional<JsonNumber> JsonPullReader::readNumber() {
    // The characters QJsonDocument takes as a number: a minus, "0" or digits, a point and digits, an
    // exponent; the conversion then decides. It must not run into the end of the text.
    qsizetype i = m_pos;
    char c = 0;
    const auto advance = [&]() {
        ++i;
        if (i == m_end) {
            const qsizetype offset = i - m_pos;
            if (!more())
                return false;
            i = m_pos + offset;
        }
        c = m_data[i];
        return true;
    };
    const auto refuse = [this]() -> std::optional<JsonNumber> {
        fail();
        return std::nullopt;
    };
    if (m_failed || !ensure(1))
        return refuse();
    c = m_data[i];
    bool point = false;
    bool exponent = false;
    qsizetype integerDigits = 0, fractionDigits = 0, exponentDigits = 0;
    if (c == '-' && !advance())
        return refuse();
    if (c == '0') {
        ++integerDigits;
        if (!advance())
            return refuse();
    } else {
        while (isDigit(c)) {
            ++integerDigits;
            if (!advance())
                return refuse();
        }
    }
    if (c == '.') {
        point = true;
        if (!advance())
            return refuse();
        while (isDigit(c)) {
            ++fractionDigits;
            if (!advance())
                return refuse();
        }
    }
    if (c == 'e' || c == 'E') {
        exponent = true;
        if (!advance())
            return refuse();
        if ((c == '-' || c == '+') && !advance())
            return refuse();
        while (isDigit(c)) {
            ++exponentDigits;
            if (!advance())
                return refuse();
        }
    }
    const qsizetype size = i - m_pos;
    if (size == 0)
        return refuse(); // no number starts here, and nothing else can
    const bool strict =
        integerDigits > 0 && (!point || fractionDigits > 0) && (!exponent || exponentDigits > 0);
    // QJsonDocument tries the integer conversion first on a text without exponent whose fraction is all
    // zeros; that conversion refuses a point, so only texts without one become integers there.
    const bool integerText = !exponent && !point;
    auto number = convertNumber(at(m_pos), size, integerText, strict);
    if (!number)
        return refuse();
    m_pos = i;
    return number;
}

bool JsonPullReader::scanString(JsonStringSpan& out, qsizetype maximumSize) {
    // m_pos is at the opening quote. Indexes are kept relative to m_pos, which more() keeps valid.
    qsizetype i = m_pos + 1;
    bool escaped = false;
    bool ascii = true;
    const auto refuseTooLong = [this] {
        m_tooLong = true;
        return fail();
    };
    while (true) {
        const char* p = findSpecial(at(i), at(m_end), ascii);
        const qsizetype scanned = p - at(m_pos + 1);
        if (p < at(m_end)) {
            const char c = *p;
            if (c == '"') {
                if (scanned > maximumSize)
                    return refuseTooLong();
                out = JsonStringSpan{at(m_pos + 1), scanned, escaped, ascii};
                m_pos = (p - m_data) + 1;
                return true;
            }
            if (c == '\\') {
                escaped = true;
                if (p + 1 < at(m_end)) {
                    i = (p - m_data) + 2; // the escaped character is never the end
                    continue;
                }
            } else {
                ascii = false;
                i = (p - m_data) + 1;
                continue;
            }
        }
        // Out of bytes: a text already past its bound is refused before more is read.
        if (scanned > maximumSize)
            return refuseTooLong();
        const qsizetype offset = (p - m_data) - m_pos;
        if (!more())
            return fail();
        i = m_pos + offset;
    }
}

std::optional<JsonStringSpan> JsonPullReader::readString() {
    return readBoundedString(std::numeric_limits<qsizetype>::max());
}

std::optional<JsonStringSpan> JsonPullReader::readBoundedString(qsizetype maximumSize) {
    JsonStringSpan span;
    if (m_failed || !ensure(1) || m_data[m_pos] != '"' || !scanString(span, maximumSize)) {
        fail();
        return std::nullopt;
    }
    return span;
}

bool JsonPullReader::skipValue() {
    const std::size_t depth = m_open.size();
    while (true) {
        const auto kind = peek();
        if (!kind)
            return false;
        switch (*kind) {
        case Kind::null:
            if (!readNull())
                return false;
            break;
        case Kind::boolean:
            if (!readBool())
                return false;
            break;
        case Kind::number:
            if (!readNumber())
                return false;
            break;
        case Kind::string: {
            const auto text = readString();
            if (!text || !checkString(*text))
                return fail();
            break;
        }
        case Kind::array:
            if (!beginArray())
                return false;
            break;
        case Kind::object:
            if (!beginObject())
                return false;
            break;
        }
        // On to the next value inside what this one opened, closing what ends on the way.
        while (true) {
            if (m_open.size() == depth)
                return true;
            const char state = m_open.back();
            const bool another = (state == 'A' || state == '[') ? nextElement() : nextMember();
            if (m_failed)
                return false;
            if (another)
                break;
        }
    }
}

} // namespace varnik
