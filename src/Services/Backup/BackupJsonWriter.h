#pragma once

#include "Services/Backup/BackupDocument.h"
#include "Shared/FileSafety.h"
#include "Shared/Result.h"

#include <QByteArray>

namespace varnik {

// Writes a document in the backup file's exact form: compact UTF-8 JSON, keys in ascending order, dates as
// the shortest text that reads back as the same double, upper-case identifiers, padded Base64, absent
// values left out and "/" written as "\/". Stops with BackupError::tooLarge as soon as the text passes
// `limit` bytes, and fails with BackupError::invalidDocument for a date that is not a finite number.
Result<QByteArray> writeBackupJson(const BackupDocument& document, qint64 limit);
// The same text handed to `append` piece by piece as it is produced, so it is never held whole. An error of
// `append` ends the writing and is returned unchanged.
Status writeBackupJson(const BackupDocument& document, qint64 limit, const FileSafety::AppendBytes& append);

} // namespace varnik
