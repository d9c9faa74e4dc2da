// Feeds arbitrary bytes to the stored attachment list decoder. Whatever the input, decoding must end in a
// list or an AttachmentError, never a crash, hang or unbounded allocation. A list that decodes must be
// valid, must read the same through libplist (the writer's own parser), and must survive a round trip.
#include "Shared/EntryAttachment.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace varnik;

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};

// libplist's UTF-16 reader drops or alters a byte-order mark and the noncharacters U+FFFE and U+FFFF;
// names holding them are compared by the round trip alone.
bool libplistKeepsName(const QString& name) {
    for (const QChar c : name) {
        if (c.unicode() == 0xFEFF || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return false;
    }
    return true;
}

// Whether libplist reads the same names and bytes.
bool sameAsLibplist(const QByteArray& bytes, const QList<EntryAttachment>& list) {
    plist_t parsed = nullptr;
    plist_from_bin(bytes.constData(), static_cast<uint32_t>(bytes.size()), &parsed);
    const std::unique_ptr<void, PlistDeleter> root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_ARRAY)
        return false;
    if (plist_array_get_size(root.get()) != static_cast<uint32_t>(list.size()))
        return false;
    for (uint32_t i = 0; i < static_cast<uint32_t>(list.size()); ++i) {
        const plist_t record = plist_array_get_item(root.get(), i);
        const plist_t name = plist_dict_get_item(record, "filename");
        const plist_t data = plist_dict_get_item(record, "data");
        if (!name || !data)
            return false;
        uint64_t nameLength = 0;
        uint64_t dataLength = 0;
        const char* nameText = plist_get_string_ptr(name, &nameLength);
        const char* dataBytes = plist_get_data_ptr(data, &dataLength);
        if (libplistKeepsName(list[i].filename) &&
            QString::fromUtf8(nameText, qsizetype(nameLength)) != list[i].filename)
            return false;
        if (QByteArray(dataBytes, qsizetype(dataLength)) != list[i].data)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto decoded = EntryAttachment::decode(bytes);
    if (!decoded.ok()) {
        if (!decoded.error().isDomain<AttachmentError>())
            std::abort();
        return 0;
    }
    if (!EntryAttachment::validate(*decoded).ok())
        std::abort();
    if (!sameAsLibplist(bytes, *decoded))
        std::abort();
    const auto encoded = EntryAttachment::encode(*decoded);
    if (!encoded.ok())
        std::abort();
    const auto again = EntryAttachment::decode(*encoded);
    if (!again.ok() || *again != *decoded)
        std::abort();
    return 0;
}
