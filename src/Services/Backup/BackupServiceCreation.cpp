// Building a backup document from a model context (or from the store's rows when the context has nothing
// unsaved), and exporting it to a file.
#include "Services/Backup/BackupService.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/BackupRowsQuery.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContext.h"
#include "Services/Backup/BackupEntryRules.h"
#include "Services/Backup/BackupError.h"
#include "Services/Backup/BackupFileIO.h"
#include "Services/Backup/BackupJsonWriter.h"
#include "Services/Backup/BoundedQueue.h"
#include "Services/BoardService.h"
#include "Shared/AppConstants.h"
#include "Shared/AttachmentError.h"
#include "Shared/FileSafety.h"
#include "Shared/UuidText.h"

#include <QCoreApplication>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <thread>

namespace varnik {

namespace {

std::optional<QString> normalizedSystemIdentifier(const Board& board) {
    const auto& identifier = board.systemIdentifier();
    if (identifier && *identifier == QLatin1String("today"))
        return QStringLiteral("inbox");
    return identifier;
}

// Entries go into the document by position, then age, then identifier.
template <class T> bool exportLess(const T& a, const T& b) {
    if (a.sortOrder != b.sortOrder)
        return a.sortOrder < b.sortOrder;
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return compareIdentifierText(a.id, b.id) < 0;
}

bool entryExportLess(const Entry* a, const Entry* b) {
    return exportLess(a->values(), b->values());
}

QString applicationVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? AppConstants::version() : version;
}

BackupDocument::BoardRecord boardRecord(const Board& board) {
    const bool legacy = board.systemIdentifier() == QStringLiteral("today");
    BackupDocument::BoardRecord record;
    record.id = board.id();
    record.name = legacy ? QStringLiteral("Inbox") : board.name();
    record.createdAt = board.createdAt();
    record.updatedAt = board.updatedAt();
    record.sortOrder = board.sortOrder();
    record.isSystem = board.isSystem() || board.systemIdentifier().has_value();
    record.systemIdentifier = normalizedSystemIdentifier(board);
    record.icon = board.icon();
    record.iconColor = board.iconColor();
    record.isArchived = board.isArchived();
    return record;
}

BackupDocument emptyDocument(Timestamp date, const std::vector<Board*>& exported,
                             const QString& appVersion = applicationVersion()) {
    BackupDocument document;
    document.schemaVersion = BackupDocument::currentSchemaVersion;
    document.exportedAt = date;
    document.appVersion = appVersion;
    document.boards.reserve(exported.size());
    for (const Board* board : exported)
        document.boards.push_back(boardRecord(*board));
    return document;
}

// Every stored board's entries go to the exported board that stands for it: the surviving system board of
// its kind, the board it was merged into, or itself. Boards that map to no exported board are left out.
QHash<QUuid, QUuid> exportedBoardMapping(const std::vector<Board*>& exported,
                                         const std::vector<Board*>& all) {
    QSet<QUuid> exportedIds;
    exportedIds.reserve(static_cast<qsizetype>(exported.size()));
    QHash<QString, QUuid> systemBoards; // normalised system identifier -> exported board
    for (const Board* board : exported) {
        exportedIds.insert(board->id());
        if (const auto key = normalizedSystemIdentifier(*board); key && !systemBoards.contains(*key))
            systemBoards.insert(*key, board->id());
    }
    QHash<QUuid, QUuid> mapping;
    mapping.reserve(static_cast<qsizetype>(all.size()));
    for (const Board* board : all) {
        QUuid target = board->id();
        const auto key = normalizedSystemIdentifier(*board);
        if (key && systemBoards.contains(*key))
            target = systemBoards.value(*key);
        else if (board->mergedIntoBoardID())
            target = *board->mergedIntoBoardID();
        if (exportedIds.contains(target) && !mapping.contains(board->id()))
            mapping.insert(board->id(), target);
    }
    return mapping;
}

// A board outside any context with the stored values, so the board rules above apply to it unchanged.
std::unique_ptr<Board> detachedBoard(const BoardValues& values) {
    auto board =
        std::make_unique<Board>(values.id, values.name, values.createdAt, values.updatedAt, values.sortOrder,
                                values.isSystem, std::vector<Entry*>{}, values.systemIdentifier);
    board->setIsArchived(values.isArchived);
    board->setIcon(values.icon);
    board->setIconColor(values.iconColor);
    board->setMergedIntoBoardID(values.mergedIntoBoardID);
    return board;
}

BackupDocument::EntryRecord entryRecord(BackupRowsQuery::EntryRow&& row, const QUuid& boardID) {
    EntryValues& values = row.values;
    BackupDocument::EntryRecord record;
    record.id = values.id;
    record.boardID = boardID;
    // Every stored kind other than exactly "todo" reads as a text entry, as the records read it.
    record.type = values.typeRawValue == QLatin1String("todo") ? EntryType::todo : EntryType::text;
    record.content = std::move(values.content);
    record.richTextData = std::move(row.richTextData);
    record.createdAt = values.createdAt;
    record.updatedAt = values.updatedAt;
    record.sortOrder = values.sortOrder;
    record.isCompleted = values.isCompleted;
    record.completedAt = values.completedAt;
    record.dueDay = values.dueDay;
    record.dueDate = values.dueDate;
    record.dueStartDate = values.dueStartDate;
    record.reminderDate = values.reminderDate;
    record.attachmentData = std::move(row.attachmentData);
    return record;
}

// Puts the records in export order by sorting their positions and then moving each record once along the
// cycles of that order, so no second array of records is ever held.
void sortForExport(std::vector<BackupDocument::EntryRecord>& records) {
    std::vector<std::size_t> order(records.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return exportLess(records[a], records[b]); });
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        BackupDocument::EntryRecord held = std::move(records[start]);
        std::size_t at = start;
        while (order[at] != start) {
            const std::size_t next = order[at];
            records[at] = std::move(records[next]);
            order[at] = at;
            at = next;
        }
        records[at] = std::move(held);
        order[at] = at;
    }
}

// The stored boards as a backup has them: the document without entries, and the exported board that
// stands for each stored board.
struct ExportedBoards {
    BackupDocument document;
    QHash<QUuid, QUuid> mapping;
};

ExportedBoards exportedBoards(const std::vector<BoardValues>& boards, Timestamp date,
                              const QString& appVersion) {
    std::vector<std::unique_ptr<Board>> owned;
    std::vector<Board*> allBoards;
    for (const BoardValues& values : boards) {
        owned.push_back(detachedBoard(values));
        allBoards.push_back(owned.back().get());
    }
    const std::vector<Board*> exported = BoardService::visibleBoards(allBoards);
    return {emptyDocument(date, exported, appVersion), exportedBoardMapping(exported, allBoards)};
}

// The document of what the store holds, read in one transaction as plain rows.
Result<BackupDocument> backupOfStore(ModelContainer& container, Timestamp date) {
    QHash<QUuid, QUuid> mapping;
    BackupDocument document;
    const auto readBoards = [&](const std::vector<BoardValues>& boards, qint64 entryCount) -> Status {
        ExportedBoards read = exportedBoards(boards, date, applicationVersion());
        document = std::move(read.document);
        mapping = std::move(read.mapping);
        document.entries.reserve(static_cast<std::size_t>(entryCount));
        return {};
    };
    const auto readEntry = [&](BackupRowsQuery::EntryRow&& row) -> Status {
        const auto it = row.boardID ? mapping.constFind(*row.boardID) : mapping.constEnd();
        if (it == mapping.constEnd())
            return BackupError::incompleteRelationships;
        document.entries.push_back(entryRecord(std::move(row), *it));
        return {};
    };
    VARNIK_TRY(BackupRowsQuery::fetch(container, readBoards, readEntry));
    sortForExport(document.entries);
    return document;
}

// Entries go from the reading threads to the encoding one in batches (one hand-over per entry would cost
// more than the entry's own work). The export order is cut into runs of keys, dealt to the reading
// connections in turn; a run comes as one batch, or several when its payloads are large, the last marked.
using EntryRecords = std::vector<BackupDocument::EntryRecord>;
struct EntryBatch {
    EntryRecords entries;
    bool endsRun = false;
};
constexpr qsizetype runEntries = 256;
constexpr qsizetype batchBytes = 1 << 20;

// One reading connection's side of the export: the runs dealt to `connection`, read as records into
// batches. Stops without an error of its own when `batches` is closed by the side that takes them.
Status readRunsForExport(const BackupRowsQuery::ExportOrderReading& reading, int connection,
                         const ExportedBoards& header, const QSet<QUuid>& boardIds,
                         BoundedQueue<EntryBatch>& batches, BoundedQueue<EntryRecords>& written) {
    const QHash<QUuid, QUuid>& mapping = header.mapping;
    EntryRecords batch;
    qsizetype batchSize = 0;
    bool refused = false;
    const auto handOn = [&](bool endsRun) {
        batchSize = 0;
        // The batches already written come back to be freed here, where their memory came from: freed on
        // the encoding thread, every payload would cost the allocator a cross-thread return, and this
        // thread fresh memory for the next rows.
        EntryRecords next;
        while (std::optional<EntryRecords> done = written.tryPop()) {
            done->clear();
            next = std::move(*done);
        }
        refused = !batches.push(EntryBatch{std::exchange(batch, std::move(next)), endsRun});
        return !refused;
    };
    const qsizetype count = reading.entryCount();
    const qsizetype stride = runEntries * reading.connections();
    for (qsizetype from = runEntries * connection; from < count; from += stride) {
        const Status read = reading.read(
            connection, from, std::min(from + runEntries, count),
            [&](BackupRowsQuery::EntryRow&& row) -> Status {
                const auto it = row.boardID ? mapping.constFind(*row.boardID) : mapping.constEnd();
                if (it == mapping.constEnd())
                    return BackupError::incompleteRelationships;
                BackupDocument::EntryRecord record = entryRecord(std::move(row), *it);
                // The rules of BackupService::validate on one entry; the encoding side checks that no
                // identifier comes twice.
                if (!backupEntryIsValid(record, header.document.schemaVersion, boardIds))
                    return BackupError::invalidDocument;
                batchSize += record.content.size() + (record.richTextData ? record.richTextData->size() : 0) +
                             (record.attachmentData ? record.attachmentData->size() : 0);
                batch.push_back(std::move(record));
                if (batchSize >= batchBytes && !handOn(false))
                    return CancellationError::cancelled;
                return {};
            });
        if (refused)
            return {};
        VARNIK_TRY(read);
        if (!handOn(true))
            return {};
    }
    return {};
}

// How many connections read the store at once. Reading a row costs about twice what encoding it does, so
// up to three readers keep the encoding thread busy, on the cores left beside the encoding and writing.
int readingConnections() {
    return std::clamp(QThread::idealThreadCount() - 2, 1, 3);
}

// Writes the backup of what the store file holds straight into the file at `path`, so neither the document
// nor its text is ever held whole. Reading the rows (over up to three connections), encoding them and
// writing the text each take threads of their own (this one encodes), handing their work on through short
// queues. Any failure, or a cancellation, removes the temporary file and leaves the target as it was.
Status streamBackupOfStore(const QString& storePath, Database::Mode readMode, const QString& path,
                           Timestamp date, const QString& appVersion,
                           const BackupFileIO::CancellationCheck& cancelled) {
    return FileSafety::writeFileAtomically(path, [&](const FileSafety::AppendBytes& append) -> Status {
        auto reading = BackupRowsQuery::ExportOrderReading::open(storePath, readingConnections(), readMode);
        if (!reading)
            return reading.error();
        const ExportedBoards header = exportedBoards((*reading)->boards(), date, appVersion);
        // Every rule of the document apart from those on entries, which are checked as they come.
        VARNIK_TRY(BackupService::validate(header.document));

        // Two buffers of text in flight: enough to keep the writer busy.
        BoundedQueue<QByteArray> chunks(2);
        BoundedQueue<QByteArray> written(2); // emptied buffers, reused rather than allocated again
        Status writeStatus;
        std::thread writer([&] {
            while (std::optional<QByteArray> chunk = chunks.pop()) {
                writeStatus = append(*chunk);
                if (!writeStatus) {
                    chunks.close();
                    break;
                }
                chunk->resize(0);
                written.tryPush(std::move(*chunk));
            }
        });

        QSet<QUuid> boardIds;
        for (const auto& board : header.document.boards)
            boardIds.insert(board.id);
        // Per reading connection: two batches in flight (enough beside the other readers), and the written
        // ones going back.
        const int connections = (*reading)->connections();
        std::vector<std::unique_ptr<BoundedQueue<EntryBatch>>> batches;
        std::vector<std::unique_ptr<BoundedQueue<EntryRecords>>> writtenBatches;
        std::vector<Status> readStatus(static_cast<std::size_t>(connections));
        std::vector<std::thread> readers;
        for (int i = 0; i < connections; ++i) {
            batches.push_back(std::make_unique<BoundedQueue<EntryBatch>>(2));
            writtenBatches.push_back(std::make_unique<BoundedQueue<EntryRecords>>(8));
        }
        for (int i = 0; i < connections; ++i) {
            readers.emplace_back([&, i] {
                readStatus[static_cast<std::size_t>(i)] =
                    readRunsForExport(**reading, i, header, boardIds, *batches[static_cast<std::size_t>(i)],
                                      *writtenBatches[static_cast<std::size_t>(i)]);
                batches[static_cast<std::size_t>(i)]->close();
            });
        }

        BackupJsonStream out(BackupDocument::maximumSize, [&](QByteArray& chunk) -> Status {
            if (cancelled())
                return CancellationError::cancelled;
            QByteArray full = std::exchange(chunk, written.tryPop().value_or(QByteArray()));
            if (!chunks.push(std::move(full)))
                return CancellationError::cancelled; // the writer stopped: its error is the one to give
            return {};
        });
        QSet<QUuid> entryIds;
        entryIds.reserve((*reading)->entryCount());
        // The one rule of BackupService::validate that spans entries, before each is written.
        const auto isValid = [&](const BackupDocument::EntryRecord& entry) {
            const qsizetype known = entryIds.size();
            entryIds.insert(entry.id);
            return entryIds.size() != known;
        };
        out.begin(header.document);
        Status encodeStatus = out.status();
        // The runs in export order, each from the connection it was dealt to. A reader that fails closes its
        // queue after handing on everything before the failure, so the first fault in the document's order
        // is the one reported.
        for (qsizetype run = 0; encodeStatus && run * runEntries < (*reading)->entryCount(); ++run) {
            const auto connection = static_cast<std::size_t>(run % connections);
            for (bool endsRun = false; !endsRun && encodeStatus;) {
                std::optional<EntryBatch> batch = batches[connection]->pop();
                if (!batch) {
                    encodeStatus = readStatus[connection]; // set before the queue closed
                    if (encodeStatus)
                        encodeStatus = CancellationError::cancelled;
                    break;
                }
                for (const BackupDocument::EntryRecord& entry : batch->entries) {
                    if (!isValid(entry)) {
                        encodeStatus = BackupError::invalidDocument;
                        break;
                    }
                    out.entry(entry);
                }
                endsRun = batch->endsRun;
                // When the reader is behind, freed here instead.
                writtenBatches[connection]->tryPush(std::move(batch->entries));
                if (encodeStatus)
                    encodeStatus = out.status();
            }
        }
        for (const auto& queue : batches)
            queue->close();
        for (std::thread& reader : readers)
            reader.join();
        if (encodeStatus)
            encodeStatus = out.finish(header.document);
        chunks.close();
        writer.join();
        // A failed write stops the encoding as a cancellation: the write's error is the one to give.
        if (!writeStatus)
            return writeStatus;
        return encodeStatus;
    });
}

} // namespace

BackupDocument::EntryRecord BackupDocument::EntryRecord::of(const Entry& entry, const QUuid& boardID) {
    BackupDocument::EntryRecord record;
    record.id = entry.id();
    record.boardID = boardID;
    record.type = entry.type();
    record.content = entry.content();
    record.richTextData = entry.richTextData();
    record.createdAt = entry.createdAt();
    record.updatedAt = entry.updatedAt();
    record.sortOrder = entry.sortOrder();
    record.isCompleted = entry.isCompleted();
    record.completedAt = entry.completedAt();
    record.dueDay = entry.dueDay();
    record.dueDate = entry.dueDate();
    record.dueStartDate = entry.dueStartDate();
    record.reminderDate = entry.reminderDate();
    record.attachmentData = entry.attachmentData();
    return record;
}

BackupService BackupService::over(ModelContext& context, ReminderScheduling* reminders) {
    return BackupService{context, context.container(), reminders};
}

Result<BackupDocument> BackupService::createBackup(Timestamp date) const {
    // Without unsaved changes the context shows what the store holds: read the store's rows directly
    // instead of building a record for every entry.
    if (!modelContext.hasChanges())
        return backupOfStore(*modelContext.containerPointer(), date);

    auto exported = BoardService{modelContext}.boards();
    if (!exported)
        return exported.error();
    auto allBoards = modelContext.fetch(BoardFetch{});
    if (!allBoards)
        return allBoards.error();
    const QHash<QUuid, QUuid> mapping = exportedBoardMapping(*exported, *allBoards);

    auto fetchedEntries = modelContext.fetch(EntryFetch{});
    if (!fetchedEntries)
        return fetchedEntries.error();
    std::vector<Entry*> entries = std::move(fetchedEntries).value();
    std::stable_sort(entries.begin(), entries.end(), entryExportLess);
    if (std::any_of(entries.begin(), entries.end(), [](const Entry* e) { return e->board() == nullptr; }))
        return BackupError::incompleteRelationships;
    // Every entry's formatted text and attachments go into the document: read them in bulk, and fail
    // rather than write a backup that silently lacks them.
    VARNIK_TRY(modelContext.loadLargeValues(entries));

    BackupDocument document = emptyDocument(date, *exported);
    document.entries.reserve(entries.size());
    for (const Entry* entry : entries) {
        const auto it = mapping.constFind(entry->board()->id());
        if (it == mapping.constEnd())
            return BackupError::incompleteRelationships;
        document.entries.push_back(BackupDocument::EntryRecord::of(*entry, *it));
    }
    return document;
}

QFuture<Status> BackupService::exportTo(const QString& path) const {
    ModelContainer& store = *modelContext.containerPointer();
    // Without unsaved changes the store holds what the context shows: stream it from the file. A store in
    // memory has no file a second connection could read.
    if (!modelContext.hasChanges() && !store.configuration().isStoredInMemoryOnly) {
        return QtConcurrent::run([storePath = store.database().path(),
                                  readMode = store.database().readersMode(), path, date = now(),
                                  appVersion = applicationVersion()](QPromise<Status>& promise) {
            const auto cancelled = [&promise] { return promise.isCanceled(); };
            Status written = streamBackupOfStore(storePath, readMode, path, date, appVersion, cancelled);
            if (!cancelled())
                promise.addResult(std::move(written));
        });
    }
    auto document = createBackup(now());
    Status checked = document ? validate(*document) : Status(document.error());
    if (!checked)
        return QtFuture::makeReadyFuture(std::move(checked));
    return QtConcurrent::run([document = std::move(document).value(), path](QPromise<Status>& promise) {
        const auto cancelled = [&promise] { return promise.isCanceled(); };
        Status written = BackupFileIO::writeNow(document, path, false, cancelled);
        if (!cancelled())
            promise.addResult(std::move(written));
    });
}

} // namespace varnik
