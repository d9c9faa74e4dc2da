#pragma once

#include "Services/Backup/AutomaticBackupSettings.h"
#include "Shared/Result.h"

#include <QString>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace varnik {

// What the "Automatic Backups" section shows for the stored settings and the service's state.
struct AutomaticBackupRows {
    bool switchOn = false;
    bool switchEnabled = false;
    bool chooseFolderEnabled = true;
    // The chosen folder's name; none when no folder is chosen or it cannot be found any more.
    std::optional<QString> folderName;
    int retention = 7;
    // "Last Successful Backup" with its date and time in the user's locale (hours and minutes), or none
    // (then noBackupYet shows instead).
    std::optional<QString> lastSuccess;
    bool showsRunning = false;
    std::optional<QString> errorMessage;

    static AutomaticBackupRows of(const AutomaticBackupPreferences& preferences, bool isRunning,
                                  const std::optional<QString>& errorMessage,
                                  const QTimeZone& zone = QTimeZone::systemTimeZone());

    static const std::vector<int>& retentionChoices();
    static QString retentionLabel(int count);
    static QString noBackupYet();

    // The sentence when a folder cannot be kept as the backup folder.
    static QString folderRefusedMessage();
    // The sentence for a refused choice: a system folder's own, else folderRefusedMessage().
    static QString folderRefusal(const Error& error);
    // Refuses what the backups could not use safely: anything but an existing, writable, real directory
    // (a symbolic link could later point elsewhere). A link to a folder of the system is refused as such.
    static Status checkFolder(const QString& path);
};

} // namespace varnik
