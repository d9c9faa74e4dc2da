/*
 * Keeps the notification state in a file that several processes may use. A signature of the file,
 * remembered after each successful read or write, lets readIfChanged skip a file that has not
 * changed since. Neither reading nor writing takes the lock, so a caller that reads, changes and
 * writes the state must hold the result of lock() throughout, or it may overwrite what another
 * process saved in between.
 */
#include "Platform/NotificationStateFile.h"

#include "Platform/NotificationCenterError.h"
#include "Platform/NotificationLogging.h"
#include "Shared/FileSafety.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnik {

namespace {
// Far more than any real set of reminders; a bigger file is no state of ours.
constexpr qint64 maximumStateFileSize = 64 * 1024 * 1024;
} // namespace

NotificationStateFile::Lock& NotificationStateFile::Lock::operator=(Lock&& other) noexcept {
    // Without this test, assigning a lock to itself would close its own descriptor and so release
    // it.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        // The source is left with -1, so its destructor does not close the descriptor that now
        // belongs here.
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

NotificationStateFile::Lock::~Lock() {
    if (m_fd >= 0)
        ::close(m_fd); // closing the descriptor releases the lock
}

NotificationStateFile::NotificationStateFile(QString path)
    : m_path(std::move(path)) {}

QString NotificationStateFile::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1String("/varnik/notifications.jsonl");
}

QString NotificationStateFile::directory() const {
    return QFileInfo(m_path).path();
}

// Waits as long as another holder keeps the lock. On failure it logs and returns a Lock without a
// descriptor, which protects nothing, so callers have to check what they got.
NotificationStateFile::Lock NotificationStateFile::lock() {
    if (const Status made = FileSafety::ensurePrivateDirectory(directory()); !made) {
        qCWarning(logNotificationCenter, "Notification state folder unavailable; code %lld",
                  static_cast<long long>(made.error().code()));
        return Lock();
    }
    // The lock sits on a file of its own because flock belongs to the opened file and not to its
    // name: a lock on the state file would not carry over to a replacement under the same name.
    const QByteArray lockPath = QFile::encodeName(m_path + QLatin1String(".lock"));
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile; an inherited copy would
    // hold the lock after it is closed here.
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, FileSafety::privateFileMode);
    if (fd < 0) {
        qCWarning(logNotificationCenter, "Notification state lock unavailable; code %d", errno);
        return Lock();
    }
    int result;
    // A signal can interrupt the wait, which is no failure, so the call is repeated.
    do {
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Logged before the descriptor is closed, since close may change errno.
        qCWarning(logNotificationCenter, "Notification state lock unavailable; code %d", errno);
        ::close(fd);
        return Lock();
    }
    return Lock(fd);
}

Result<NotificationStateFile::Signature> NotificationStateFile::currentSignature() const {
    struct stat st {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0) {
        // A missing file is an ordinary answer with its own signature, whose exists is false;
        // other failures are errors.
        if (errno == ENOENT)
            return Signature{};
        return fileError(errno, FileOperation::inspect, m_path);
    }
    // Device and inode reveal a replaced file, size and time one changed in place. The time is in
    // nanoseconds: 5 s and 20 ns give 5000000020.
    return Signature{true, static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino),
                     static_cast<qint64>(st.st_size),
                     static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Has three outcomes: an error, an empty optional when nothing changed, or a state to take over.
Result<std::optional<NotificationState>> NotificationStateFile::readIfChanged() {
    // Taken before the content is read. If the file changes in between, the older signature is
    // remembered, and the next call notices the difference and reads again.
    auto signature = currentSignature();
    if (!signature) {
        qCWarning(logNotificationCenter, "Notification state unreadable; code %lld",
                  static_cast<long long>(signature.error().code()));
        return NotificationCenterError::stateUnavailable;
    }
    if (m_lastSeen && *m_lastSeen == *signature)
        return std::optional<NotificationState>();
    if (!signature->exists) {
        // The first call without a file yields an empty state; later ones report no change until a
        // file appears.
        m_lastSeen = *signature;
        return std::optional<NotificationState>(NotificationState{});
    }

    const auto bytes = FileSafety::readSmallFile(m_path, {.maximumSize = maximumStateFileSize});
    if (!bytes && FileSafety::isForeignFile(bytes.error())) {
        // No state of ours (a link, a pipe, a device, a file far too large): set aside, and the state starts
        // empty, as when there is no file.
        if (const auto aside = FileSafety::setAside(m_path)) {
            qCWarning(logNotificationCenter, "Notification state could not be used (%s); kept as %s",
                      qPrintable(FileSafety::refusalReason(bytes.error())),
                      qPrintable(QFileInfo(*aside).fileName()));
            // The path is free again, so the signature of a missing file is the one the next call
            // should find.
            m_lastSeen = Signature{};
            return std::optional<NotificationState>(NotificationState{});
        }
        qCWarning(logNotificationCenter, "Notification state could not be used (%s) nor kept aside",
                  qPrintable(FileSafety::refusalReason(bytes.error())));
        return NotificationCenterError::stateUnavailable;
    }
    if (!bytes) {
        qCWarning(logNotificationCenter, "Notification state unreadable: %s",
                  qPrintable(FileSafety::refusalReason(bytes.error())));
        return NotificationCenterError::stateUnavailable;
    }

    NotificationStateReading reading = decodeNotificationState(*bytes);
    // The last seen signature stays as it was, so later calls do not mistake this file for an
    // unchanged one and keep reporting the error.
    if (reading.newerFormat) {
        qCWarning(logNotificationCenter, "Notification state written by a newer version; left alone");
        return NotificationCenterError::stateUnavailable;
    }
    if (reading.skippedLines > 0)
        qCWarning(logNotificationCenter, "Notification state: %d unreadable lines skipped",
                  reading.skippedLines);
    m_lastSeen = *signature;
    return std::optional<NotificationState>(std::move(reading.state));
}

Status NotificationStateFile::write(const NotificationState& state) {
    if (const Status made = FileSafety::ensurePrivateDirectory(directory()); !made) {
        qCWarning(logNotificationCenter, "Notification state not saved; code %lld",
                  static_cast<long long>(made.error().code()));
        return NotificationCenterError::stateNotSaved;
    }
    if (const Status written = FileSafety::writeFileAtomically(m_path, encodeNotificationState(state));
        !written) {
        qCWarning(logNotificationCenter, "Notification state not saved; code %lld",
                  static_cast<long long>(written.error().code()));
        return NotificationCenterError::stateNotSaved;
    }
    // Remembering the signature of our own write spares the next readIfChanged from reading it
    // back. If it cannot be determined, forgetting the old one forces a fresh read.
    if (auto signature = currentSignature())
        m_lastSeen = *signature;
    else
        m_lastSeen.reset();
    return {};
}

} // namespace varnik
