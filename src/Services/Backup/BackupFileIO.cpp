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

#include <array>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace varnik::BackupFileIO {

namespace {

bool cancelled(const CancellationCheck& isCancelled) {
    return isCancelled && isCancelled();
}

// The backup file opened for reading, its bytes handed out a chunk at a time up to the size limit.
class BackupFileSource {
public:
    explicit BackupFileSource(const QString& path)
        : m_path(path) {
        // Only a regular file is read: a pipe would block the reader, a device would feed it without end.
        // The file is the person's choice, so a link to one is followed.
        auto fd = FileSafety::openRegularFile(path, {.followLinks = true});
        if (!fd) {
            m_error = fd.error();
            return;
        }
        m_fd.emplace(std::move(fd).value());
        struct stat st {};
        if (::fstat(m_fd->get(), &st) != 0)
            m_error = fileError(errno, FileOperation::read, path);
        else if (st.st_size > BackupDocument::maximumSize)
            m_error = BackupError::tooLarge; // the size is a hint only; the count below decides as well
    }

    // The first failure: of the file system, or the file passing the size limit.
    const std::optional<Error>& error() const { return m_error; }

    // Up to `room` more bytes at `into`: how many, 0 at the end, -1 once failed. More than the limit fails
    // with tooLarge as soon as the byte after it is read, so an oversized file is never read whole.
    qint64 read(char* into, qint64 room) {
        if (m_error)
            return -1;
        const qint64 want = std::min(room, BackupDocument::maximumSize + 1 - m_total);
        while (true) {
            const ssize_t got = ::read(m_fd->get(), into, static_cast<size_t>(want));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                m_error = fileError(errno, FileOperation::read, m_path);
                return -1;
            }
            m_total += got;
            if (m_total > BackupDocument::maximumSize) {
                m_error = BackupError::tooLarge;
                return -1;
            }
            return got;
        }
    }

    // Reads the rest (up to the limit), so a text that is refused early is still judged by its size and
    // by the file system's errors before its content, as when the file was read whole first.
    void drain() {
        std::array<char, 64 * 1024> sink{};
        while (read(sink.data(), qint64(sink.size())) > 0) {
        }
    }

private:
    QString m_path;
    std::optional<FileDescriptor> m_fd;
    std::optional<Error> m_error;
    qint64 m_total = 0;
};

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
    // Decoded as it is read, so neither the whole text nor a tree of it is ever held.
    BackupFileSource file(path);
    auto document = readBackupJson([&file](char* into, qint64 room) { return file.read(into, room); });
    // A text longer than its field allows is refused where it stands: the file's size is known already,
    // and reading on would only cost time. Anything else is judged as if the file had been read whole.
    if (!document && !document.error().is(BackupError::textTooLong))
        file.drain();
    if (file.error())
        return *file.error();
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
