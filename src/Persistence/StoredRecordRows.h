#pragma once

#include "Persistence/RecordValues.h"
#include "Shared/Result.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace varnik {

class Database;

// The stored values of chosen boards and entries, keyed by row, read in one pass over each table: what a
// context needs to bring many records up to the store at once, read over any connection on any thread so
// the context's own thread only applies them.
struct StoredRecordRows {
    struct EntryRow {
        EntryValues values; // `board` is left null: boardKey names it
        std::optional<qint64> boardKey;
    };
    struct Keys {
        std::unordered_set<qint64> boards;
        std::unordered_set<qint64> entries;
    };

    Keys requested;                                 // a requested row that is missing was deleted
    std::unordered_map<qint64, BoardValues> boards; // by row key
    std::unordered_map<qint64, EntryRow> entries;

    static Result<StoredRecordRows> read(Database& database, Keys keys);
};

} // namespace varnik
