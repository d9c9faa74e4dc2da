#pragma once

#include "Shared/Result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace varnik::TemporaryAttachmentFiles {

// The private area (0700) that holds temporary copies of attachments opened with other applications or
// dragged out: "varnik-attachments" in $XDG_RUNTIME_DIR, or in the cache folder when that is unset.
// Created on demand.
Result<QString> rootFolder();

// Writes `data` as `filename` (reduced to its last path component) into a new folder
// "VarnikAttachment-<UUID>" (0700) of the area; the file is written atomically with mode 0600.
Result<QUrl> writeCopy(const QString& filename, const QByteArray& data);

// Removes the copies that earlier runs left behind. The application calls this once at start, before it
// makes any copy of its own.
void removeStaleCopies();

} // namespace varnik::TemporaryAttachmentFiles
