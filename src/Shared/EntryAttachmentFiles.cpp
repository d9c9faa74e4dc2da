#include "Shared/EntryAttachment.h"

#include "Shared/FileDescriptor.h"

#include "Shared/FileSafety.h"
#include "Shared/TemporaryAttachmentFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnik {

namespace {} // namespace

Result<EntryAttachment> EntryAttachment::readFile(const QUrl& url) {
    if (!url.isLocalFile())
        return AttachmentError::invalidFile;
    const QString path = url.toLocalFile();
    const QByteArray native = QFile::encodeName(path);

    // The size and kind come from the metadata before the file is opened, so a folder, a FIFO, a device or
    // an oversized file is refused without reading it.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        const int errnum = errno;
        struct stat link {};
        if (errnum == ENOENT && ::lstat(native.constData(), &link) == 0)
            return AttachmentError::invalidFile; // a symbolic link to nothing
        return fileError(errnum, FileOperation::read, path);
    }
    if (!S_ISREG(st.st_mode))
        return AttachmentError::invalidFile;
    if (st.st_size < 0 || st.st_size > maximumFileSize)
        return AttachmentError::tooLarge;

    // O_NONBLOCK so that a file swapped for a FIFO since the check cannot block the open; the descriptor is
    // checked again below.
    const FileDescriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return fileError(errno, FileOperation::read, path);
    if (::fstat(fd.get(), &st) != 0)
        return fileError(errno, FileOperation::read, path);
    if (!S_ISREG(st.st_mode))
        return AttachmentError::invalidFile;

    // Read one byte more than the limit, so that a file that grew after the check is caught below.
    QByteArray data;
    qsizetype capacity = std::min<qsizetype>(qsizetype(st.st_size) + 1, maximumFileSize + 1);
    data.resize(capacity);
    qsizetype filled = 0;
    while (filled < maximumFileSize + 1) {
        if (filled == data.size())
            data.resize(std::min<qsizetype>(data.size() * 2, maximumFileSize + 1));
        const ssize_t got = ::read(fd.get(), data.data() + filled, static_cast<size_t>(data.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fileError(errno, FileOperation::read, path);
        }
        if (got == 0)
            break;
        filled += got;
    }
    data.truncate(filled);

    EntryAttachment attachment{QUuid::createUuid(), QFileInfo(path).fileName(), std::move(data)};
    VARNIK_TRY(validate({attachment}));
    return attachment;
}

Result<QList<EntryAttachment>> EntryAttachment::readFilesNow(const QList<QUrl>& urls,
                                                             const std::function<bool()>& isCancelled) {
    if (urls.size() > maximumCount)
        return AttachmentError::tooLarge;
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    QList<EntryAttachment> list;
    for (const QUrl& url : urls) {
        if (cancelled())
            return CancellationError::cancelled;
        auto attachment = readFile(url);
        if (!attachment.ok())
            return attachment.error();
        list.append(std::move(attachment).value());
    }
    if (cancelled())
        return CancellationError::cancelled;
    VARNIK_TRY(validate(list));
    return list;
}

QFuture<Result<QList<EntryAttachment>>> EntryAttachment::readFiles(const QList<QUrl>& urls) {
    return QtConcurrent::run([urls](QPromise<Result<QList<EntryAttachment>>>& promise) {
        auto result = readFilesNow(urls, [&promise] { return promise.isCanceled(); });
        if (!promise.isCanceled())
            promise.addResult(std::move(result));
    });
}

Result<QUrl> EntryAttachment::temporaryCopy() const {
    VARNIK_TRY(validate({*this}));
    return TemporaryAttachmentFiles::writeCopy(filename, data);
}

} // namespace varnik
