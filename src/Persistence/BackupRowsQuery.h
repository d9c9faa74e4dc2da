#pragma once

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Shared/Result.h"

#include <QByteArray>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace varnik {

class Database;
class ModelContainer;

// Every saved board and entry, with each entry's board identifier, formatted text and attachments, read as
// plain values in one read transaction without building records: a backup of a large store reads
// everything once and keeps none of it. Read-only; sees saved data only, never a context's unsaved changes.
class BackupRowsQuery {
public:
    struct EntryRow {
        EntryValues values;           // `board` is left null: boardID names it
        std::optional<QUuid> boardID; // absent when the entry has no board or its board is gone
        std::optional<QByteArray> richTextData;
        std::optional<QByteArray> attachmentData;
    };
    // Called once, before any entry: every board and how many entries follow.
    using BoardsRead = std::function<Status(const std::vector<BoardValues>& boards, qint64 entryCount)>;
    // Called once per entry, in no defined order; the row's values may be moved from. An error stops the
    // read.
    using EntryRead = std::function<Status(EntryRow&& row)>;

    // Hands the rows over one by one, so a caller that keeps them in its own form never holds two copies.
    static Status fetch(ModelContainer& container, const BoardsRead& boards, const EntryRead& entry);
    // The same over any connection to the store, with the entries handed over in export order: sort order,
    // creation time, identifier (whose bytes order as its text does), then row key. Each row is read when it
    // is handed over, so a caller that writes the rows as they come holds one entry at a time.
    static Status fetchInExportOrder(Database& database, const BoardsRead& boards, const EntryRead& entry);
};

} // namespace varnik
