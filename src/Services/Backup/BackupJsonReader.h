#pragma once

#include "Services/Backup/BackupDocument.h"
#include "Shared/JsonPullReader.h"
#include "Shared/Result.h"

#include <QByteArray>

namespace varnik {

// Reads the backup file's JSON into a document with strict types: every required key present, not null
// and of its JSON type; integers whole and within 64 bits; identifiers in the plain 8-4-4-4-12 form;
// Base64 padded; "type" exactly "text" or "todo". Null or missing optional keys read as absent, unknown
// keys are ignored, and of a repeated key the last counts. A board name or version text longer than the
// application allows fails with BackupError::textTooLong as soon as it is seen, before the rest is read;
// any other failure is BackupError::invalidDocument. The size limit is the caller's concern. The records are
// made as the text is read, with no JSON tree in between; what reads is exactly what QJsonDocument reads.
// Takes the bytes by value so that a caller handing them over frees them as soon as they are read.
Result<BackupDocument> readBackupJson(QByteArray bytes);
// The same from a stream pulled a chunk at a time, so the text is never held whole.
Result<BackupDocument> readBackupJson(const JsonPullReader::ReadMore& readMore);

// Strict standard Base64: a multiple of four characters of the RFC 4648 alphabet, "=" only as the final
// one or two fill characters, and fill bits of zero.
std::optional<QByteArray> decodeStrictBase64(QByteArrayView text);

} // namespace varnik
