#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace varnik {

// A JSON number as QJsonDocument keeps it: an integer when the text is a whole number that fits 64 bits (or
// a whole double within their range), a double otherwise.
struct JsonNumber {
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0;

    double toDouble() const { return isInteger ? double(integer) : real; }
};

// The text between a string's quotes, exactly as it stands in the input (escapes undecoded). `escaped` says
// whether it holds a backslash, `ascii` whether every byte is below 0x80. Valid until the reader's next call.
struct JsonStringSpan {
    const char* data = nullptr;
    qsizetype size = 0;
    bool escaped = false;
    bool ascii = true;

    QByteArrayView bytes() const { return {data, size}; }
    // Plain ASCII without escapes: the bytes are the text, and valid as they are.
    bool plain() const { return ascii && !escaped; }
};

// Reads a JSON text front to back without building a tree, a value at a time, from bytes held whole or
// pulled a chunk at a time from a stream. It accepts exactly what QJsonDocument::fromJson accepts and reads
// the same values: a UTF-8 byte order mark before the text; the four JSON spaces; nesting up to 1024
// arrays and objects; any character after a backslash standing for itself; each "\uXXXX" as one UTF-16
// unit, so surrogates stay as written, paired or not; strict UTF-8; numbers as Qt's conversions read them.
// The first error stops the reading for good: failed() holds, and every later call returns false.
class JsonPullReader {
public:
    enum class Kind { null, boolean, number, string, array, object };
    // Writes at most `room` more bytes of the text at `into`: how many, 0 at its end, -1 when the source
    // failed (the source keeps its own error).
    using ReadMore = std::function<qint64(char* into, qint64 room)>;

    // Over a text held whole; the bytes must outlive the reader.
    explicit JsonPullReader(QByteArrayView text);
    // Over a stream, read in chunks of about `chunkSize` bytes; a value longer than a chunk grows the buffer.
    explicit JsonPullReader(ReadMore readMore, qsizetype chunkSize = 1 << 20);

    bool failed() const { return m_failed; }

    // Opens the top-level value: true when it is an object, else the reading fails.
    bool beginDocumentObject();
    // After the top-level value: nothing but spaces up to the end.
    bool endDocument();

    // The next member of the innermost open object: true with its key in key() and the reader before its
    // value, false once the object is closed (or on an error).
    bool nextMember();
    // The key nextMember read, valid until the next member is asked for.
    JsonStringSpan key() const;
    // The next element of the innermost open array: true with the reader before it, false once the array
    // is closed (or on an error).
    bool nextElement();

    // The kind of the value ahead, from its first byte; fails where no value can start.
    std::optional<Kind> peek();
    bool readNull();
    std::optional<bool> readBool();
    std::optional<JsonNumber> readNumber();
    // A string value's text undecoded: decode it with decodeString, or check it with checkString.
    std::optional<JsonStringSpan> readString();
    // The same for a text of at most `maximumSize` bytes: a longer one fails the reading as soon as the byte
    // past the bound is buffered, so the rest of it is never read, and tooLong() tells it from other errors.
    std::optional<JsonStringSpan> readBoundedString(qsizetype maximumSize);
    bool tooLong() const { return m_tooLong; }
    // Opens the array or object ahead (after peek told which).
    bool beginArray();
    bool beginObject();
    // Reads past the value ahead, checking it all.
    bool skipValue();

    // The characters of a string's text, as QJsonValue::toString gives them; nullopt when the text is not
    // valid (an incomplete "\u" escape, or bytes that are no UTF-8).
    static std::optional<QString> decodeString(const JsonStringSpan& text);
    static bool checkString(const JsonStringSpan& text);

    // Marks the reading failed, for a caller that found the text unusable.
    bool fail();

private:
    bool more();
    bool ensure(qsizetype count);
    bool skipSpace();
    bool scanString(JsonStringSpan& out, qsizetype maximumSize = std::numeric_limits<qsizetype>::max());
    bool open(char kind);
    void close();
    const char* at(qsizetype index) const { return m_data + index; }

    QByteArray m_buffer;
    const char* m_data = nullptr;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    ReadMore m_readMore;
    bool m_atEnd = true;
    bool m_failed = false;
    bool m_tooLong = false;
    // One entry per open array ('[') or object ('{'), upper case while its first element is still ahead.
    std::vector<char> m_open;
    JsonStringSpan m_key;
    qsizetype m_keyStart = -1; // where the last key's text starts in the buffer, kept while the buffer moves
};

} // namespace varnik
