#pragma once

#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QJsonObject>
#include <QJsonValue>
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

    // {"path", "device", "inode"}, the numbers as decimal text (a JSON number cannot hold every 64-bit
    // value). Reading needs all three and a non-empty path.
    QJsonObject toJson() const;
    static std::optional<BackupFolderReference> fromJson(const QJsonValue& value);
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

// Where the automatic backup preferences live: the application's preferences store implements it (the
// services never reach up to it). Main thread only.
class AutomaticBackupSettings {
public:
    virtual ~AutomaticBackupSettings() = default;

    virtual const AutomaticBackupPreferences& current() const = 0;
    // Stores and writes the new values.
    virtual Status update(const AutomaticBackupPreferences& values) = 0;

    // Kept in memory only (for tests and for a process without a configuration folder).
    static std::unique_ptr<AutomaticBackupSettings> inMemory(AutomaticBackupPreferences initial = {});

    // The separate file older versions kept these settings in
    // ($XDG_CONFIG_HOME/varnik/automatic-backup.json), read once so that the preferences store can take them
    // over. Missing or malformed values read as their defaults (a missing identifier stays null); none when
    // the file is missing or not a JSON object. Anything that is no regular file of at most 64 KiB is set
    // aside and logged.
    static QString legacyFilePath();
    static std::optional<AutomaticBackupPreferences> readLegacyFile(const QString& path = legacyFilePath());
};

} // namespace varnik
