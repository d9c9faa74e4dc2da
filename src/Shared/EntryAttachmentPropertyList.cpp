/*
 * Converts between a list of attachments and its property list bytes: writing goes through
 * libplist, reading through ListReader, which parses the bytes itself. Its read() must take the
 * field widths, object count and table position from the trailer first, because objectAt and refAt
 * depend on them. It then locates the values of each record, and only after every record has
 * passed does it decode the ids and names and copy the data, so the limits are applied before the
 * large copies.
 */
#include "Shared/EntryAttachmentPropertyList.h"

#include "Shared/UuidText.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace varnik::AttachmentPropertyList {

namespace {

// plist_free releases a whole tree, so only the root may be held this way; a node already added to
// a parent is freed with it.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// A bounded reader of bplist00 documents of the one shape a stored list has. It never recurses, checks every
// offset, count and reference against the bytes, and copies only the three values of each record, so
// malformed or hostile input costs at most linear time and memory.
class ListReader {
public:
    explicit ListReader(const QByteArray& bytes)
        : m_bytes(bytes)
        , m_data(reinterpret_cast<const unsigned char*>(bytes.constData()))
        , m_size(static_cast<quint64>(bytes.size())) {}

    Result<QList<EntryAttachment>> read();

private:
    static constexpr quint64 trailerSize = 32;
    static constexpr quint64 maximumObjects = 4096;         // a list of three records needs about twenty
    static constexpr quint64 maximumDictionaryEntries = 16; // a record has three keys

    struct Object {
        unsigned char type = 0; // high nibble of the marker
        unsigned char low = 0;  // low nibble
        quint64 count = 0;      // elements, characters or bytes
        quint64 payload = 0;    // offset of the payload
        quint64 payloadBytes = 0;
    };

    // Reads a big-endian number of one to eight bytes: 0x01 0x2C with width 2 gives 300. The room
    // left is found by subtraction, after offset is known to be within m_size, because offset +
    // width could wrap around for a huge offset.
    bool readUInt(quint64 offset, quint64 width, quint64& value) const {
        if (width == 0 || width > 8 || offset > m_size || width > m_size - offset)
            return false;
        value = 0;
        for (quint64 i = 0; i < width; ++i)
            value = (value << 8) | m_data[offset + i];
        return true;
    }
    bool objectAt(quint64 index, Object& object) const;
    bool refAt(quint64 offset, quint64& index) const {
        return readUInt(offset, m_refSize, index) && index < m_count;
    }
    // Arrays (0xA) and dictionaries (0xD) are not scalars, so a record's value can never lead to a
    // further level of objects.
    static bool isScalar(const Object& o) {
        switch (o.type) {
        case 0x0:
        case 0x1:
        case 0x2:
        case 0x3:
        case 0x4:
        case 0x5:
        case 0x6:
        case 0x8:
            return true;
        default:
            return false;
        }
    }
    // The text of a string object; absent for another type or an ASCII string with a byte over 0x7F.
    std::optional<QString> stringOf(const Object& o) const;

    // Held by reference, so the byte array must outlive the reader.
    const QByteArray& m_bytes;
    const unsigned char* m_data;
    quint64 m_size;
    // These stay zero until read() has parsed the trailer; with m_count at zero, objectAt refuses
    // every index.
    quint64 m_offsetSize = 0;
    quint64 m_refSize = 0;
    quint64 m_count = 0;
    quint64 m_top = 0;
    quint64 m_table = 0;
};

bool ListReader::objectAt(quint64 index, Object& object) const {
    quint64 offset = 0;
    // The product cannot overflow or reach the trailer, because read() has checked that m_count
    // entries of this width fit between the table's start and the trailer.
    if (index >= m_count || !readUInt(m_table + index * m_offsetSize, m_offsetSize, offset))
        return false;
    // Objects lie between the header and the offset table.
    if (offset < 8 || offset >= m_table)
        return false;
    const unsigned char marker = m_data[offset];
    object.type = marker >> 4;
    object.low = marker & 0x0F;
    quint64 next = offset + 1;
    quint64 count = object.low;
    // A low nibble of 0xF means that the count follows as an integer object of its own. For 0x5F
    // 0x10 0x14 the integer is one byte wide, count becomes 20 and next moves to offset + 3, where
    // the characters start.
    const auto readCount = [&]() -> bool {
        if (object.low != 0x0F)
            return true;
        if (next >= m_table)
            return false;
        const unsigned char intMarker = m_data[next];
        if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3)
            return false;
        const quint64 width = quint64(1) << (intMarker & 0x0F);
        if (!readUInt(next + 1, width, count))
            return false;
        next += 1 + width;
        return true;
    };
    quint64 bytes = 0;
    switch (object.type) {
    case 0x0:
        if (marker != 0x00 && marker != 0x08 && marker != 0x09 && marker != 0x0F)
            return false;
        break;
    case 0x1:
    case 0x2:
        if (object.low > 4)
            return false;
        // The low nibble is an exponent: 3 means eight bytes, and 4, the largest accepted,
        // sixteen.
        bytes = quint64(1) << object.low;
        break;
    case 0x3:
        if (marker != 0x33)
            return false;
        bytes = 8;
        break;
    case 0x4:
    case 0x5:
        if (!readCount())
            return false;
        bytes = count;
        break;
    case 0x6:
        // Without the bound on count the doubling could wrap: 2^63 characters would come out as 0
        // bytes and pass the room check below.
        if (!readCount() || count > m_size)
            return false;
        bytes = count * 2;
        break;
    case 0x8:
        bytes = quint64(object.low) + 1;
        break;
    case 0xA:
        if (!readCount() || count > m_size)
            return false;
        bytes = count * m_refSize;
        break;
    case 0xD:
        if (!readCount() || count > m_size)
            return false;
        // The payload holds all key references and then all value references: three entries with
        // one-byte references take six bytes, and the value for key k is at position 3 + k.
        bytes = count * 2 * m_refSize;
        break;
    default:
        return false;
    }
    // readCount can move next beyond the table's start, so that is tested first to keep the
    // subtraction from wrapping.
    if (next > m_table || bytes > m_table - next)
        return false;
    object.count = count;
    object.payload = next;
    object.payloadBytes = bytes;
    return true;
}

std::optional<QString> ListReader::stringOf(const Object& o) const {
    if (o.type == 0x5) {
        const char* text = reinterpret_cast<const char*>(m_data + o.payload);
        for (quint64 i = 0; i < o.count; ++i) {
            if (static_cast<unsigned char>(text[i]) > 0x7F)
                return std::nullopt;
        }
        return QString::fromLatin1(text, static_cast<qsizetype>(o.count));
    }
    // The units are stored big-endian and are put together byte by byte, whatever the host's
    // order: 0x20 0x26 gives U+2026. objectAt has already checked that the payload lies within the
    // bytes.
    if (o.type == 0x6) {
        QString text(static_cast<qsizetype>(o.count), Qt::Uninitialized);
        QChar* out = text.data();
        for (quint64 i = 0; i < o.count; ++i)
            out[i] = QChar(char16_t((m_data[o.payload + 2 * i] << 8) | m_data[o.payload + 2 * i + 1]));
        return text;
    }
    return std::nullopt;
}

Result<QList<EntryAttachment>> ListReader::read() {
    // The least possible size is 41 bytes: the header, one byte of object and the trailer. Testing
    // it first also keeps memcmp and the trailer offset in range.
    if (m_size < 8 + 1 + trailerSize || std::memcmp(m_data, "bplist00", 8) != 0)
        return AttachmentError::invalidData;
    const quint64 trailer = m_size - trailerSize;
    // Bytes 6 and 7 of the trailer give the widths of table entries and references; three
    // eight-byte numbers follow and fill it to its end.
    m_offsetSize = m_data[trailer + 6];
    m_refSize = m_data[trailer + 7];
    if (!readUInt(trailer + 8, 8, m_count) || !readUInt(trailer + 16, 8, m_top) ||
        !readUInt(trailer + 24, 8, m_table))
        return AttachmentError::invalidData;
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        return AttachmentError::invalidData;
    if (m_count == 0 || m_top >= m_count || m_table < 9 || m_table > trailer)
        return AttachmentError::invalidData;
    // Dividing the room instead of multiplying the count keeps a huge count from overflowing.
    if (m_count > (trailer - m_table) / m_offsetSize)
        return AttachmentError::invalidData;

    Object root;
    if (!objectAt(m_top, root) || root.type != 0xA)
        return AttachmentError::invalidData;
    // More records than a list may hold cannot be valid; refusing them here also bounds the work below.
    if (root.count > quint64(EntryAttachment::maximumCount))
        return AttachmentError::tooLarge;
    // Comes after the test of the root's count, so a list with too many records is reported as
    // tooLarge even when its object count is also over the bound.
    if (m_count > maximumObjects)
        return AttachmentError::invalidData;

    struct Located {
        Object id;
        Object filename;
        Object data;
    };
    // Holds positions only; the payloads stay in m_bytes until every record has been accepted.
    QList<Located> located;
    // Bytes the records refer to, counting an object shared by several records once per use.
    quint64 referenced = 0;
    for (quint64 i = 0; i < root.count; ++i) {
        quint64 itemIndex = 0;
        Object item;
        if (!refAt(root.payload + i * m_refSize, itemIndex) || !objectAt(itemIndex, item) || item.type != 0xD)
            return AttachmentError::invalidData;
        if (item.count > maximumDictionaryEntries)
            return AttachmentError::invalidData;
        std::optional<Object> id;
        std::optional<Object> filename;
        std::optional<Object> data;
        for (quint64 k = 0; k < item.count; ++k) {
            quint64 keyIndex = 0;
            quint64 valueIndex = 0;
            Object key;
            Object value;
            if (!refAt(item.payload + k * m_refSize, keyIndex) ||
                !refAt(item.payload + (item.count + k) * m_refSize, valueIndex) || !objectAt(keyIndex, key) ||
                !objectAt(valueIndex, value))
                return AttachmentError::invalidData;
            const auto keyText = stringOf(key);
            if (!keyText || !isScalar(value))
                return AttachmentError::invalidData;
            // Ignored extra keys count as well. Three records sharing one data object of 10 MB add
            // 30 MB, which is what copying them would take. Each payload is smaller than the
            // input, so the sum cannot wrap before the test.
            referenced += key.payloadBytes + value.payloadBytes;
            if (referenced > quint64(EntryAttachment::maximumStoredSize))
                return AttachmentError::tooLarge;
            // A repeated key: the first one counts.
            if (*keyText == QLatin1String("id") && !id)
                id = value;
            else if (*keyText == QLatin1String("filename") && !filename)
                filename = value;
            else if (*keyText == QLatin1String("data") && !data)
                data = value;
        }
        // Only the type of data is checked here; an id or filename that is not a string fails in
        // stringOf below.
        if (!id || !filename || !data || data->type != 0x4)
            return AttachmentError::invalidData;
        located.append({*id, *filename, *data});
    }

    QList<EntryAttachment> list;
    list.reserve(located.size());
    for (const Located& record : located) {
        const auto idText = stringOf(record.id);
        const auto name = stringOf(record.filename);
        if (!idText || !name)
            return AttachmentError::invalidData;
        const auto id = parseUuid(*idText);
        if (!id)
            return AttachmentError::invalidData;
        // For a data object count equals the payload size that objectAt checked, so sliced stays
        // within the array as it requires.
        list.append(EntryAttachment{*id, *name,
                                    m_bytes.sliced(static_cast<qsizetype>(record.data.payload),
                                                   static_cast<qsizetype>(record.data.count))});
    }
    return list;
}

} // namespace

Result<QByteArray> write(const QList<EntryAttachment>& list) {
    PlistPtr root(plist_new_array());
    for (const auto& attachment : list) {
        // Each plist_dict_set_item and the final append hand ownership to the parent. No return
        // lies between creating the record and appending it, so root frees everything.
        const plist_t record = plist_new_dict();
        plist_dict_set_item(record, "id", plist_new_string(uuidText(attachment.id).toUtf8().constData()));
        plist_dict_set_item(record, "filename", plist_new_string(attachment.filename.toUtf8().constData()));
        plist_dict_set_item(
            record, "data",
            plist_new_data(attachment.data.constData(), static_cast<uint64_t>(attachment.data.size())));
        plist_array_append_item(root.get(), record);
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes)
        return AttachmentError::invalidData;
    // QByteArray makes its own copy, so the buffer allocated by libplist can be released right
    // after.
    QByteArray result(bytes, static_cast<qsizetype>(length));
    std::free(bytes);
    return result;
}

Result<QList<EntryAttachment>> read(const QByteArray& bytes) {
    return ListReader(bytes).read();
}

} // namespace varnik::AttachmentPropertyList
