#pragma once

#include "Platform/NotificationState.h"
#include "Shared/Result.h"

#include <QString>

#include <optional>

namespace varnik {

// The desktop centre's state file, shared by every process of the application (the application and
// the widget host). Changes are made under an advisory lock on a lock file beside it: lock, read what
// another process may have written, change, write atomically, unlock.
class NotificationStateFile {
public:
    // Held for as long as it lives; the kernel drops it if the process dies.
    class Lock {
    public:
        Lock() = default;
        explicit Lock(int fd)
            : m_fd(fd) {}
        Lock(Lock&& other) noexcept
            : m_fd(std::exchange(other.m_fd, -1)) {}
        Lock& operator=(Lock&& other) noexcept;
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        ~Lock();
        bool isHeld() const { return m_fd >= 0; }

    private:
        int m_fd = -1;
    };

    explicit NotificationStateFile(QString path);

    // $XDG_DATA_HOME/varnik/notifications.jsonl
    static QString defaultPath();

    const QString& path() const { return m_path; }
    QString directory() const;

    // Creates the private folder (0700) if needed and takes the lock, waiting for another process to
    // release it. When the lock cannot be had at all the failure is logged and the work goes on unlocked.
    Lock lock();

    // The state as stored, when the file changed since it was last read or written here (none when it did
    // not). A missing file reads as the empty state, and so does anything that is no regular file of at
    // most 64 MiB (a link, a pipe, a device), once it is set aside ("<name>.broken-<UTC time>") and logged.
    // A file that cannot be read, or that a newer version wrote, is an error: callers must not write over it.
    Result<std::optional<NotificationState>> readIfChanged();

    // Writes the state atomically with mode 0600.
    Status write(const NotificationState& state);

private:
    struct Signature {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNanoseconds = 0;
        friend bool operator==(const Signature&, const Signature&) = default;
    };
    Result<Signature> currentSignature() const;

    QString m_path;
    std::optional<Signature> m_lastSeen;
};

} // namespace varnik
