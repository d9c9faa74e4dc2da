/*
 * Creates names for staging folders, moves a finished folder into place and clears away leftovers.
 */
#include "Persistence/StoreFolders.h"

#include "Shared/FileSafety.h"
#include "Shared/Logging.h"
#include "Shared/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace varnik::StoreFolders {

Status moveFolder(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return fileError(errno, FileOperation::write, to);
    const QByteArray parent = QFile::encodeName(QFileInfo(to).absolutePath());
    // Syncing the parent directory makes the new name survive a power loss. The rename has already
    // succeeded by then, so failing to open the parent is not reported.
    const int fd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return {};
}

void removeFolder(const QString& path) {
    // QDir treats an empty path as the current directory, which must not be deleted.
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

QString stagingName(const QString& prefix) {
    return prefix + uuidText(QUuid::createUuid());
}

void removeStaleStagingFolders(const QString& parent, const QString& prefix) {
    const QDir dir(parent);
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        // The rest of the name must parse as a UUID: with prefix ".migration-", a folder called
        // ".migration-old" is kept.
        if (!name.startsWith(prefix) || !parseUuid(QStringView(name).mid(prefix.size())))
            continue;
        qCInfo(logStoreMigration) << "Removing a staging folder left by an interrupted attempt";
        removeFolder(dir.filePath(name));
    }
}

} // namespace varnik::StoreFolders
