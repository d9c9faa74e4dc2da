#pragma once

#include "Shared/Error.h"
#include "Shared/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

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

} // namespace FileSafety

} // namespace varnik
