#include "Persistence/ReadOnlyFileLayer.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sqlite3.h>
#include <vector>

namespace varnik {

namespace {

sqlite3_vfs* systemLayer() {
    static sqlite3_vfs* const layer = sqlite3_vfs_find("unix");
    return layer;
}

// One open file: ours in front, the system layer's file right behind it.
struct LayerFile {
    sqlite3_file base;
    // The pages of the log's index, in this connection's memory (only the store file's are used).
    std::vector<void*>* indexPages;
    // Anonymous temporary files (sorts, large queries) are the engine's own and are written as usual.
    bool readOnly;
};
// The system layer's file follows at this offset, which keeps its pointers aligned.
static_assert(sizeof(LayerFile) % alignof(std::max_align_t) == 0 || sizeof(LayerFile) % 8 == 0);

sqlite3_file* systemFile(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(LayerFile));
}
LayerFile& layerFile(sqlite3_file* file) {
    return *reinterpret_cast<LayerFile*>(file);
}

void releaseIndex(LayerFile& file) {
    if (!file.indexPages)
        return;
    for (void* page : *file.indexPages)
        std::free(page);
    delete file.indexPages;
    file.indexPages = nullptr;
}

int close(sqlite3_file* file) {
    releaseIndex(layerFile(file));
    sqlite3_file* inner = systemFile(file);
    return inner->pMethods ? inner->pMethods->xClose(inner) : SQLITE_OK;
}
int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* inner = systemFile(file);
    return inner->pMethods->xRead(inner, buffer, amount, offset);
}
int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (layerFile(file).readOnly)
        return SQLITE_READONLY;
    sqlite3_file* inner = systemFile(file);
    return inner->pMethods->xWrite(inner, buffer, amount, offset);
}
int truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (layerFile(file).readOnly)
        return SQLITE_READONLY;
    sqlite3_file* inner = systemFile(file);
    return inner->pMethods->xTruncate(inner, size);
}
int sync(sqlite3_file* file, int flags) {
    if (layerFile(file).readOnly)
        return SQLITE_OK;
    sqlite3_file* inner = systemFile(file);
    return inner->pMethods->xSync(inner, flags);
}
int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* inner = systemFile(file);
    return inner->pMethods->xFileSize(inner, size);
}
int lock(sqlite3_file* file, int level) {
    sqlite3_file* inner = systemFile(file);
    return inner->pMethods->xLock(inner, level);
}
int unlock(sqlite3_file* file, int level) {
    sqlite3_file* inner = systemFile(file);
    return inner->pMethods->xUnlock(inner, level);
}
int checkReservedLock(sqlite3_file* file, int* reserved) {
    sqlite3_file* inner = systemFile(file);
    return inner->pMethods->xCheckReservedLock(inner, reserved);
}
int fileControl(sqlite3_file* file, int operation, void* argument) {
    sqlite3_file* inner = systemFile(file);
    return inner->pMethods->xFileControl(inner, operation, argument);
}
int sectorSize(sqlite3_file* file) {
    sqlite3_file* inner = systemFile(file);
    return inner->pMethods->xSectorSize(inner);
}
int deviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* inner = systemFile(file);
    return inner->pMethods->xDeviceCharacteristics(inner);
}

// The index in memory. Every page asked for is made (zeroed): an empty index makes the engine rebuild it
// from the log, which it does under the index's locks; nobody else shares them, so each is granted.
int mapIndex(sqlite3_file* file, int page, int pageSize, int, void volatile** mapped) {
    LayerFile& own = layerFile(file);
    if (!own.indexPages)
        own.indexPages = new (std::nothrow) std::vector<void*>();
    if (!own.indexPages)
        return SQLITE_NOMEM;
    while (int(own.indexPages->size()) <= page) {
        void* fresh = std::calloc(1, std::size_t(pageSize));
        if (!fresh)
            return SQLITE_NOMEM;
        own.indexPages->push_back(fresh);
    }
    *mapped = (*own.indexPages)[std::size_t(page)];
    return SQLITE_OK;
}
int lockIndex(sqlite3_file*, int, int, int) {
    return SQLITE_OK;
}
void indexBarrier(sqlite3_file*) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
int unmapIndex(sqlite3_file* file, int) {
    releaseIndex(layerFile(file)); // never a file to delete
    return SQLITE_OK;
}

const sqlite3_io_methods methods = {
    2, // the index calls, no memory-mapped reads
    &close,
    &read,
    &write,
    &truncate,
    &sync,
    &fileSize,
    &lock,
    &unlock,
    &checkReservedLock,
    &fileControl,
    &sectorSize,
    &deviceCharacteristics,
    &mapIndex,
    &lockIndex,
    &indexBarrier,
    &unmapIndex,
    nullptr,
    nullptr,
};

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    LayerFile& own = layerFile(file);
    own.base.pMethods = nullptr;
    own.indexPages = nullptr;
    own.readOnly = name != nullptr;
    if (own.readOnly)
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE |
                           SQLITE_OPEN_DELETEONCLOSE)) |
                SQLITE_OPEN_READONLY;
    sqlite3_file* inner = systemFile(file);
    inner->pMethods = nullptr;
    const int opened = systemLayer()->xOpen(systemLayer(), name, inner, flags, outFlags);
    if (opened != SQLITE_OK) {
        if (inner->pMethods)
            inner->pMethods->xClose(inner);
        return opened;
    }
    own.base.pMethods = &methods;
    return SQLITE_OK;
}

int remove(sqlite3_vfs*, const char*, int) {
    return SQLITE_IOERR_DELETE;
}

sqlite3_vfs makeLayer() {
    sqlite3_vfs made = *systemLayer();
    made.szOsFile = int(sizeof(LayerFile)) + systemLayer()->szOsFile;
    made.pNext = nullptr;
    made.zName = "varnik-read-only";
    made.xOpen = &open;
    made.xDelete = &remove;
    return made;
}

sqlite3_vfs* registered() {
    static sqlite3_vfs layer = makeLayer();
    // Registered where it stays: the engine keeps the pointer.
    [[maybe_unused]] static const bool added = sqlite3_vfs_register(&layer, 0) == SQLITE_OK;
    return &layer;
}

} // namespace

const char* ReadOnlyFileLayer::name() {
    return registered()->zName;
}

} // namespace varnik
