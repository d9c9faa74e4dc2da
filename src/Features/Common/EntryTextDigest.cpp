/*
 * Hashes an entry's kind, content and optional formatted text into one string, and checks whether
 * a string has that shape.
 */
#include "Features/Common/EntryTextDigest.h"

#include "Models/Entry.h"

#include <QCryptographicHash>

#include <algorithm>

namespace varnik::EntryTextDigest {

QByteArray of(const Entry& entry) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(entry.type() == EntryType::todo ? QByteArrayView("todo") : QByteArrayView("text"));
    const QByteArray content = entry.content().toUtf8();
    // The length in UTF-8 bytes marks where the content ends: "ab" goes in as "2:ab", so bytes
    // moved between content and formatted text change what is hashed.
    hash.addData(QByteArray::number(content.size()).append(':'));
    hash.addData(content);
    // Absent formatted text adds nothing, while an empty one adds "0:".
    if (const auto& rich = entry.richTextData()) {
        hash.addData(QByteArray::number(rich->size()).append(':'));
        hash.addData(*rich);
    }
    return hash.result().toHex();
}

bool isWellFormed(const QByteArray& digest) {
    return digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace varnik::EntryTextDigest
