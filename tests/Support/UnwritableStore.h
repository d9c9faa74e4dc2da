#pragma once

#include "Support/FifoProbe.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <sqlite3.h>

namespace varnik::test {

// The operating system's file layer with no free space left: no journal or write-ahead log can be created
// beside a store. Installed as the store engine's default for as long as it lives.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // Space is freed: from now on every file is created as on the system's layer. Connections opened while
    // the disk was full keep working (they were opened through this layer, which must outlive them).
    void freeSpace() { s_full = false; }

private:
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags);
    static int lastError(sqlite3_vfs*, int, char*);
    static inline sqlite3_vfs* s_real = nullptr;
    static inline std::atomic<bool> s_full = false;
    sqlite3_vfs m_vfs{};
};

// What stands where a store's side file should be, other than a file of the engine's own making.
inline const QStringList unusableSideFileKinds{"named pipe", "folder", "link to a file", "link to nothing",
                                               "link to /dev/zero"};
// Puts `kind` at `path` (nothing may be there); a named pipe comes as a probe that notes any open of it.
std::unique_ptr<FifoProbe> placeUnusableSideFile(const QString& path, const QString& kind);

// Every entry of a folder with its kind, link target, size and, for a regular file, a digest of its bytes,
// looked at without following links or opening anything but regular files: equal before and after means
// nothing in the folder was created, removed or written.
QStringList folderPrint(const QString& folder);

} // namespace varnik::test
