/*
 * Reads, writes and sets aside files through POSIX calls. A write goes to a temporary file beside
 * the target, which is synced and renamed over it before the folder itself is synced. A read
 * checks the file's kind by path, opens it, checks the kind again on the descriptor and then reads
 * up to a bound. Failures travel as Error values in the POSIX domain with an errno as code, and
 * the functions at the end decide by that code whether a file is missing, unreadable or of the
 * wrong kind.
 */
#include "Shared/FileSafety.h"

#include "Shared/Translate.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnik {

// The errno is kept as the error's code, which isMissingFile and isForeignFile compare later.
// Callers must save it before any cleanup, since close or unlink may change it.
Error fileError(int errnum, FileOperation operation, const QString& path) {
    QString what;
    switch (operation) {
    case FileOperation::read:
        what = tr("The file could not be read.");
        break;
    case FileOperation::write:
        what = tr("The file could not be written.");
        break;
    case FileOperation::create:
        what = tr("The folder could not be created.");
        break;
    case FileOperation::remove:
        what = tr("The file could not be removed.");
        break;
    case FileOperation::inspect:
        what = tr("The file could not be found.");
        break;
    }
    return Error(posixErrorDomain(), errnum,
                 what + QLatin1Char(' ') + QString::fromLocal8Bit(std::strerror(errnum)) +
                     QLatin1String(" (") + path + QLatin1Char(')'));
}

namespace FileSafety {

namespace {

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

int retryingClose(int fd) {
    // close() must not be retried on Linux, even after EINTR: the descriptor is gone either way.
    return ::close(fd);
}

// write may take fewer bytes than asked: if 4 of 10 are written, the loop goes on with the
// remaining 6. After false, errno still holds the cause.
bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// A file written in many pieces has its bytes handed to the disk every few MiB instead of all at the final
// sync, so that sync waits for little more than the last stretch. Only starts the writing; never waits.
class EarlyWriteback {
public:
    explicit EarlyWriteback(int fd)
        : m_fd(fd) {}
    void written(qsizetype size) {
        m_written += size;
        // With pieces of 3 MiB nothing happens until the third, when 9 MiB are waiting and their
        // writing is started. The result of the call is not looked at, as the fsync at the end is
        // what reports a failed write.
        if (m_written - m_started < stretch)
            return;
        ::sync_file_range(m_fd, m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
        m_started = m_written;
    }

private:
    static constexpr off_t stretch = 8 << 20;
    int m_fd;
    off_t m_written = 0;
    off_t m_started = 0;
};

Status syncDirectory(const QString& directory) {
    const int fd = ::open(nativePath(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fileError(errno, FileOperation::write, directory);
    const int result = ::fsync(fd);
    // Saved because the close below may overwrite errno.
    const int savedErrno = errno;
    retryingClose(fd);
    // Some file systems cannot sync a directory; that is no failure of the write itself.
    if (result != 0 && savedErrno != EINVAL && savedErrno != EROFS)
        return fileError(savedErrno, FileOperation::write, directory);
    return {};
}

} // namespace

// Unlike ensurePrivateDirectory this fails with EEXIST when the path is already there, so success
// means that the folder is new.
Status createPrivateDirectory(const QString& path) {
    if (::mkdir(nativePath(path).constData(), privateDirectoryMode) != 0)
        return fileError(errno, FileOperation::create, path);
    // mkdir honours the umask, which can only take bits away; make the mode exact anyway.
    if (::chmod(nativePath(path).constData(), privateDirectoryMode) != 0)
        return fileError(errno, FileOperation::create, path);
    return {};
}

// Creates missing parents too, each with the private mode: if only /a exists, /a/b/c first makes
// /a/b. Parents that already exist are neither checked nor changed. Because lstat is used, a
// symbolic link at the path is refused, even one to a folder.
Status ensurePrivateDirectory(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    struct stat st {};
    if (::lstat(nativePath(clean).constData(), &st) != 0) {
        if (errno != ENOENT)
            return fileError(errno, FileOperation::inspect, clean);
        const QString parent = QFileInfo(clean).path();
        // The path of a root is the root itself, which ends the recursion.
        if (parent != clean) {
            if (::lstat(nativePath(parent).constData(), &st) != 0)
                VARNIK_TRY(ensurePrivateDirectory(parent));
        }
        // EEXIST is accepted because another process may have made the folder in the meantime. The
        // lstat that follows shows what is really there, and is needed anyway since st may hold
        // the parent's data by now.
        if (::mkdir(nativePath(clean).constData(), privateDirectoryMode) != 0 && errno != EEXIST)
            return fileError(errno, FileOperation::create, clean);
        if (::lstat(nativePath(clean).constData(), &st) != 0)
            return fileError(errno, FileOperation::create, clean);
    }
    if (!S_ISDIR(st.st_mode))
        return fileError(ENOTDIR, FileOperation::create, clean);
    // The owner of a folder can change its mode at any time, so another user's folder is refused
    // even if its mode is right.
    if (st.st_uid != ::geteuid())
        return fileError(EPERM, FileOperation::create, clean);
    if ((st.st_mode & 07777) != privateDirectoryMode &&
        ::chmod(nativePath(clean).constData(), privateDirectoryMode) != 0)
        return fileError(errno, FileOperation::create, clean);
    return {};
}

Status writeFileAtomically(const QString& path, const QByteArray& data, unsigned mode) {
    return writeFileAtomically(
        path, [&data](const AppendBytes& append) { return append(data); }, mode);
}

// Runs produce before returning and replaces the target only if it succeeds. Only the Status that
// produce returns is looked at, so it must pass on a failed append.
Status writeFileAtomically(const QString& path, const std::function<Status(const AppendBytes&)>& produce,
                           unsigned mode) {
    const QFileInfo info(path);
    const QString directory = info.path();
    // The temporary file is in the target's own folder because rename cannot cross file systems.
    // For notes.json the name is .notes.json. with six characters that mkostemp writes into this
    // buffer.
    QByteArray temporary =
        nativePath(directory + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fileError(errno, FileOperation::write, path);
    // Takes a finished Error, so the errno in it was read before close and unlink can change it.
    const auto discard = [&](Error error) -> Status {
        retryingClose(fd);
        ::unlink(temporary.constData());
        return error;
    };
    const auto fail = [&](int errnum) { return discard(fileError(errnum, FileOperation::write, path)); };
    // mkostemp creates the file for its owner alone; the requested mode is set here exactly,
    // without the umask, and before any content is written.
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    EarlyWriteback writeback(fd);
    const Status produced = produce([&](QByteArrayView bytes) -> Status {
        if (!writeAll(fd, bytes.data(), bytes.size()))
            return fileError(errno, FileOperation::write, path);
        writeback.written(bytes.size());
        return {};
    });
    if (!produced)
        return discard(produced.error());
    // Must come before the rename, or a crash could leave the target's name on a file whose
    // content never reached the disk.
    if (::fsync(fd) != 0)
        return fail(errno);
    // The descriptor is gone from here on, so discard, which closes it, may no longer be used and
    // the failures below unlink by themselves. EINTR is let through because the data has already
    // been synced.
    if (retryingClose(fd) != 0 && errno != EINTR) {
        const int errnum = errno;
        ::unlink(temporary.constData());
        return fileError(errnum, FileOperation::write, path);
    }
    // The target is replaced in one step, so a reader finds either the old content or the new. If
    // path is a symbolic link, the link itself is replaced.
    if (::rename(temporary.constData(), nativePath(path).constData()) != 0) {
        const int errnum = errno;
        ::unlink(temporary.constData());
        return fileError(errnum, FileOperation::write, path);
    }
    // An error from here comes after the rename: the new content is already in place under the
    // target's name.
    return syncDirectory(directory);
}

namespace {

// Returns 0 for a regular file, else the errno that isForeignFile and refusalReason recognise for
// that kind. A link shows up only when the caller used lstat.
int refusalOfKind(mode_t mode) {
    if (S_ISREG(mode))
        return 0;
    if (S_ISLNK(mode))
        return ELOOP;
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

} // namespace

Status checkRegularFile(const QString& path, OpenForReading how) {
    const QByteArray native = nativePath(path);
    struct stat st {};
    const int looked = how.followLinks ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st);
    if (looked != 0)
        return fileError(errno, FileOperation::read, path);
    if (const int refused = refusalOfKind(st.st_mode))
        return fileError(refused, FileOperation::read, path);
    return {};
}

Result<FileDescriptor> openRegularFile(const QString& path, OpenForReading how) {
    // Looked at first, so that a pipe is never opened: even a non-blocking open wakes its writer.
    VARNIK_TRY(checkRegularFile(path, how));
    const QByteArray native = nativePath(path);
    struct stat st {};
    // O_NONBLOCK keeps the open from waiting on a pipe put in place since, O_NOCTTY a terminal from becoming
    // ours; the descriptor's own kind is what counts.
    FileDescriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                                                     (how.followLinks ? 0 : O_NOFOLLOW)));
    // Each return below builds its Error before fd is destroyed, so closing the descriptor cannot
    // change the errno reported.
    if (fd.get() < 0)
        return fileError(errno, FileOperation::read, path);
    if (::fstat(fd.get(), &st) != 0)
        return fileError(errno, FileOperation::read, path);
    if (const int refused = refusalOfKind(st.st_mode))
        return fileError(refused, FileOperation::read, path);
    return Result<FileDescriptor>(std::move(fd));
}

// With a bound of 1000 and a file of 100 bytes the buffer starts at 101: one read fills 100 and
// the next finds the end. If the file keeps growing, the buffer goes to 202, 404, 808 and at last
// 1001, and filling that gives EFBIG. A file that reports size 0 but has content, as many in /proc
// do, is read in the same way.
Result<QByteArray> readSmallFile(const QString& path, SmallFileRead how) {
    auto fd = openRegularFile(path, {.followLinks = how.followLinks});
    if (!fd)
        return fd.error();
    struct stat st {};
    if (::fstat(fd->get(), &st) != 0)
        return fileError(errno, FileOperation::read, path);
    if (st.st_size > how.maximumSize)
        return fileError(EFBIG, FileOperation::read, path);
    // One byte past the bound is asked for, so a file that grew since is caught too.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > how.maximumSize)
                return fileError(EFBIG, FileOperation::read, path);
            // filled is at most maximumSize here, so the buffer grows by at least one byte. A read
            // into no room would return 0 and look like the end of the file.
            bytes.resize(qsizetype(std::min<qint64>(qint64(bytes.size()) * 2, how.maximumSize + 1)));
        }
        const ssize_t got = ::read(fd->get(), bytes.data() + filled, std::size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fileError(errno, FileOperation::read, path);
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > how.maximumSize)
        return fileError(EFBIG, FileOperation::read, path);
    bytes.truncate(filled);
    return bytes;
}

bool isMissingFile(const Error& error) {
    return error.domain() == posixErrorDomain() && error.code() == ENOENT;
}

// These codes mean that something other than a usable file is at the path, and readOwnFile moves
// it away. Permission and disk errors are left out, as they say nothing about the content.
bool isForeignFile(const Error& error) {
    if (error.domain() != posixErrorDomain())
        return false;
    const qint64 code = error.code();
    return code == ELOOP || code == EISDIR || code == EINVAL || code == EFBIG;
}

// Leaves out the path, which the error's own description contains. An error of another domain
// gives its domain and code, such as "EntryServiceError 2".
QString refusalReason(const Error& error) {
    if (error.domain() == posixErrorDomain()) {
        switch (error.code()) {
        case ELOOP:
            return QStringLiteral("a symbolic link");
        case EISDIR:
            return QStringLiteral("a folder");
        case EINVAL:
            return QStringLiteral("not a regular file");
        case EFBIG:
            return QStringLiteral("too large");
        default:
            return QString::fromLocal8Bit(std::strerror(int(error.code())));
        }
    }
    return error.domain() + QLatin1Char(' ') + QString::number(error.code());
}

Result<QString> setAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = path + QStringLiteral(".broken-") + stamp;
    QString aside = base;
    struct stat st {};
    // A second file set aside within the same second gets -2, the next -3. lstat makes a link to
    // nothing count as a taken name, which rename would otherwise replace.
    for (int n = 2; ::lstat(nativePath(aside).constData(), &st) == 0; ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    // rename moves a link itself, never what it points to.
    if (::rename(nativePath(path).constData(), nativePath(aside).constData()) != 0)
        return fileError(errno, FileOperation::write, path);
    return aside;
}

// Every failure ends in an empty optional, which tells the caller to use defaults. A missing file
// is not logged, an unreadable one is logged and left in place, and one of the wrong kind or size
// is moved aside.
std::optional<QByteArray> readOwnFile(const QString& path, SmallFileRead how,
                                      const QLoggingCategory& category, const char* what) {
    auto bytes = readSmallFile(path, how);
    if (bytes)
        return std::move(bytes).value();
    const Error& error = bytes.error();
    if (isMissingFile(error))
        return std::nullopt;
    if (!isForeignFile(error)) {
        qCWarning(category, "%s file could not be read: %s", what, qPrintable(refusalReason(error)));
        return std::nullopt;
    }
    // Moving it away frees the path, so a later write there does not destroy what was found.
    if (const auto aside = setAside(path)) {
        qCWarning(category, "%s file could not be used (%s); kept as %s, starting from defaults", what,
                  qPrintable(refusalReason(error)), qPrintable(QFileInfo(*aside).fileName()));
    } else {
        qCWarning(category, "%s file could not be used (%s) nor kept aside; starting from defaults", what,
                  qPrintable(refusalReason(error)));
    }
    return std::nullopt;
}

} // namespace FileSafety

} // namespace varnik
