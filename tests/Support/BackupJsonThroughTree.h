#pragma once

#include "Services/Backup/BackupDocument.h"

#include <QByteArray>

#include <optional>

namespace varnik::test {

// The backup reader as it was built on QJsonDocument: the parse tree first, then the records from it. The
// streaming reader must read exactly what this reads, and refuse what it refuses.
std::optional<BackupDocument> readBackupJsonThroughTree(const QByteArray& bytes);

} // namespace varnik::test
