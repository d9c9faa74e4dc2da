#pragma once

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Shared/Result.h"

#include <QByteArray>
#include <QUuid>

#include <optional>
#include <vector>

namespace varnik {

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
    struct Rows {
        std::vector<BoardValues> boards;
        std::vector<EntryRow> entries;
    };

    static Result<Rows> fetch(ModelContainer& container);
};

} // namespace varnik
