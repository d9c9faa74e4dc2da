#include "Shared/UuidText.h"

#include <cstring>

namespace varnik {

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

int compareIdentifierText(const QUuid& a, const QUuid& b) {
    // The text spells data1, data2, data3 and data4 in that order, each in fixed-width upper-case hex, so
    // comparing the fields as numbers and bytes compares the texts.
    if (a.data1 != b.data1)
        return a.data1 < b.data1 ? -1 : 1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2 ? -1 : 1;
    if (a.data3 != b.data3)
        return a.data3 < b.data3 ? -1 : 1;
    const int bytes = std::memcmp(a.data4, b.data4, sizeof a.data4);
    return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

std::optional<QUuid> parseUuid(QStringView text) {
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        const bool dash = (i == 8 || i == 13 || i == 18 || i == 23);
        if (dash) {
            if (c != u'-')
                return std::nullopt;
            continue;
        }
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    return id;
}

QByteArray uuidBytes(const QUuid& id) {
    return id.toRfc4122();
}

std::optional<QUuid> uuidFromBytes(QByteArrayView bytes) {
    if (bytes.size() != 16)
        return std::nullopt;
    return QUuid::fromRfc4122(bytes);
}

} // namespace varnik
