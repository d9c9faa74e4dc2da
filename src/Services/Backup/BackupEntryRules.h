#pragma once

#include "Services/Backup/BackupDocument.h"

#include <QSet>
#include <QUuid>

namespace varnik {

// Whether one entry keeps the rules of a document of `schemaVersion` whose boards have `boardIds`: the part
// of BackupService::validate that looks at a single entry, for writers that never hold every entry at once.
bool backupEntryIsValid(const BackupDocument::EntryRecord& entry, qint64 schemaVersion,
                        const QSet<QUuid>& boardIds);

} // namespace varnik
