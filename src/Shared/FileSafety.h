#pragma once

#include "Shared/Error.h"
#include "Shared/Result.h"

#include "Shared/FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QLoggingCategory;

#include <functional>

namespace varnik {

// A failed system call on a file, as an error value: domain "POSIX", the errno as code, and the system's
// own text with the path for the log.
enum class FileOperation { read, write, create, remove, inspect };
Error fileError(int errnum, FileOperation operation, const QString& path);
inline QString posixErrorDomain() {
    return QStringLiteral("POSIX");
}

namespace FileSafety {

inline constexpr unsigned privateDirectoryMode = 0700;
inline constexpr unsigned privateFileMode = 0600;

// Makes sure `path` is a directory of ours that only we can use: creates it (and missing parents) with
// mode 0700, or, when it exists, checks that it is a real directory (not a symbolic link) owned by this
// user and tightens its mode to 0700.
Status ensurePrivateDirectory(const QString& path);

// Creates exactly `path` with mode 0700; its parent must exist, and an existing entry is an error (EEXIST).
Status createPrivateDirectory(const QString& path);

// Writes `data` to `path` atomically: a temporary file beside it (mode `mode`), write, flush and fsync,
// rename over `path`, then fsync of the directory. On failure the temporary file is removed and `path`
// is left as it was.
Status writeFileAtomically(const QString& path, const QByteArray& data, unsigned mode = privateFileMode);

// Appends bytes to the file being written; fails with the file system's error.
using AppendBytes = std::function<Status(QByteArrayView)>;
// The same for content produced piece by piece, so it never has to be held whole: `produce` is called once
// with the function that appends to the temporary file. An error of `produce` fails the write as above and
// is returned unchanged.
Status writeFileAtomically(const QString& path, const std::function<Status(const AppendBytes&)>& produce,
                           unsigned mode = privateFileMode);

// How a file is opened for reading. A symbolic link in its place is refused unless `followLinks`: the
// files the application keeps for itself are never links of its own making.
struct OpenForReading {
    bool followLinks = false;
};

// Looks at what is at `path` without opening it: passes only a regular file, so that a named pipe or a
// device is never handed to code that would wait on it. Fails as openRegularFile does.
Status checkRegularFile(const QString& path, OpenForReading how = {});

// Opens `path` for reading without ever waiting: only a regular file. Its kind is looked at before the open,
// so a named pipe or a device is never opened at all, and again on the descriptor, so a swap in between
// changes nothing. Fails with ENOENT when nothing is there, ELOOP for a refused link, EISDIR for a folder,
// EINVAL for anything else that is no regular file, else with the system's own error.
Result<FileDescriptor> openRegularFile(const QString& path, OpenForReading how = {});

// How one of the small files the application keeps for itself (preferences, window frames, a kept draft,
// the notification state) is read: as openRegularFile opens it, and at most `maximumSize` bytes.
struct SmallFileRead {
    qint64 maximumSize = 0;
    bool followLinks = false;
};

// The whole file, read as `how` says; a file over the bound fails with EFBIG, without reading more than the
// bound and one byte. Errors as openRegularFile's.
Result<QByteArray> readSmallFile(const QString& path, SmallFileRead how);

// Whether a failed read found nothing at all.
bool isMissingFile(const Error& error);
// Whether a failed read found something that is no file of ours (a link, a folder, a pipe, a device, a
// file over the bound), as opposed to nothing or a failing disk.
bool isForeignFile(const Error& error);
// A few words for the log on why a file was refused.
QString refusalReason(const Error& error);

// Moves `path` out of the way as "<path>.broken-<UTC time>" (with "-2", "-3", … when that is taken), so the
// defaults written next never replace it. The new path, or the rename's error.
Result<QString> setAside(const QString& path);

// The bytes of a small file of ours, or none. Nothing there reads as none. Anything that is no file of ours
// is set aside and logged under `category` as "<what> file could not be used (<reason>); kept as <name>,
// starting from defaults"; a read that fails otherwise is logged and leaves the file where it is.
std::optional<QByteArray> readOwnFile(const QString& path, SmallFileRead how,
                                      const QLoggingCategory& category, const char* what);

} // namespace FileSafety

} // namespace varnik
