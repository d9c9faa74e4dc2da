#pragma once

#include "Services/Backup/BackupDocument.h"
#include "Shared/FileSafety.h"
#include "Shared/Result.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace varnik {

namespace backupjson {
class JsonSink;
}

// Writes a document in the backup file's exact form: compact UTF-8 JSON, keys in ascending order, dates as
// the shortest text that reads back as the same double, upper-case identifiers, padded Base64, absent
// values left out and "/" written as "\/". Stops with BackupError::tooLarge as soon as the text passes
// `limit` bytes, and fails with BackupError::invalidDocument for a date that is not a finite number.
Result<QByteArray> writeBackupJson(const BackupDocument& document, qint64 limit);
// The same text handed to `append` piece by piece as it is produced, so it is never held whole. An error of
// `append` ends the writing and is returned unchanged.
Status writeBackupJson(const BackupDocument& document, qint64 limit, const FileSafety::AppendBytes& append);

// The same text for a document whose entries arrive one at a time, so neither the text nor the entries are
// ever held whole: begin, each entry in document order, then finish. After a failure the calls do nothing
// and finish returns the error, as writeBackupJson would.
class BackupJsonStream {
public:
    // Called with the text's buffer each time it holds a few megabytes, and once at the end: it may take
    // the bytes (leaving another buffer, or none, in their place), so they can be written on another thread
    // while the next ones are made. An error ends the writing and is returned unchanged.
    using ChunkReady = std::function<Status(QByteArray& chunk)>;

    BackupJsonStream(qint64 limit, ChunkReady chunkReady);
    ~BackupJsonStream();
    BackupJsonStream(const BackupJsonStream&) = delete;
    BackupJsonStream& operator=(const BackupJsonStream&) = delete;

    // Everything before the first entry, from a document that holds the boards (its entries are ignored).
    void begin(const BackupDocument& header);
    void entry(const BackupDocument::EntryRecord& entry);
    // Everything after the last entry, from the same document as begin; the outcome of the whole text.
    Status finish(const BackupDocument& header);
    // The outcome so far: an error once the writing has failed.
    Status status() const;

private:
    std::unique_ptr<backupjson::JsonSink> m_sink;
    bool m_firstEntry = true;
};

} // namespace varnik
