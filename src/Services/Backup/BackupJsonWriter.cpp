#include "Services/Backup/BackupJsonWriter.h"

#include "Services/Backup/BackupError.h"
#include "Services/Backup/JsonTextEncoding.h"

#include <algorithm>
#include <optional>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace varnik {

namespace backupjson {

// Appends to one buffer and refuses, once and for good, anything that would take the text past the limit.
// With an `append` function the buffer is handed on whenever it fills, so the text is never held whole.
// The buffer is kept at its full allocated size and written through a cursor (`m_used`), so appending is
// a bounds check and a copy.
class JsonSink {
public:
    JsonSink(qint64 limit, qint64 expectedSize, FileSafety::AppendBytes append = {})
        : m_limit(limit)
        , m_append(std::move(append)) {
        m_out.resize(static_cast<qsizetype>(std::min({expectedSize, limit, m_append ? chunkSize : limit})));
    }
    // Hands each full buffer to `handOff`, which may take it and leave another in its place.
    JsonSink(qint64 limit, BackupJsonStream::ChunkReady handOff)
        : m_limit(limit)
        , m_handOff(std::move(handOff)) {
        m_out.resize(static_cast<qsizetype>(std::min(chunkSize, limit)));
    }

    bool failed() const { return m_overflow || m_badNumber || m_appendError; }
    bool overflowed() const { return m_overflow; }
    const std::optional<Error>& appendError() const { return m_appendError; }
    QByteArray take() {
        m_out.resize(m_used);
        m_used = 0;
        return std::move(m_out);
    }

    // Hands the buffer on once it holds a chunk; called between records.
    void flushIfFull() {
        if ((m_append || m_handOff) && m_used >= chunkSize)
            flush();
    }
    void flush() {
        if ((!m_append && !m_handOff) || failed() || m_used == 0)
            return;
        m_flushed += m_used;
        m_out.resize(m_used);
        if (Status appended = m_handOff ? m_handOff(m_out) : m_append(m_out); !appended)
            m_appendError = appended.error();
        // The buffer left here (the same one, a used one or none) is written from its start again.
        m_used = 0;
        m_out.resize(std::max(m_out.capacity(), static_cast<qsizetype>(chunkSize)));
    }

    void raw(const char* data, qsizetype size) {
        if (!fits(size))
            return;
        std::memcpy(roomFor(size), data, static_cast<std::size_t>(size));
        m_used += size;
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
        if (failed())
            return;
        // Most texts are plain ASCII: their UTF-8 is their UTF-16 narrowed, made here without a copy.
        const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
        const jsontext::Utf16Scan scan = jsontext::scanUtf16(chars, text.size());
        if (!scan.ascii) {
            utf8String(text.toUtf8());
            return;
        }
        escapedString(text.size(), scan.escapes,
                      [&](char* dst) { return jsontext::writeEscapedAscii(chars, text.size(), dst); });
    }

    void utf8String(QByteArrayView utf8) {
        escapedString(utf8.size(), jsontext::escapesInUtf8(utf8.data(), utf8.size()),
                      [&](char* dst) { return jsontext::writeEscapedUtf8(utf8.data(), utf8.size(), dst); });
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
        // "/" is a Base64 digit and is written "\/" like in any other string, so the exact length is known
        // only once the digits are made. When even a text of nothing but slashes would fit, the digits are
        // encoded straight into the output in one pass and the length checked after; otherwise the slashes
        // are counted first, so the limit stays exact and an oversized payload is never made text.
        const qint64 digits = 4 * ((qint64(bytes.size()) + 2) / 3);
        qint64 space = 2 * digits + 2;
        if (space > room()) {
            space = digits + jsontext::base64Slashes(src, bytes.size()) + 2;
            if (!fits(space))
                return;
        }
        char* const first = roomFor(static_cast<qsizetype>(space));
        char* dst = first;
        *dst++ = '"';
        dst = jsontext::writeBase64Escaped(src, bytes.size(), dst);
        *dst++ = '"';
        m_used += dst - first;
    }

private:
    // Writes a string of `size` units of which `escapes` are escaped, with its quotes, through `write`,
    // which writes the escaped units at the pointer it is given and returns the end. Far from the limit
    // the room for the longest escapes is made; near it the exact length is counted first.
    template <class Write> void escapedString(qsizetype size, qsizetype escapes, Write write) {
        if (failed())
            return;
        qint64 space = qint64(size) + 2 + qint64(escapes) * (jsontext::maximumEscapedBytes - 1);
        if (space > room() && escapes > 0) {
            // Near the limit: make the text in a buffer of its own and take its exact length.
            QByteArray exact(static_cast<qsizetype>(space), Qt::Uninitialized);
            exact.resize(write(exact.data()) - exact.data());
            if (fits(exact.size() + 2)) {
                ch('"');
                raw(exact.constData(), exact.size());
                ch('"');
            }
            return;
        }
        if (!fits(space))
            return;
        char* const first = roomFor(static_cast<qsizetype>(space));
        char* dst = first;
        *dst++ = '"';
        dst = write(dst);
        *dst++ = '"';
        m_used += dst - first;
    }

    // Whether `size` more bytes stay within the limit; marks the text as too large when not.
    bool fits(qint64 size) {
        if (failed())
            return false;
        if (size > room()) {
            m_overflow = true;
            return false;
        }
        return true;
    }

    // The buffer's first free byte, after growing it so `size` more bytes fit.
    char* roomFor(qsizetype size) {
        if (m_out.size() - m_used < size)
            m_out.resize(std::max(m_used + size, m_out.size() * 2));
        return m_out.data() + m_used;
    }

    // Big enough that each write call moves a lot, small enough to stay in the caches' reach.
    static constexpr qint64 chunkSize = 4 << 20;

    qint64 room() const { return m_limit - m_flushed - m_used; }

    QByteArray m_out;
    qsizetype m_used = 0;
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
