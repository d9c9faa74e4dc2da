#pragma once

#include "Shared/AttachmentError.h"
#include "Shared/Result.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace varnik {

// One file attached to an entry, stored whole. An entry's attachments are stored together as one binary
// property list in Entry::attachmentData.
struct EntryAttachment {
    QUuid id;
    QString filename; // shown to the user and used for copies; never a path
    QByteArray data;

    static constexpr qsizetype maximumCount = 3;
    static constexpr qsizetype maximumFileSize = 10'485'760;   // 10 MiB
    static constexpr qsizetype maximumTotalSize = 31'457'280;  // 30 MiB
    static constexpr qsizetype maximumStoredSize = 31'522'816; // 30 MiB plus 64 KiB of structure
    static constexpr qsizetype maximumFilenameBytes = 255;     // UTF-8

    // Equal identifiers, canonically equivalent names and equal bytes.
    friend bool operator==(const EntryAttachment& a, const EntryAttachment& b);

    // Checks a list against every limit; the first broken rule decides.
    static Status validate(const QList<EntryAttachment>& list);
    // Whether a file name is allowed (not empty, "." or "..", at most 255 UTF-8 bytes, no "/", "\", ":"
    // or NUL anywhere, no unpaired surrogate).
    static bool isValidFilename(const QString& filename);

    // The value to store: absent for an empty list, else the binary property list of the records.
    static Result<std::optional<QByteArray>> encode(const QList<EntryAttachment>& list);
    // The stored list; absent data is the empty list. Over-long data is refused before it is parsed.
    static Result<QList<EntryAttachment>> decode(const std::optional<QByteArray>& data);

    // Reads files chosen or dropped by the user into records, on a worker thread. Cancelling the future
    // stops before the next file; a cancelled future holds no result.
    static QFuture<Result<QList<EntryAttachment>>> readFiles(const QList<QUrl>& urls);
    // The same work on the calling thread; `isCancelled` is asked before each file and before returning,
    // and a cancelled read fails with CancellationError::cancelled.
    static Result<QList<EntryAttachment>> readFilesNow(const QList<QUrl>& urls,
                                                       const std::function<bool()>& isCancelled = {});
    // One file into a record.
    static Result<EntryAttachment> readFile(const QUrl& url);

    // Writes the attachment into a new private folder of the temporary-copies area and returns the file's
    // URL (see TemporaryAttachmentFiles).
    Result<QUrl> temporaryCopy() const;
};

} // namespace varnik
