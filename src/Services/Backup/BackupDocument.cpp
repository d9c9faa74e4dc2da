#include "Services/Backup/BackupDocument.h"

#include "Services/Backup/BackupError.h"

namespace varnik {

namespace {

qint64 base64Length(qint64 n) {
    return 4 * ((n + 2) / 3);
}

} // namespace

Status BackupDocument::checkBackupSize(qint64 maximumSize) const {
    qint64 total = 0;
    // Every addend is at most about 4/3 of a size that fits in memory, so the sums below cannot overflow
    // before the comparison stops them.
    const auto add = [&](qint64 amount) {
        if (amount > maximumSize - total)
            return false;
        total += amount;
        return true;
    };
    for (const BoardRecord& board : boards) {
        if (!add(board.name.toUtf8().size()))
            return BackupError::tooLarge;
    }
    for (const EntryRecord& entry : entries) {
        if (!add(entry.content.toUtf8().size()))
            return BackupError::tooLarge;
        for (const auto* bytes : {&entry.richTextData, &entry.attachmentData}) {
            if (!*bytes)
                continue;
            const qint64 n = (*bytes)->size();
            if (n > maximumSize || !add(base64Length(n)))
                return BackupError::tooLarge;
        }
    }
    return {};
}

} // namespace varnik
