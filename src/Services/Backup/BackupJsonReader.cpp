#include "Services/Backup/BackupJsonReader.h"

#include "Services/Backup/BackupError.h"
#include "Shared/BoardNameLimit.h"
#include "Shared/UuidText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>

namespace varnik {

namespace {

constexpr std::array<signed char, 256> base64Table() {
    std::array<signed char, 256> table{};
    for (auto& v : table)
        v = -1;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return table;
}

using Kind = JsonPullReader::Kind;

// What the last value of a field was. Keys may repeat, and as in QJsonDocument the last one counts, so a
// field's value is judged once its object is read.
enum class Slot : quint8 { missing, null, bad, set };

class DocumentReader;

// One field of a record: its key, whether it must be there (not null), and how its value is read.
template <class Record> struct FieldRule {
    std::string_view key;
    bool isRequired;
    Slot (*read)(DocumentReader& reader, Record& record);
};

// Maps the JSON text to records as it is read, judging each field by its last value.
class DocumentReader {
public:
    explicit DocumentReader(JsonPullReader& in)
        : m_in(in) {}

    // The members of the object just opened, each read by the rule of its key (others read past); whether
    // every field's last value is good.
    template <class Record, std::size_t N>
    bool members(Record& record, const std::array<FieldRule<Record>, N>& rules) {
        std::array<Slot, N> slots{};
        while (m_in.nextMember()) {
            const int index = ruleIndex(rules);
            if (index < 0)
                m_in.skipValue();
            else
                slots[std::size_t(index)] = rules[std::size_t(index)].read(*this, record);
        }
        if (m_in.failed())
            return false;
        for (std::size_t i = 0; i < N; ++i) {
            if (slots[i] == Slot::bad || (rules[i].isRequired && slots[i] != Slot::set))
                return false;
        }
        return true;
    }

    Slot string(QString& out) {
        return value(Kind::string, out, &JsonPullReader::readString,
                     [this](const JsonStringSpan& text) { return decoded(text); });
    }

    // A string of at most `maximumLength` UTF-16 units. A longer one stops the reading as soon as it is
    // seen, and tooLong() holds: no unit takes more than six bytes of text ("\uXXXX"), so a text of more
    // bytes than that is refused before the rest of it, or of the file, is read.
    Slot boundedString(QString& out, qsizetype maximumLength) {
        const auto read = [maximumLength](JsonPullReader& in) {
            return in.readBoundedString(maximumLength * maximumBytesPerUnit);
        };
        return value(Kind::string, out, read, [this, maximumLength](const JsonStringSpan& text) {
            auto value = decoded(text);
            if (value && value->size() > maximumLength) {
                m_tooLong = true;
                m_in.fail();
                return std::optional<QString>();
            }
            return value;
        });
    }

    // Whether the reading stopped at a string longer than its field allows.
    bool tooLong() const { return m_tooLong || m_in.tooLong(); }

    Slot number(double& out) {
        return value(Kind::number, out, &JsonPullReader::readNumber,
                     [](const JsonNumber& number) { return std::optional(number.toDouble()); });
    }

    // Whole and within 64 bits, as QJsonValue::toInteger takes it.
    Slot integer(qint64& out) {
        return value(Kind::number, out, &JsonPullReader::readNumber, [](const JsonNumber& number) {
            return number.isInteger ? std::optional(number.integer) : std::nullopt;
        });
    }

    Slot boolean(bool& out) {
        return value(Kind::boolean, out, &JsonPullReader::readBool,
                     [](bool value) { return std::optional(value); });
    }

    Slot uuid(QUuid& out) {
        return value(Kind::string, out, &JsonPullReader::readString, [this](const JsonStringSpan& text) {
            if (!text.plain()) {
                const auto value = decoded(text);
                return value ? parseUuid(*value) : std::nullopt;
            }
            // Widened in place rather than made a string: every record holds identifiers.
            std::array<char16_t, 36> wide{};
            if (text.size != qsizetype(wide.size()))
                return std::optional<QUuid>();
            std::copy_n(text.data, wide.size(), wide.begin());
            return parseUuid(QStringView(wide.data(), qsizetype(wide.size())));
        });
    }

    Slot type(EntryType& out) {
        return value(Kind::string, out, &JsonPullReader::readString, [this](const JsonStringSpan& text) {
            const auto value =
                text.plain() ? std::optional(QString::fromLatin1(text.bytes())) : decoded(text);
            return value ? entryTypeFromRawValue(*value) : std::nullopt;
        });
    }

    Slot bytes(QByteArray& out) {
        return value(Kind::string, out, &JsonPullReader::readString,
                     [this](const JsonStringSpan& text) { return base64(text); });
    }

    // An optional field: null reads as absent, like a missing key.
    template <class T> Slot optionalValue(std::optional<T>& out, Slot (DocumentReader::*read)(T&)) {
        T value{};
        const Slot slot = (this->*read)(value);
        if (slot == Slot::set)
            out = std::move(value);
        else
            out.reset();
        return slot;
    }

    // An array of objects read by `rules`; any other element, or a record that does not read, makes the
    // whole array bad (it is still read through, as a later key of the same name may replace it).
    template <class Record, std::size_t N>
    Slot records(std::vector<Record>& out, const std::array<FieldRule<Record>, N>& rules) {
        if (const Slot slot = expect(Kind::array); slot != Slot::set)
            return slot;
        out.clear();
        if (!m_in.beginArray())
            return Slot::bad;
        bool good = true;
        while (m_in.nextElement()) {
            if (!good || m_in.peek() != Kind::object) {
                m_in.skipValue();
                good = false;
                continue;
            }
            Record record;
            good = m_in.beginObject() && members(record, rules);
            if (good)
                out.push_back(std::move(record));
        }
        if (m_in.failed() || !good) {
            out = {};
            return Slot::bad;
        }
        return Slot::set;
    }

private:
    // The rule for the key just read, or -1.
    template <class Record, std::size_t N> int ruleIndex(const std::array<FieldRule<Record>, N>& rules) {
        const JsonStringSpan key = m_in.key();
        QByteArray decodedKey;
        QByteArrayView name = key.bytes();
        if (!key.escaped) {
            if (!key.ascii)
                return -1; // the bytes themselves are compared: beyond ASCII they name no field
        } else {
            // A key with escapes (checked already) names a field when its characters spell the name.
            const auto text = JsonPullReader::decodeString(key);
            if (!text ||
                std::any_of(text->cbegin(), text->cend(), [](QChar c) { return c.unicode() >= 0x80; }))
                return -1;
            decodedKey = text->toLatin1();
            name = decodedKey;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (std::size_t(name.size()) == rules[i].key.size() &&
                std::memcmp(name.data(), rules[i].key.data(), rules[i].key.size()) == 0)
                return int(i);
        }
        return -1;
    }

    // The value ahead as far as its kind goes: null (read), another kind than `wanted` (read past), or the
    // wanted kind, still to be read.
    Slot expect(Kind wanted) {
        const auto kind = m_in.peek();
        if (!kind)
            return Slot::bad;
        if (*kind == Kind::null)
            return m_in.readNull() ? Slot::null : Slot::bad;
        if (*kind != wanted) {
            m_in.skipValue();
            return Slot::bad;
        }
        return Slot::set;
    }

    // A string's text that is not valid JSON stops the reading; one of the wrong form is just a bad value.
    std::optional<QString> decoded(const JsonStringSpan& text) {
        auto decoded = JsonPullReader::decodeString(text);
        if (!decoded)
            m_in.fail();
        return decoded;
    }

    // The value ahead, of kind `wanted`, read by `read` and made the field's value by `convert`: null, bad
    // (another kind, or nothing `convert` can use) or set.
    template <class T, class Read, class Convert>
    Slot value(Kind wanted, T& out, Read read, Convert convert) {
        if (const Slot slot = expect(wanted); slot != Slot::set)
            return slot;
        const auto raw = std::invoke(read, m_in);
        if (!raw)
            return Slot::bad;
        std::optional<T> converted = convert(*raw);
        if (!converted)
            return Slot::bad;
        out = std::move(*converted);
        return Slot::set;
    }

    // Base64 text as the writer leaves it ("/" written "\/") decodes straight from the bytes; any other
    // escape or character takes the general way: the string's characters, as Latin-1, decoded strictly.
    std::optional<QByteArray> base64(const JsonStringSpan& text) {
        if (text.ascii) {
            if (!text.escaped)
                return decodeStrictBase64(text.bytes());
            m_scratch.resize(text.size);
            char* dst = m_scratch.data();
            const char* p = text.data;
            const char* const end = p + text.size;
            bool slashesOnly = true;
            while (p < end) {
                const auto* backslash = static_cast<const char*>(std::memchr(p, '\\', std::size_t(end - p)));
                const char* const run = backslash ? backslash : end;
                std::memcpy(dst, p, std::size_t(run - p));
                dst += run - p;
                if (!backslash)
                    break;
                if (end - backslash < 2 || backslash[1] != '/') {
                    slashesOnly = false;
                    break;
                }
                *dst++ = '/';
                p = backslash + 2;
            }
            if (slashesOnly)
                return decodeStrictBase64(QByteArrayView(m_scratch.constData(), dst - m_scratch.constData()));
        }
        const auto value = decoded(text);
        if (!value)
            return std::nullopt;
        return decodeStrictBase64(value->toLatin1());
    }

    static constexpr qsizetype maximumBytesPerUnit = 6;

    JsonPullReader& m_in;
    QByteArray m_scratch; // Base64 text without its escapes, reused
    bool m_tooLong = false;
};

using Board = BackupDocument::BoardRecord;
using Entry = BackupDocument::EntryRecord;
using Reader = DocumentReader;

constexpr std::array<FieldRule<Board>, 10> boardRules{{
    {"id", true, [](Reader& in, Board& r) { return in.uuid(r.id); }},
    {"name", true,
     [](Reader& in, Board& r) { return in.boundedString(r.name, BoardNameLimit::maximumLength); }},
    {"createdAt", true, [](Reader& in, Board& r) { return in.number(r.createdAt); }},
    {"updatedAt", true, [](Reader& in, Board& r) { return in.number(r.updatedAt); }},
    {"sortOrder", true, [](Reader& in, Board& r) { return in.integer(r.sortOrder); }},
    {"isSystem", true, [](Reader& in, Board& r) { return in.boolean(r.isSystem); }},
    {"systemIdentifier", false,
     [](Reader& in, Board& r) { return in.optionalValue(r.systemIdentifier, &Reader::string); }},
    {"icon", false, [](Reader& in, Board& r) { return in.optionalValue(r.icon, &Reader::string); }},
    {"iconColor", false, [](Reader& in, Board& r) { return in.optionalValue(r.iconColor, &Reader::string); }},
    {"isArchived", false,
     [](Reader& in, Board& r) { return in.optionalValue(r.isArchived, &Reader::boolean); }},
}};

constexpr std::array<FieldRule<Entry>, 15> entryRules{{
    {"id", true, [](Reader& in, Entry& r) { return in.uuid(r.id); }},
    {"boardID", true, [](Reader& in, Entry& r) { return in.uuid(r.boardID); }},
    {"type", true, [](Reader& in, Entry& r) { return in.type(r.type); }},
    {"content", true, [](Reader& in, Entry& r) { return in.string(r.content); }},
    {"richTextData", false,
     [](Reader& in, Entry& r) { return in.optionalValue(r.richTextData, &Reader::bytes); }},
    {"createdAt", true, [](Reader& in, Entry& r) { return in.number(r.createdAt); }},
    {"updatedAt", true, [](Reader& in, Entry& r) { return in.number(r.updatedAt); }},
    {"sortOrder", true, [](Reader& in, Entry& r) { return in.integer(r.sortOrder); }},
    {"isCompleted", true, [](Reader& in, Entry& r) { return in.boolean(r.isCompleted); }},
    {"completedAt", false,
     [](Reader& in, Entry& r) { return in.optionalValue(r.completedAt, &Reader::number); }},
    {"dueDay", false, [](Reader& in, Entry& r) { return in.optionalValue(r.dueDay, &Reader::integer); }},
    {"dueDate", false, [](Reader& in, Entry& r) { return in.optionalValue(r.dueDate, &Reader::number); }},
    {"dueStartDate", false,
     [](Reader& in, Entry& r) { return in.optionalValue(r.dueStartDate, &Reader::number); }},
    {"reminderDate", false,
     [](Reader& in, Entry& r) { return in.optionalValue(r.reminderDate, &Reader::number); }},
    {"attachmentData", false,
     [](Reader& in, Entry& r) { return in.optionalValue(r.attachmentData, &Reader::bytes); }},
}};

constexpr std::array<FieldRule<BackupDocument>, 5> documentRules{{
    {"schemaVersion", true, [](Reader& in, BackupDocument& d) { return in.integer(d.schemaVersion); }},
    {"exportedAt", true, [](Reader& in, BackupDocument& d) { return in.number(d.exportedAt); }},
    {"appVersion", true,
     [](Reader& in, BackupDocument& d) {
         return in.boundedString(d.appVersion, BackupDocument::maximumVersionLength);
     }},
    {"boards", true, [](Reader& in, BackupDocument& d) { return in.records(d.boards, boardRules); }},
    {"entries", true, [](Reader& in, BackupDocument& d) { return in.records(d.entries, entryRules); }},
}};

// A string longer than its field allows is told apart from any other fault: the reading stopped there.
Result<BackupDocument> readDocument(JsonPullReader& in) {
    DocumentReader reader(in);
    BackupDocument document;
    if (!in.beginDocumentObject() || !reader.members(document, documentRules) || !in.endDocument())
        return reader.tooLong() ? BackupError::textTooLong : BackupError::invalidDocument;
    return document;
}

} // namespace

std::optional<QByteArray> decodeStrictBase64(QByteArrayView text) {
    static constexpr auto table = base64Table();
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return std::nullopt;
    qsizetype fill = 0;
    if (size > 0 && text[size - 1] == '=')
        fill = (size > 1 && text[size - 2] == '=') ? 2 : 1;
    QByteArray out;
    out.resize(size / 4 * 3 - fill);
    char* dst = out.data();
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype body = size - (fill > 0 ? 4 : 0);
    for (qsizetype i = 0; i < body; i += 4) {
        const int a = table[src[i]], b = table[src[i + 1]], c = table[src[i + 2]], d = table[src[i + 3]];
        if ((a | b | c | d) < 0)
            return std::nullopt;
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | quint32(d);
        *dst++ = char(v >> 16);
        *dst++ = char(v >> 8);
        *dst++ = char(v);
    }
    if (fill > 0) {
        const qsizetype i = size - 4;
        const int a = table[src[i]], b = table[src[i + 1]];
        const int c = fill == 1 ? table[src[i + 2]] : 0;
        if ((a | b | c) < 0)
            return std::nullopt;
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6);
        // The bits below the last whole byte must be zero, so every byte string has one spelling.
        if ((fill == 2 && (v & 0xFFFF) != 0) || (fill == 1 && (v & 0xFF) != 0))
            return std::nullopt;
        *dst++ = char(v >> 16);
        if (fill == 1)
            *dst++ = char(v >> 8);
    }
    return out;
}

Result<BackupDocument> readBackupJson(QByteArray bytes) {
    JsonPullReader reader{QByteArrayView(bytes)};
    return readDocument(reader);
}

Result<BackupDocument> readBackupJson(const JsonPullReader::ReadMore& readMore) {
    JsonPullReader reader(readMore);
    return readDocument(reader);
}

} // namespace varnik
