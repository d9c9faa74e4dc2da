#include "Services/Backup/BackupJsonWriter.h"

#include "Services/Backup/BackupError.h"

#include <algorithm>
#include <optional>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace varnik {

namespace backupjson {

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// How many Base64 digits of the bytes are "/" (the sextet 63), padding excluded.
qint64 slashCount(const unsigned char* src, qsizetype whole, qsizetype rest) {
    qint64 count = 0;
    for (qsizetype i = 0; i < whole; i += 3) {
        const quint32 v = (quint32(src[i]) << 16) | (quint32(src[i + 1]) << 8) | quint32(src[i + 2]);
        count += ((v >> 18) & 63) == 63;
        count += ((v >> 12) & 63) == 63;
        count += ((v >> 6) & 63) == 63;
        count += (v & 63) == 63;
    }
    if (rest > 0) {
        const quint32 v = (quint32(src[whole]) << 16) | (rest == 2 ? quint32(src[whole + 1]) << 8 : 0);
        count += ((v >> 18) & 63) == 63;
        count += ((v >> 12) & 63) == 63;
        if (rest == 2)
            count += ((v >> 6) & 63) == 63;
    }
    return count;
}

// Pairs of Base64 digits for every 12 bits, so most groups of three bytes take two lookups.
struct DigitPairs {
    std::array<std::array<char, 2>, 4096> pairs{};
    constexpr DigitPairs() {
        for (std::size_t i = 0; i < pairs.size(); ++i)
            pairs[i] = {base64Alphabet[i >> 6], base64Alphabet[i & 63]};
    }
};
constexpr DigitPairs digitPairs;

// Whether any of the four sextets of a 24-bit group is 63 (all six bits set), the digit "/".
bool holdsSlash(quint32 v) {
    constexpr quint32 lowBits = (1u << 18) | (1u << 12) | (1u << 6) | 1u;
    return (v & (v >> 1) & (v >> 2) & (v >> 3) & (v >> 4) & (v >> 5) & lowBits) != 0;
}

// Writes the padded Base64 digits of the bytes at `dst`, each "/" as "\/", and returns the end.
char* encodeBase64(const unsigned char* src, qsizetype whole, qsizetype rest, char* dst) {
    const auto digit = [&dst](quint32 sextet) {
        if (sextet == 63)
            *dst++ = '\\';
        *dst++ = base64Alphabet[sextet];
    };
    for (qsizetype i = 0; i < whole; i += 3) {
        const quint32 v = (quint32(src[i]) << 16) | (quint32(src[i + 1]) << 8) | quint32(src[i + 2]);
        if (!holdsSlash(v)) {
            std::memcpy(dst, digitPairs.pairs[v >> 12].data(), 2);
            std::memcpy(dst + 2, digitPairs.pairs[v & 0xFFF].data(), 2);
            dst += 4;
            continue;
        }
        digit((v >> 18) & 63);
        digit((v >> 12) & 63);
        digit((v >> 6) & 63);
        digit(v & 63);
    }
    if (rest > 0) {
        const quint32 v = (quint32(src[whole]) << 16) | (rest == 2 ? quint32(src[whole + 1]) << 8 : 0);
        digit((v >> 18) & 63);
        digit((v >> 12) & 63);
        if (rest == 2)
            digit((v >> 6) & 63);
        else
            *dst++ = '=';
        *dst++ = '=';
    }
    return dst;
}

// Appends to one buffer and refuses, once and for good, anything that would take the text past the limit.
// With an `append` function the buffer is handed on whenever it fills, so the text is never held whole.
class JsonSink {
public:
    JsonSink(qint64 limit, qint64 expectedSize, FileSafety::AppendBytes append = {})
        : m_limit(limit)
        , m_append(std::move(append)) {
        m_out.reserve(static_cast<qsizetype>(std::min({expectedSize, limit, m_append ? chunkSize : limit})));
    }
    // Hands each full buffer to `handOff`, which may take it and leave another in its place.
    JsonSink(qint64 limit, BackupJsonStream::ChunkReady handOff)
        : m_limit(limit)
        , m_handOff(std::move(handOff)) {
        m_out.reserve(static_cast<qsizetype>(std::min(chunkSize, limit)));
    }

    bool failed() const { return m_overflow || m_badNumber || m_appendError; }
    bool overflowed() const { return m_overflow; }
    const std::optional<Error>& appendError() const { return m_appendError; }
    QByteArray take() { return std::move(m_out); }

    // Hands the buffer on once it holds a chunk; called between records.
    void flushIfFull() {
        if ((m_append || m_handOff) && m_out.size() >= chunkSize)
            flush();
    }
    void flush() {
        if ((!m_append && !m_handOff) || failed() || m_out.isEmpty())
            return;
        m_flushed += m_out.size();
        if (Status appended = m_handOff ? m_handOff(m_out) : m_append(m_out); !appended)
            m_appendError = appended.error();
        m_out.resize(0); // keeps the capacity for the next chunk
        if (m_out.capacity() < chunkSize)
            m_out.reserve(static_cast<qsizetype>(chunkSize));
    }

    void raw(const char* data, qsizetype size) {
        if (failed())
            return;
        if (size > room()) {
            m_overflow = true;
            return;
        }
        m_out.append(data, size);
    }
    void raw(std::string_view text) { raw(text.data(), static_cast<qsizetype>(text.size())); }
    void ch(char c) { raw(&c, 1); }

    // A key with its quotes and colon, preceded by a comma unless it opens the object.
    void key(std::string_view name, bool& first) {
        if (!first)
            ch(',');
        first = false;
        ch('"');
        raw(name);
        raw("\":", 2);
    }

    void string(const QString& text) {
        // Most texts are plain ASCII: their UTF-8 is their UTF-16 narrowed, made here without a copy.
        if (!writeAscii(text))
            utf8String(text.toUtf8());
    }

    void utf8String(QByteArrayView utf8) {
        ch('"');
        const char* data = utf8.data();
        const qsizetype size = utf8.size();
        qsizetype runStart = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            if (c >= 0x20 && c != '"' && c != '\\' && c != '/')
                continue;
            raw(data + runStart, i - runStart);
            runStart = i + 1;
            escape(c);
        }
        raw(data + runStart, size - runStart);
        ch('"');
    }

    void integer(qint64 value) {
        std::array<char, 24> buffer{};
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        raw(buffer.data(), result.ptr - buffer.data());
    }

    void number(double value) {
        if (!std::isfinite(value)) {
            m_badNumber = true;
            return;
        }
        std::array<char, 32> buffer{};
        // The shortest digits that read back as the same double.
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        raw(buffer.data(), result.ptr - buffer.data());
    }

    void boolean(bool value) { value ? raw("true", 4) : raw("false", 5); }

    void uuid(const QUuid& id) {
        static constexpr char hex[] = "0123456789ABCDEF";
        // The identifier's bytes in their standard (big-endian) order, as QUuid::toRfc4122 gives them.
        const std::array<unsigned char, 16> bytes = {static_cast<unsigned char>(id.data1 >> 24),
                                                     static_cast<unsigned char>(id.data1 >> 16),
                                                     static_cast<unsigned char>(id.data1 >> 8),
                                                     static_cast<unsigned char>(id.data1),
                                                     static_cast<unsigned char>(id.data2 >> 8),
                                                     static_cast<unsigned char>(id.data2),
                                                     static_cast<unsigned char>(id.data3 >> 8),
                                                     static_cast<unsigned char>(id.data3),
                                                     id.data4[0],
                                                     id.data4[1],
                                                     id.data4[2],
                                                     id.data4[3],
                                                     id.data4[4],
                                                     id.data4[5],
                                                     id.data4[6],
                                                     id.data4[7]};
        std::array<char, 38> text{};
        qsizetype n = 0;
        text[n++] = '"';
        for (std::size_t i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10)
                text[n++] = '-';
            const unsigned char b = bytes[i];
            text[n++] = hex[b >> 4];
            text[n++] = hex[b & 0xF];
        }
        text[n++] = '"';
        raw(text.data(), n);
    }

    void base64(const QByteArray& bytes) {
        if (failed())
            return;
        const auto* src = reinterpret_cast<const unsigned char*>(bytes.constData());
        const qsizetype whole = bytes.size() / 3 * 3;
        const qsizetype rest = bytes.size() - whole;
        // "/" is a Base64 digit and is written "\/" like in any other string, so the exact length is known
        // only once the digits are made. When even a text of nothing but slashes would fit, the digits are
        // encoded straight into the output in one pass and the length checked after; otherwise the slashes
        // are counted first, so the limit stays exact and an oversized payload is never made text.
        const qint64 digits = 4 * ((qint64(bytes.size()) + 2) / 3);
        qint64 space = 2 * digits + 2;
        if (space > room()) {
            space = digits + slashCount(src, whole, rest) + 2;
            if (space > room()) {
                m_overflow = true;
                return;
            }
        }
        const qsizetype start = m_out.size();
        m_out.resize(start + static_cast<qsizetype>(space));
        char* const first = m_out.data() + start;
        char* dst = first;
        *dst++ = '"';
        dst = encodeBase64(src, whole, rest, dst);
        *dst++ = '"';
        m_out.resize(start + (dst - first));
    }

private:
    // Writes an ASCII text as a JSON string straight from its UTF-16; false, writing nothing, for any other.
    bool writeAscii(const QString& text) {
        const qsizetype size = text.size();
        const char16_t* const chars = reinterpret_cast<const char16_t*>(text.utf16());
        qsizetype escapes = 0;
        char16_t any = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = chars[i];
            any |= c;
            escapes += c < 0x20 || c == '"' || c == '\\' || c == '/';
        }
        if (any >= 0x80)
            return false;
        if (escapes > 0) {
            // Rare: the general path escapes them.
            QByteArray narrowed(size, Qt::Uninitialized);
            for (qsizetype i = 0; i < size; ++i)
                narrowed[i] = static_cast<char>(chars[i]);
            utf8String(narrowed);
            return true;
        }
        if (failed())
            return true;
        if (size + 2 > room()) {
            m_overflow = true;
            return true;
        }
        const qsizetype start = m_out.size();
        m_out.resize(start + size + 2);
        char* dst = m_out.data() + start;
        *dst++ = '"';
        for (qsizetype i = 0; i < size; ++i)
            dst[i] = static_cast<char>(chars[i]);
        dst[size] = '"';
        return true;
    }

    void escape(unsigned char c) {
        switch (c) {
        case '"':
            raw("\\\"", 2);
            return;
        case '\\':
            raw("\\\\", 2);
            return;
        case '/':
            raw("\\/", 2);
            return;
        case '\b':
            raw("\\b", 2);
            return;
        case '\f':
            raw("\\f", 2);
            return;
        case '\n':
            raw("\\n", 2);
            return;
        case '\r':
            raw("\\r", 2);
            return;
        case '\t':
            raw("\\t", 2);
            return;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char text[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            raw(text, 6);
        }
        }
    }

    // Big enough that each write call moves a lot, small enough to stay in the caches' reach.
    static constexpr qint64 chunkSize = 4 << 20;

    qint64 room() const { return m_limit - m_flushed - m_out.size(); }

    QByteArray m_out;
    qint64 m_limit;
    qint64 m_flushed = 0;
    FileSafety::AppendBytes m_append;
    BackupJsonStream::ChunkReady m_handOff;
    std::optional<Error> m_appendError;
    bool m_overflow = false;
    bool m_badNumber = false;
};

void writeBoard(JsonSink& out, const BackupDocument::BoardRecord& board) {
    bool first = true;
    out.ch('{');
    out.key("createdAt", first);
    out.number(board.createdAt);
    if (board.icon) {
        out.key("icon", first);
        out.string(*board.icon);
    }
    if (board.iconColor) {
        out.key("iconColor", first);
        out.string(*board.iconColor);
    }
    out.key("id", first);
    out.uuid(board.id);
    if (board.isArchived) {
        out.key("isArchived", first);
        out.boolean(*board.isArchived);
    }
    out.key("isSystem", first);
    out.boolean(board.isSystem);
    out.key("name", first);
    out.string(board.name);
    out.key("sortOrder", first);
    out.integer(board.sortOrder);
    if (board.systemIdentifier) {
        out.key("systemIdentifier", first);
        out.string(*board.systemIdentifier);
    }
    out.key("updatedAt", first);
    out.number(board.updatedAt);
    out.ch('}');
}

void writeEntry(JsonSink& out, const BackupDocument::EntryRecord& entry) {
    bool first = true;
    out.ch('{');
    if (entry.attachmentData) {
        out.key("attachmentData", first);
        out.base64(*entry.attachmentData);
    }
    out.key("boardID", first);
    out.uuid(entry.boardID);
    if (entry.completedAt) {
        out.key("completedAt", first);
        out.number(*entry.completedAt);
    }
    out.key("content", first);
    out.string(entry.content);
    out.key("createdAt", first);
    out.number(entry.createdAt);
    if (entry.dueDate) {
        out.key("dueDate", first);
        out.number(*entry.dueDate);
    }
    if (entry.dueDay) {
        out.key("dueDay", first);
        out.integer(*entry.dueDay);
    }
    if (entry.dueStartDate) {
        out.key("dueStartDate", first);
        out.number(*entry.dueStartDate);
    }
    out.key("id", first);
    out.uuid(entry.id);
    out.key("isCompleted", first);
    out.boolean(entry.isCompleted);
    if (entry.reminderDate) {
        out.key("reminderDate", first);
        out.number(*entry.reminderDate);
    }
    if (entry.richTextData) {
        out.key("richTextData", first);
        out.base64(*entry.richTextData);
    }
    out.key("sortOrder", first);
    out.integer(entry.sortOrder);
    out.key("type", first);
    out.raw(entry.type == EntryType::todo ? std::string_view("\"todo\"") : std::string_view("\"text\""));
    out.key("updatedAt", first);
    out.number(entry.updatedAt);
    out.ch('}');
}

// A generous guess of the finished size, so the buffer rarely grows: payload plus the fixed part of a record.
qint64 expectedSize(const BackupDocument& document) {
    qint64 size = 256 + qint64(document.boards.size()) * 320;
    for (const auto& entry : document.entries) {
        size += 420 + entry.content.size() * 2;
        if (entry.richTextData)
            size += 4 * ((entry.richTextData->size() + 2) / 3);
        if (entry.attachmentData)
            size += 4 * ((entry.attachmentData->size() + 2) / 3);
    }
    return size;
}

// Everything before the first entry.
void writeOpening(JsonSink& out, const BackupDocument& document) {
    bool first = true;
    out.ch('{');
    out.key("appVersion", first);
    out.string(document.appVersion);
    out.key("boards", first);
    out.ch('[');
    for (std::size_t i = 0; i < document.boards.size() && !out.failed(); ++i) {
        if (i > 0)
            out.ch(',');
        writeBoard(out, document.boards[i]);
    }
    out.ch(']');
    out.key("entries", first);
    out.ch('[');
}

// Everything after the last entry.
void writeClosing(JsonSink& out, const BackupDocument& document) {
    bool first = false;
    out.ch(']');
    out.key("exportedAt", first);
    out.number(document.exportedAt);
    out.key("schemaVersion", first);
    out.integer(document.schemaVersion);
    out.ch('}');
    out.flush();
}

void writeDocument(JsonSink& out, const BackupDocument& document) {
    writeOpening(out, document);
    for (std::size_t i = 0; i < document.entries.size() && !out.failed(); ++i) {
        if (i > 0)
            out.ch(',');
        writeEntry(out, document.entries[i]);
        out.flushIfFull();
    }
    writeClosing(out, document);
}

Status outcome(const JsonSink& out) {
    if (out.appendError())
        return *out.appendError();
    if (out.overflowed())
        return BackupError::tooLarge;
    if (out.failed())
        return BackupError::invalidDocument;
    return {};
}

} // namespace backupjson

using namespace backupjson;

Result<QByteArray> writeBackupJson(const BackupDocument& document, qint64 limit) {
    JsonSink out(limit, expectedSize(document));
    writeDocument(out, document);
    VARNIK_TRY(outcome(out));
    return out.take();
}

Status writeBackupJson(const BackupDocument& document, qint64 limit, const FileSafety::AppendBytes& append) {
    JsonSink out(limit, expectedSize(document), append);
    writeDocument(out, document);
    return outcome(out);
}

BackupJsonStream::BackupJsonStream(qint64 limit, ChunkReady chunkReady)
    : m_sink(std::make_unique<JsonSink>(limit, std::move(chunkReady))) {}

BackupJsonStream::~BackupJsonStream() = default;

void BackupJsonStream::begin(const BackupDocument& header) {
    writeOpening(*m_sink, header);
}

void BackupJsonStream::entry(const BackupDocument::EntryRecord& entry) {
    if (m_sink->failed())
        return;
    if (!m_firstEntry)
        m_sink->ch(',');
    m_firstEntry = false;
    writeEntry(*m_sink, entry);
    m_sink->flushIfFull();
}

Status BackupJsonStream::finish(const BackupDocument& header) {
    writeClosing(*m_sink, header);
    return outcome(*m_sink);
}

Status BackupJsonStream::status() const {
    return outcome(*m_sink);
}

} // namespace varnik
