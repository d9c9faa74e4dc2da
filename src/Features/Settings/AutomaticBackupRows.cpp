#include "Features/Settings/AutomaticBackupRows.h"

#include "Services/Backup/AutomaticBackupFolder.h"
#include "Shared/Translate.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace varnik {

AutomaticBackupRows AutomaticBackupRows::of(const AutomaticBackupPreferences& preferences, bool isRunning,
                                            const std::optional<QString>& errorMessage,
                                            const QLocale& locale) {
    AutomaticBackupRows rows;
    rows.switchOn = preferences.enabled;
    rows.switchEnabled = preferences.folder.has_value();
    rows.chooseFolderEnabled = !isRunning;
    if (preferences.folder) {
        // A folder that was moved, replaced or is on a removed drive is left out, not guessed at.
        if (const auto path = AutomaticBackupFolder::resolve(*preferences.folder))
            rows.folderName = QFileInfo(*path).fileName();
    }
    rows.retention = AutomaticBackupPreferences::sanitizedRetention(preferences.retention);
    if (preferences.lastSuccess) {
        const QDateTime when = dateTimeFromTimestamp(*preferences.lastSuccess).toLocalTime();
        rows.lastSuccess = locale.toString(when, QLocale::ShortFormat);
    }
    rows.showsRunning = isRunning;
    rows.errorMessage = errorMessage;
    return rows;
}

const std::vector<int>& AutomaticBackupRows::retentionChoices() {
    static const std::vector<int> choices{7, 14, 30};
    return choices;
}

QString AutomaticBackupRows::retentionLabel(int count) {
    return tr("%1 backups").arg(count);
}

QString AutomaticBackupRows::noBackupYet() {
    return tr("No automatic backup yet.");
}

QString AutomaticBackupRows::folderRefusedMessage() {
    return tr("Could not save access to this backup folder. Choose another folder and try again.");
}

QString AutomaticBackupRows::folderRefusal(const Error& error) {
    return error.is(AutomaticBackupFolder::FolderError::systemFolder) ? error.errorDescription()
                                                                      : folderRefusedMessage();
}

Status AutomaticBackupRows::checkFolder(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || info.isSymLink() || !info.isDir())
        return Error(QStringLiteral("AutomaticBackupFolder"), ENOTDIR, folderRefusedMessage());
    if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0)
        return Error(QStringLiteral("AutomaticBackupFolder"), EACCES, folderRefusedMessage());
    return {};
}

} // namespace varnik
