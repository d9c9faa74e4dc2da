/*
 * Turns files a person picked into attachments, and an attachment back into a file. readFilesNow
 * calls readFile for each URL in turn and stops at the first error, so the caller gets the whole
 * list or none of it. readFiles runs that same loop on a pool thread and hands its cancellation in
 * as a callback.
 */
#include "Shared/EntryAttachment.h"

#include "Shared/FileSafety.h"
#include "Shared/TemporaryAttachmentFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <sys/stat.h>

namespace varnik {

namespace {} // namespace

Result<EntryAttachment> EntryAttachment::readFile(const QUrl& url) {
    if (!url.isLocalFile())
        return AttachmentError::invalidFile;
    const QString path = url.toLocalFile();

    // The kind and size are looked at before anything is read: a folder, a FIFO, a device or an oversized
    // file is refused without reading it. The file is the person's choice, so a link to one is followed.
    auto data = FileSafety::readSmallFile(path, {.maximumSize = maximumFileSize, .followLinks = true});
    if (!data) {
        const Error& error = data.error();
        // Tested before isForeignFile, which also accepts EFBIG and would report an oversized file
        // as invalidFile.
        if (error.domain() == posixErrorDomain() && error.code() == EFBIG)
            return AttachmentError::tooLarge;
        if (FileSafety::isForeignFile(error))
            return AttachmentError::invalidFile;
        struct stat link {};
        if (FileSafety::isMissingFile(error) && ::lstat(QFile::encodeName(path).constData(), &link) == 0)
            return AttachmentError::invalidFile; // a symbolic link to nothing
        return error;
    }

    EntryAttachment attachment{QUuid::createUuid(), QFileInfo(path).fileName(), std::move(data).value()};
    VARNIK_TRY(validate({attachment}));
    return attachment;
}

Result<QList<EntryAttachment>> EntryAttachment::readFilesNow(const QList<QUrl>& urls,
                                                             const std::function<bool()>& isCancelled) {
    // Tested before any file is opened, so an overlong selection costs no reading.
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
    // readFile has validated each attachment alone; here they are validated together as one list.
    VARNIK_TRY(validate(list));
    return list;
}

QFuture<Result<QList<EntryAttachment>>> EntryAttachment::readFiles(const QList<QUrl>& urls) {
    return QtConcurrent::run([urls](QPromise<Result<QList<EntryAttachment>>>& promise) {
        auto result = readFilesNow(urls, [&promise] { return promise.isCanceled(); });
        // A cancelled run finishes without a result, so the holder of the future must check for
        // one before taking it.
        if (!promise.isCanceled())
            promise.addResult(std::move(result));
    });
}

Result<QUrl> EntryAttachment::temporaryCopy() const {
    VARNIK_TRY(validate({*this}));
    return TemporaryAttachmentFiles::writeCopy(filename, data);
}

} // namespace varnik
