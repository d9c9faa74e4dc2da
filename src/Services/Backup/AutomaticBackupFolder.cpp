/*
 * Ties the chosen backup folder to its device and inode, sets up a private subfolder in it, and
 * names and removes the files there. The identity recorded by reference is what resolve compares
 * later, before a run creates anything. Both removal routines open the subfolder once, list it
 * through a duplicate descriptor, and inspect and unlink entries relative to that handle, so they
 * stay in one directory even if its path changes meanwhile. Entries whose names do not have the
 * expected form are left alone.
 */
#include "Services/Backup/AutomaticBackupFolder.h"

#include "Shared/FileDescriptor.h"

#include "Services/Backup/BackupFileIO.h"
#include "Shared/FileSafety.h"
#include "Shared/Translate.h"
#include "Shared/UuidText.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace varnik {

QString ErrorTraits<AutomaticBackupFolder::FolderError>::description(AutomaticBackupFolder::FolderError e) {
    switch (e) {
    // Shares the final return, which also gives a value outside the enumeration a text.
    case AutomaticBackupFolder::FolderError::chooseAgain:
        break;
    case AutomaticBackupFolder::FolderError::systemFolder:
        return tr("Backups cannot be saved in a system folder. Choose a folder in your home folder or on an "
                  "external drive.");
    }
    return tr("Choose the backup folder again.");
}

namespace AutomaticBackupFolder {

namespace {

const QString filePrefix = QStringLiteral("Varnik-");

struct Candidate {
    QByteArray name;
    Timestamp modified = distantPast;
};

// The subfolder opened as a handle for the *at calls, never through a symbolic link.
FileDescriptor openSubfolder(const QString& subfolder) {
    // O_NOFOLLOW covers only the last part of the path; links in earlier parts are still followed.
    return FileDescriptor(
        ::open(QFile::encodeName(subfolder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The names in an open folder, "." and ".." included.
Result<std::vector<QByteArray>> listNames(int directory, const QString& path) {
    // The listing gets its own descriptor: closedir closes it, the caller's stays open.
    const int listingFd = ::dup(directory);
    if (listingFd < 0)
        return fileError(errno, FileOperation::read, path);
    // The duplicate shares its read position with the caller's descriptor, so a second listing
    // from the same descriptor would start where this one ended.
    DIR* listing = ::fdopendir(listingFd);
    if (!listing) {
        // A failed fdopendir leaves the descriptor to us, and closing it may overwrite errno, so
        // the value is saved first.
        const int errnum = errno;
        ::close(listingFd);
        return fileError(errnum, FileOperation::read, path);
    }
    std::vector<QByteArray> names;
    // readdir returns null both at the end and on an error. Only errno tells them apart, so it is
    // cleared here and read before closedir can change it.
    errno = 0;
    while (const dirent* item = ::readdir(listing))
        names.emplace_back(item->d_name);
    const int listingErrno = errno;
    ::closedir(listing);
    if (listingErrno != 0)
        return fileError(listingErrno, FileOperation::read, path);
    return names;
}

// ASCII ranges on purpose: a Unicode letter test would also accept characters of other scripts.
bool isTemporarySuffixCharacter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isAtOrBelow(const QString& path, QStringView folder) {
    // The slash test keeps siblings out: /usr/lib is below /usr, /usrlocal is not. Equality is
    // tested first, so a path that reaches at() is longer than the folder and the index is in
    // range.
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

// The folders of the system itself: a backup written there could replace what the system runs on (when
// the application runs as root) or fill a file system it needs. The home folder and the places where
// removable drives are mounted are never among them.
bool isSystemFolder(const QString& canonical) {
    if (canonical == QLatin1String("/"))
        return true;
    // The home test comes before the system list so that a home such as /root stays allowed. A
    // home of "/" is ignored, as it would exempt every path.
    const QString home = QDir(QDir::homePath()).canonicalPath();
    if (!home.isEmpty() && home != QLatin1String("/") && isAtOrBelow(canonical, home))
        return false;
    // Must also precede the system list: /run/media lies below /run, which would refuse it.
    for (const QStringView removable : {u"/media", u"/mnt", u"/run/media"}) {
        if (isAtOrBelow(canonical, removable))
            return false;
    }
    for (const QStringView system :
         {u"/bin", u"/boot", u"/dev", u"/etc", u"/lib", u"/lib32", u"/lib64", u"/libx32", u"/opt", u"/proc",
          u"/root", u"/run", u"/sbin", u"/snap", u"/sys", u"/usr", u"/var"}) {
        if (isAtOrBelow(canonical, system))
            return true;
    }
    return false;
}

} // namespace

Result<BackupFolderReference> reference(const QString& path) {
    // Resolved once, now: a link is followed to the folder it leads to, and that folder is remembered.
    const std::unique_ptr<char, decltype(&::free)> resolved(
        ::realpath(QFile::encodeName(path).constData(), nullptr), &::free);
    if (!resolved)
        return fileError(errno, FileOperation::inspect, path);
    const QString canonical = QFile::decodeName(resolved.get());
    struct stat st {};
    // The resolved path should no longer be a link; if one has taken its place since, lstat sees
    // the link itself and the directory test fails.
    if (::lstat(resolved.get(), &st) != 0)
        return fileError(errno, FileOperation::inspect, path);
    if (!S_ISDIR(st.st_mode))
        return fileError(ENOTDIR, FileOperation::inspect, path);
    // Tested on the resolved path, so a link in the home folder that leads to /etc is refused too.
    if (isSystemFolder(canonical))
        return FolderError::systemFolder;
    return BackupFolderReference{canonical, static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

Result<QString> resolve(const BackupFolderReference& folder) {
    // The remembered path is the resolved one: a link found there now is not the chosen folder.
    struct stat st {};
    if (::lstat(QFile::encodeName(folder.path).constData(), &st) != 0)
        return fileError(errno, FileOperation::inspect, folder.path);
    // The path alone is not enough: when an external drive is not mounted, a bare mount point left
    // at the path has another device number, and the backup is not written to the disk underneath.
    if (!S_ISDIR(st.st_mode) || static_cast<quint64>(st.st_dev) != folder.device ||
        static_cast<quint64>(st.st_ino) != folder.inode)
        return FolderError::chooseAgain;
    return folder.path;
}

QString subfolderName(const QUuid& backupID) {
    return QStringLiteral("Varnik Automatic Backups ") + uuidText(backupID);
}

Result<QString> prepareSubfolder(const QString& folder, const QUuid& backupID) {
    const QString path = folder + QLatin1Char('/') + subfolderName(backupID);
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is the usual case from the second run on. It also covers a file or link of that name,
    // so the lstat below, which does not follow links, must still find a real directory.
    if (::mkdir(native.constData(), FileSafety::privateDirectoryMode) != 0 && errno != EEXIST)
        return fileError(errno, FileOperation::create, path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return fileError(errno, FileOperation::inspect, path);
    if (!S_ISDIR(st.st_mode))
        return FolderError::chooseAgain;
    // A folder created just now may have lost bits to the umask; it must be ours alone either way.
    if ((st.st_mode & 07777) != FileSafety::privateDirectoryMode)
        VARNIK_TRY(FileSafety::ensurePrivateDirectory(path));
    return path;
}

QString newFileName() {
    return filePrefix + uuidText(QUuid::createUuid()) + QLatin1Char('.') + BackupFileIO::fileExtension();
}

bool isBackupFileName(QStringView name) {
    const QString suffix = QLatin1Char('.') + BackupFileIO::fileExtension();
    if (!name.startsWith(filePrefix) || !name.endsWith(suffix))
        return false;
    // The prefix holds no dot and the suffix starts with one, so they cannot overlap and this
    // length is never negative.
    const QStringView middle = name.mid(filePrefix.size(), name.size() - filePrefix.size() - suffix.size());
    return parseUuid(middle).has_value();
}

bool isTemporaryFileName(QStringView name) {
    constexpr qsizetype suffixLength = 6;
    // The minimum of 8 is two dots and six suffix characters, and keeps the index below in range.
    // For ".Varnik-<id>.varnikbackup.aB3x9Z" the second dot sits 7 from the end, and dropping 8
    // characters in all leaves the backup file name.
    if (name.size() < suffixLength + 2 || !name.startsWith(QLatin1Char('.')) ||
        name[name.size() - suffixLength - 1] != QLatin1Char('.'))
        return false;
    const QStringView suffix = name.last(suffixLength);
    return std::all_of(suffix.begin(), suffix.end(), isTemporarySuffixCharacter) &&
           isBackupFileName(name.mid(1, name.size() - suffixLength - 2));
}

int removeStaleTemporaries(const QString& subfolder) {
    const FileDescriptor directory = openSubfolder(subfolder);
    if (directory.get() < 0)
        return 0;
    const auto names = listNames(directory.get(), subfolder);
    if (!names)
        return 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    int removed = 0;
    for (const QByteArray& name : *names) {
        if (!isTemporaryFileName(QFile::decodeName(name)))
            continue;
        struct stat st {};
        // Links are inspected themselves, not their targets, so they fail the regular file test.
        // An entry that has vanished since the listing is passed over.
        if (::fstatat(directory.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        // A change in the future (a clock set back) counts as recent: the file may be in use.
        if (now.tv_sec - st.st_mtim.tv_sec < staleTemporaryAge)
            continue;
        // Reached from a difference of 900 whole seconds on; at 899 the file is still kept. A
        // failed removal is not counted and the loop goes on.
        if (::unlinkat(directory.get(), name.constData(), 0) == 0)
            ++removed;
    }
    return removed;
}

Status prune(const QString& subfolder, int keeping, const QString& newestName) {
    const FileDescriptor directory = openSubfolder(subfolder);
    if (directory.get() < 0)
        return fileError(errno, FileOperation::read, subfolder);

    auto names = listNames(directory.get(), subfolder);
    if (!names)
        return names.error();

    const QByteArray newest = QFile::encodeName(newestName);
    std::vector<Candidate> candidates;
    // All candidates are collected before the first removal, so a failed inspection ends the call
    // with nothing deleted.
    for (const QByteArray& name : *names) {
        if (!isBackupFileName(QFile::decodeName(name)))
            continue;
        struct stat st {};
        if (::fstatat(directory.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return fileError(errno, FileOperation::inspect,
                             subfolder + QLatin1Char('/') + QFile::decodeName(name));
        if (!S_ISREG(st.st_mode))
            continue;
        // Moves the file time from the Unix epoch to the reference date that Timestamp counts
        // from, with nanoseconds as the fraction.
        const Timestamp modified =
            double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9 - referenceDateOffset;
        candidates.push_back({name, modified});
    }

    // The newest name goes first, then later dates; equal dates fall back to the name, so the
    // result does not depend on the listing's order. With keeping 2, newest N from day 1, A from
    // day 3 and B from day 2 sort as N, A, B, and B is removed.
    std::sort(candidates.begin(), candidates.end(), [&newest](const Candidate& a, const Candidate& b) {
        const bool aNewest = a.name == newest, bNewest = b.name == newest;
        if (aNewest != bNewest)
            return aNewest;
        if (a.modified == b.modified)
            return a.name < b.name;
        return a.modified > b.modified;
    });

    // Raised to 1 before the cast: a negative count would turn into a huge one and nothing would
    // be removed, and 0 could empty the folder if the newest name is not in it.
    const std::size_t kept = static_cast<std::size_t>(std::max(keeping, 1));
    for (std::size_t i = kept; i < candidates.size(); ++i) {
        // The sort already puts this name below the kept limit; the test holds the rule even if
        // the order above changes.
        if (candidates[i].name == newest)
            continue;
        if (::unlinkat(directory.get(), candidates[i].name.constData(), 0) != 0)
            return fileError(errno, FileOperation::remove,
                             subfolder + QLatin1Char('/') + QFile::decodeName(candidates[i].name));
    }
    return {};
}

} // namespace AutomaticBackupFolder

} // namespace varnik
