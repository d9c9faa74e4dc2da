#include "Shared/FileSafety.h"

#include "Shared/Translate.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnik {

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
    const int savedErrno = errno;
    retryingClose(fd);
    // Some file systems cannot sync a directory; that is no failure of the write itself.
    if (result != 0 && savedErrno != EINVAL && savedErrno != EROFS)
        return fileError(savedErrno, FileOperation::write, directory);
    return {};
}

} // namespace

Status createPrivateDirectory(const QString& path) {
    if (::mkdir(nativePath(path).constData(), privateDirectoryMode) != 0)
        return fileError(errno, FileOperation::create, path);
    // mkdir honours the umask, which can only take bits away; make the mode exact anyway.
    if (::chmod(nativePath(path).constData(), privateDirectoryMode) != 0)
        return fileError(errno, FileOperation::create, path);
    return {};
}

Status ensurePrivateDirectory(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    struct stat st {};
    if (::lstat(nativePath(clean).constData(), &st) != 0) {
        if (errno != ENOENT)
            return fileError(errno, FileOperation::inspect, clean);
        const QString parent = QFileInfo(clean).path();
        if (parent != clean) {
            if (::lstat(nativePath(parent).constData(), &st) != 0)
                VARNIK_TRY(ensurePrivateDirectory(parent));
        }
        if (::mkdir(nativePath(clean).constData(), privateDirectoryMode) != 0 && errno != EEXIST)
            return fileError(errno, FileOperation::create, clean);
        if (::lstat(nativePath(clean).constData(), &st) != 0)
            return fileError(errno, FileOperation::create, clean);
    }
    if (!S_ISDIR(st.st_mode))
        return fileError(ENOTDIR, FileOperation::create, clean);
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

Status writeFileAtomically(const QString& path, const std::function<Status(const AppendBytes&)>& produce,
                           unsigned mode) {
    const QFileInfo info(path);
    const QString directory = info.path();
    QByteArray temporary =
        nativePath(directory + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fileError(errno, FileOperation::write, path);
    const auto discard = [&](Error error) -> Status {
        retryingClose(fd);
        ::unlink(temporary.constData());
        return error;
    };
    const auto fail = [&](int errnum) { return discard(fileError(errnum, FileOperation::write, path)); };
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
    if (::fsync(fd) != 0)
        return fail(errno);
    if (retryingClose(fd) != 0 && errno != EINTR) {
        const int errnum = errno;
        ::unlink(temporary.constData());
        return fileError(errnum, FileOperation::write, path);
    }
    if (::rename(temporary.constData(), nativePath(path).constData()) != 0) {
        const int errnum = errno;
        ::unlink(temporary.constData());
        return fileError(errnum, FileOperation::write, path);
    }
    return syncDirectory(directory);
}

} // namespace FileSafety

} // namespace varnik
