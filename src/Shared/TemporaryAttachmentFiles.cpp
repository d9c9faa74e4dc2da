/*
 * Keeps temporary attachment copies under one base folder, each in its own UUID-named subfolder.
 * writeCopy() creates the base through rootFolder(), while removeStaleCopies() only looks it up
 * and finds the subfolders by their shared prefix. The cleanup can't tell this run's copies from
 * older ones, so it has to come first.
 */
#include "Shared/TemporaryAttachmentFiles.h"

#include "Shared/FileSafety.h"
#include "Shared/Logging.h"
#include "Shared/UuidText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

namespace varnik::TemporaryAttachmentFiles {

namespace {
const QString folderPrefix = QStringLiteral("VarnikAttachment-");

QString baseFolder() {
    // The first usable place wins: with XDG_RUNTIME_DIR=/run/user/1000 and that directory present,
    // the result is /run/user/1000/varnik-attachments. A value that names no directory falls
    // through to the cache locations.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QLatin1String("/varnik-attachments");
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QLatin1String("/.cache");
    return cache + QLatin1String("/varnik/attachments");
}
} // namespace

Result<QString> rootFolder() {
    const QString folder = baseFolder();
    VARNIK_TRY(FileSafety::ensurePrivateDirectory(folder));
    return folder;
}

Result<QUrl> writeCopy(const QString& filename, const QByteArray& data) {
    // Drops any directory part: "a/b.txt" becomes "b.txt", while "a/" becomes empty and is refused
    // below.
    const QString name = QFileInfo(filename).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return fileError(EINVAL, FileOperation::write, filename);
    const auto root = rootFolder();
    if (!root.ok())
        return root.error();
    // A fresh folder per copy lets two attachments share a filename without overwriting each
    // other.
    const QString folder = *root + QLatin1Char('/') + folderPrefix + uuidText(QUuid::createUuid());
    VARNIK_TRY(FileSafety::createPrivateDirectory(folder));
    const QString path = folder + QLatin1Char('/') + name;
    VARNIK_TRY(FileSafety::writeFileAtomically(path, data, FileSafety::privateFileMode));
    return QUrl::fromLocalFile(path);
}

void removeStaleCopies() {
    const QString folder = baseFolder();
    QDir dir(folder);
    if (!dir.exists())
        return;
    // Only our own folders; QDir::removeRecursively removes symbolic links without following them.
    const auto entries =
        dir.entryInfoList({folderPrefix + QLatin1Char('*')},
                          QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // isDir() is also true for a link to a folder, so links are sent to QFile::remove, which
        // deletes the link and not its target.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                 : QFile::remove(entry.filePath());
        if (!removed)
            qCWarning(logAttachments) << "Unable to remove a stale attachment copy";
    }
}

} // namespace varnik::TemporaryAttachmentFiles
