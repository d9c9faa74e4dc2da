#pragma once

#include "Services/Backup/AutomaticBackupSettings.h"
#include "Shared/Error.h"
#include "Shared/Result.h"

#include <QString>
#include <QStringView>
#include <QUuid>

// The folder side of automatic backups: remembering the chosen folder, the per-installation subfolder,
// the files' names and the pruning of old files.
namespace varnik::AutomaticBackupFolder {

// chooseAgain: the chosen folder can no longer be used: it was replaced or moved, or the backup subfolder
// is not a real directory. The user has to choose the folder again.
// systemFolder: the chosen folder is, or leads to, a folder of the system (the root, /etc, /usr, ...).
enum class FolderError { chooseAgain = 1, systemFolder = 2 };

// The reference to remember for a folder the user chose: the path it resolves to now (links followed,
// once), its device and inode. A folder of the system (the root, /etc, /usr, /var and the like; never the
// home folder or a removable drive's mount point) fails with systemFolder.
Result<BackupFolderReference> reference(const QString& path);
// The folder's path when it still is the folder that was chosen; chooseAgain when another object (a link
// too) now sits at that path; the file system's error when nothing does.
Result<QString> resolve(const BackupFolderReference& folder);

// "Varnik Automatic Backups " followed by the installation's identifier in upper case.
QString subfolderName(const QUuid& backupID);
// Creates the subfolder inside the resolved folder (mode 0700) and makes sure it is a real directory.
Result<QString> prepareSubfolder(const QString& folder, const QUuid& backupID);
// "Varnik-" followed by a new random identifier and ".varnikbackup".
QString newFileName();
// Exactly "Varnik-", an identifier in the 8-4-4-4-12 form (either case), and ".varnikbackup".
bool isBackupFileName(QStringView name);

// The name the atomic file writer gives the temporary it writes a backup file into before renaming it:
// ".", a backup file name, "." and six letters or digits.
bool isTemporaryFileName(QStringView name);
// How long a temporary must have gone unchanged before it counts as left behind: a write in progress
// changes it continuously and renames it within seconds of its last change.
inline constexpr qint64 staleTemporaryAge = 15 * 60;
// Removes the temporaries that writes killed half-way left in the subfolder: regular files with exactly
// the temporary's name, unchanged for staleTemporaryAge seconds. Nothing else is touched. A leftover that
// cannot be inspected or removed is skipped: it must never stop a backup. Gives how many were removed.
int removeStaleTemporaries(const QString& subfolder);

// Keeps the newest max(keeping, 1) backup files of the subfolder, `newestName` first whatever its date, and
// removes the others. Works through a handle of the subfolder, counts only regular files whose names are
// backup file names, and never removes `newestName`. The first failure ends it; earlier removals stay.
Status prune(const QString& subfolder, int keeping, const QString& newestName);

} // namespace varnik::AutomaticBackupFolder

namespace varnik {

template <> struct ErrorTraits<AutomaticBackupFolder::FolderError> {
    static QString domain() { return QStringLiteral("AutomaticBackupFolderError"); }
    static QString description(AutomaticBackupFolder::FolderError e);
};

} // namespace varnik
