#pragma once

#include "Services/Backup/BackupDocument.h"
#include "Shared/Result.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>

// The backup file's reader, decoder, encoder and writer. Cancellation is asked through `isCancelled` at
// fixed points only; a cancelled operation fails with CancellationError::cancelled, and a cancelled future
// holds no result.
namespace varnik::BackupFileIO {

using CancellationCheck = std::function<bool()>;

// The document from the file's bytes. More than BackupDocument::maximumSize bytes fail with tooLarge
// before anything is parsed; anything that is not a well-typed document fails with invalidDocument.
Result<BackupDocument> decode(QByteArray bytes);
// The file's bytes: the size budget, then the exact JSON form, then the limit on the finished text.
Result<QByteArray> encode(const BackupDocument& document);

// Decodes the file as it reads it, a chunk at a time, so neither its text nor a tree of it is ever held
// whole, and refuses a file over the limit without reading more than the limit plus one byte. Anything but
// a regular file (a folder, a pipe, a device) fails with a file error (EISDIR, else EINVAL) before a byte is
// read. File system errors are passed on unchanged, and come before the size, which comes before the
// content: the outcome is the one of reading the file whole first. The one exception is a board name or
// version text longer than allowed: refused with textTooLong as soon as it is seen, the rest left unread.
Result<BackupDocument> readNow(const QString& path, const CancellationCheck& isCancelled = {});
// The same on a worker thread.
QFuture<Result<BackupDocument>> read(const QString& path);

// Encodes and writes the document atomically (mode 0600), streaming the text into the temporary file so
// it is never held whole. With `recovery` the file's folder is created first (mode 0700, with missing
// parents); without it the folder must exist. Cancellation is asked before each chunk of text.
Status writeNow(const BackupDocument& document, const QString& path, bool recovery,
                const CancellationCheck& isCancelled = {});
// Writes already encoded bytes atomically into an existing folder.
Status writeBytes(const QByteArray& bytes, const QString& path);
// writeNow on a worker thread.
QFuture<Status> write(BackupDocument document, const QString& path, bool recovery);

// The file name extension of every backup file the system names itself.
inline QString fileExtension() {
    return QStringLiteral("varnikbackup");
}

} // namespace varnik::BackupFileIO
