#pragma once

namespace varnik {

// The store engine's file layer for reading a store that must stay exactly as it is. It stands over the
// system's own layer and differs in three ways: every named file (the store, its write-ahead log) is opened
// for reading only and none is ever created or deleted; and the log's index, which the engine would keep in
// the "-shm" side file, lives in the connection's own memory and is rebuilt from the log when first read.
// So a store whose index file is unusable (a pipe, a folder, a link) or cannot be made (a full disk, a
// read-only folder) is still read with everything its log holds, and no byte of any of its files changes.
// The index is the connection's alone: what another process commits after the first read is not seen.
class ReadOnlyFileLayer {
public:
    // The layer's name for sqlite3_open_v2, registered on first use (safe under concurrent first use).
    static const char* name();
};

} // namespace varnik
