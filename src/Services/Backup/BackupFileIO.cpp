#include "Services/Backup/BackupFileIO.h"

#include "Shared/FileDescriptor.h"

#include "Services/Backup/BackupError.h"
#include "Services/Backup/BackupJsonReader.h"
#include "Services/Backup/BackupJsonWriter.h"
#include "Shared/AttachmentError.h"
#include "Shared/FileSafety.h"

#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnik::BackupFileIO {

namespace {

bool cancelled(const CancellationCheck& isCancelled) {
    return isCancelled && isCancelled();
}

// Reads up to `limit` bytes; fewer when the file ends first.
Result<QByteArray> readAtMost(const QString& path, qint64 limit) {
    const QByteArray native = QFile::encodeName(path);
    // Only a regular file is read: a pipe would block the reader, a device would feed it without end.
    // O_NONBLOCK keeps the open itself from waiting on a pipe; the descriptor's kind is what counts.
    const FileDescriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return fileError(errno, FileOperation::read, path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return fileError(errno, FileOperation::read, path);
    if (!S_ISREG(st.st_mode))
        return fileError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, FileOperation::read, path);

    QByteArray bytes;
    // The reported size is only a hint (the file may change while it is read), never trusted past the limit.
    // One byte beyond the reported size lets the end of the file show without growing the buffer.
    const qint64 hint = std::min<qint64>(st.st_size + 1, limit);
    bytes.resize(static_cast<qsizetype>(std::max<qint64>(hint, std::min<qint64>(64 * 1024, limit))));
    qint64 filled = 0;
    while (filled < limit) {
        if (filled == bytes.size())
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(limit, std::max<qint64>(filled * 2, 1))));
        const qint64 want = std::min<qint64>(bytes.size(), limit) - filled;
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, static_cast<size_t>(want));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fileError(errno, FileOperation::read, path);
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(static_cast<qsizetype>(filled));
    return bytes;
}

} // namespace

Result<BackupDocument> decode(QByteArray bytes) {
    if (bytes.size() > BackupDocument::maximumSize)
        return BackupError::tooLarge;
    return readBackupJson(std::move(bytes));
}

Result<QByteArray> encode(const BackupDocument& document) {
    VARNIK_TRY(document.checkBackupSize(BackupDocument::maximumSize));
    return writeBackupJson(document, BackupDocument::maximumSize);
}

Result<BackupDocument> readNow(const QString& path, const CancellationCheck& isCancelled) {
    if (cancelled(isCancelled))
        return CancellationError::cancelled;
    auto bytes = readAtMost(path, BackupDocument::maximumSize + 1);
    if (!bytes)
        return bytes.error();
    auto document = decode(std::move(bytes).value());
    if (cancelled(isCancelled))
        return CancellationError::cancelled;
    return document;
}

QFuture<Result<BackupDocument>> read(const QString& path) {
    return QtConcurrent::run([path](QPromise<Result<BackupDocument>>& promise) {
        auto result = readNow(path, [&promise] { return promise.isCanceled(); });
        if (!promise.isCanceled())
            promise.addResult(std::move(result));
    });
}

Status writeBytes(const QByteArray& bytes, const QString& path) {
    return FileSafety::writeFileAtomically(path, bytes, FileSafety::privateFileMode);
}

Status writeNow(const BackupDocument& document, const QString& path, bool recovery,
                const CancellationCheck& isCancelled) {
    if (cancelled(isCancelled))
        return CancellationError::cancelled;
    // The budget first, so a dataset that is plainly too large fails before any text is produced.
    VARNIK_TRY(document.checkBackupSize(BackupDocument::maximumSize));
    if (recovery)
        VARNIK_TRY(FileSafety::ensurePrivateDirectory(QFileInfo(path).path()));
    // Encoded straight into the temporary file a chunk at a time, never held whole. A cancellation or an
    // encoding failure on the way removes the temporary file, so the target is left as it was.
    return FileSafety::writeFileAtomically(path, [&](const FileSafety::AppendBytes& append) {
        return writeBackupJson(document, BackupDocument::maximumSize, [&](QByteArrayView chunk) -> Status {
            if (cancelled(isCancelled))
                return CancellationError::cancelled;
            return append(chunk);
        });
    });
}

QFuture<Status> write(BackupDocument document, const QString& path, bool recovery) {
    return QtConcurrent::run([document = std::move(document), path, recovery](QPromise<Status>& promise) {
        auto result = writeNow(document, path, recovery, [&promise] { return promise.isCanceled(); });
        if (!promise.isCanceled())
            promise.addResult(std::move(result));
    });
}

} // namespace varnik::BackupFileIO
