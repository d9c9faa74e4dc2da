#include "Support/UnwritableStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace varnik::test {

FullDisk::FullDisk() {
    s_real = sqlite3_vfs_find("unix");
    m_vfs = *s_real;
    m_vfs.zName = "varnik-test-full-disk";
    m_vfs.xOpen = &FullDisk::open;
    m_vfs.xGetLastError = &FullDisk::lastError;
    s_full = true;
    sqlite3_vfs_register(&m_vfs, 1);
}

FullDisk::~FullDisk() {
    sqlite3_vfs_unregister(&m_vfs);
    // The system's layer is the default again, not whichever layer was registered next.
    sqlite3_vfs_register(s_real, 1);
}

int FullDisk::open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    if (s_full && (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) && (flags & SQLITE_OPEN_CREATE)) {
        file->pMethods = nullptr;
        errno = ENOSPC;
        return SQLITE_CANTOPEN;
    }
    return s_real->xOpen(s_real, name, file, flags, outFlags);
}

int FullDisk::lastError(sqlite3_vfs*, int size, char* text) {
    if (!s_full)
        return s_real->xGetLastError(s_real, size, text);
    return ENOSPC;
}

std::unique_ptr<FifoProbe> placeUnusableSideFile(const QString& path, const QString& kind) {
    if (kind == QStringLiteral("named pipe"))
        return std::make_unique<FifoProbe>(path);
    if (kind == QStringLiteral("folder")) {
        QDir().mkdir(path);
        return nullptr;
    }
    QString target = QStringLiteral("/dev/zero");
    if (kind != QStringLiteral("link to /dev/zero")) {
        target = path + QStringLiteral(".elsewhere");
        if (kind == QStringLiteral("link to a file")) {
            QFile file(target);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(4096, 'x'));
        }
    }
    QFile::link(target, path);
    return nullptr;
}

QStringList folderPrint(const QString& folder) {
    QStringList print;
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        struct stat info {};
        if (::lstat(encoded.constData(), &info) != 0) {
            print << name + QStringLiteral(" gone");
            continue;
        }
        QString line = name + QStringLiteral(" mode %1 size %2").arg(info.st_mode, 0, 8).arg(info.st_size);
        if (S_ISLNK(info.st_mode)) {
            line += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
        } else if (S_ISREG(info.st_mode)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                line += QStringLiteral(" sha256 ") +
                        QString::fromLatin1(
                            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
        print << line;
    }
    return print;
}

} // namespace varnik::test
