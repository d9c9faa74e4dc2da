// Reading and validating backup files from hostile bytes. Every document that reads must also encode, and
// encoding is stable after one pass: writing what was read back gives the same bytes again.
#include "Services/Backup/BackupFileIO.h"
#include "Services/Backup/BackupService.h"

#include <cstdint>
#include <cstdlib>

using namespace varnik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto document = BackupFileIO::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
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
