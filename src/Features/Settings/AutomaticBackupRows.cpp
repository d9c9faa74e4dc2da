#include "Features/Settings/AutomaticBackupRows.h"

#include "Features/Common/DateTexts.h"
#include "Services/Backup/AutomaticBackupFolder.h"
#include "Shared/Translate.h"

#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace varnik {

AutomaticBackupRows AutomaticBackupRows::of(const AutomaticBackupPreferences& preferences, bool isRunning,
                                            const std::optional<QString>& errorMessage,
                                            const QTimeZone& zone) {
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
    if (preferences.lastSuccess) // the date and time as the entry rows write them, without seconds
        rows.lastSuccess = DateTexts::abbreviatedDateTime(*preferences.lastSuccess, zone);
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
    // A link is refused whatever it leads to; one that leads to a folder of the system says so.
    if (info.isSymLink()) {
        if (const auto target = AutomaticBackupFolder::reference(path);
            !target && target.error().is(AutomaticBackupFolder::FolderError::systemFolder))
            return target.error();
    }
    if (path.isEmpty() || info.isSymLink() || !info.isDir())
        return Error(QStringLiteral("AutomaticBackupFolder"), ENOTDIR, folderRefusedMessage());
    if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0)
        return Error(QStringLiteral("AutomaticBackupFolder"), EACCES, folderRefusedMessage());
    return {};
}

} // namespace varnik
