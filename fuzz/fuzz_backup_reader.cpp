// Reading and validating backup files from hostile bytes. The streaming reader must read exactly what the
// tree-based reading it replaced reads (QJsonDocument, then records), whole or pulled in small chunks. Every
// document that reads must also encode, and encoding is stable after one pass: writing what was read back
// gives the same bytes again.
#include "Services/Backup/BackupFileIO.h"
#include "Services/Backup/BackupJsonReader.h"
#include "Services/Backup/BackupService.h"
#include "Support/BackupJsonThroughTree.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace varnik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    auto document = BackupFileIO::decode(input);
    const auto tree = test::readBackupJsonThroughTree(input);
    if (bool(tree) != document.ok() || (tree && !(*tree == *document)))
        std::abort();
    // The chunk size comes from the input, so chunk boundaries fall everywhere.
    const qsizetype chunk = size > 0 ? 1 + data[0] % 7 : 1;
    qsizetype at = 0;
    auto chunked = readBackupJson([&](char* into, qint64 room) -> qint64 {
        const qsizetype n = std::min({chunk, qsizetype(room), input.size() - at});
        std::memcpy(into, input.constData() + at, std::size_t(n));
        at += n;
        return n;
    });
    if (chunked.ok() != document.ok() || (chunked.ok() && !(*chunked == *document)))
        std::abort();
    if (!document)
        return 0;
    (void)BackupService::validate(*document);
    auto bytes = BackupFileIO::encode(*document);
    if (!bytes)
        return 0; // a date that is no finite number, or over the budget
    auto again = BackupFileIO::decode(*bytes);
    if (!again)
        std::abort();
    auto rewritten = BackupFileIO::encode(*again);
    if (!rewritten || *rewritten != *bytes)
        std::abort();
    return 0;
}
