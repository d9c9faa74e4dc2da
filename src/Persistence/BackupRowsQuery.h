#pragma once

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Shared/Result.h"

#include <QByteArray>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace varnik {

class ModelContainer;
class Transaction;

// Every saved board and entry, with each entry's board identifier, formatted text and attachments, read as
// plain values in one read transaction without building records: a backup of a large store reads
// everything once and keeps none of it. Read-only; sees saved data only, never a context's unsaved changes.
class BackupRowsQuery {
    struct ExportOrder;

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

    // The same rows in the same order, read over several connections at once, one thread each, that all see
    // one state of the store file. The boards and the order are read on opening; each connection then reads
    // the ranges of that order it is given.
    class ExportOrderReading {
    public:
        // Opens up to `connections` read connections to the store file, in `mode` (how the container's
        // connection is read beside it). Fewer (one) when the write lock that lines their reads up cannot be
        // had, such as for a store that cannot be written; one, untouched, for a store read untouched.
        static Result<std::unique_ptr<ExportOrderReading>>
        open(const QString& storePath, int connections, Database::Mode mode = Database::Mode::readOnly);
        ~ExportOrderReading();
        ExportOrderReading(const ExportOrderReading&) = delete;
        ExportOrderReading& operator=(const ExportOrderReading&) = delete;

        int connections() const;
        const std::vector<BoardValues>& boards() const { return m_boards; }
        qsizetype entryCount() const;
        // The entries at positions [from, to) of the export order, in that order, over `connection`; each
        // connection is used by one thread at a time.
        Status read(int connection, qsizetype from, qsizetype to, const EntryRead& entry) const;

    private:
        struct Connection;
        ExportOrderReading();

        std::vector<Connection> m_connections;
        std::vector<BoardValues> m_boards;
        std::unique_ptr<const ExportOrder> m_order;
    };
};

} // namespace varnik
