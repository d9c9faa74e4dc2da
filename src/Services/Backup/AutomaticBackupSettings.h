#pragma once

#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace varnik {

// The chosen backup folder, remembered with the identity it had when it was chosen, so that a folder that
// was replaced or moved away is noticed instead of silently recreated.
struct BackupFolderReference {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const BackupFolderReference&) const = default;
};

// The automatic backup preferences; they are the user's own and never part of a backup.
struct AutomaticBackupPreferences {
    bool enabled = false;
    std::optional<BackupFolderReference> folder;
    std::optional<Timestamp> lastSuccess;
    int retention = 7;
    QUuid backupID; // names this installation's subfolder; fixed once created

    bool operator==(const AutomaticBackupPreferences&) const = default;

    // 7, 14 or 30; anything else reads as 7.
    static int sanitizedRetention(int retention);
};

// Where the automatic backup preferences live. Main thread only.
class AutomaticBackupSettings {
public:
    virtual ~AutomaticBackupSettings() = default;

    virtual const AutomaticBackupPreferences& current() const = 0;
    // Stores and writes the new values.
    virtual Status update(const AutomaticBackupPreferences& values) = 0;

    // Kept in memory only (for tests and for a process without a configuration folder).
    static std::unique_ptr<AutomaticBackupSettings> inMemory(AutomaticBackupPreferences initial = {});
    // Kept in "automatic-backup.json" under $XDG_CONFIG_HOME/varnik/, written atomically with mode 0600.
    // Missing or malformed values read as their defaults; a missing identifier is created and written back.
    static std::unique_ptr<AutomaticBackupSettings> jsonFile(const QString& path = defaultPath());
    static QString defaultPath();
};

} // namespace varnik
