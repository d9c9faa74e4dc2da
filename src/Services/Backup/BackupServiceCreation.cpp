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

#include <QCoreApplication>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <thread>
#include <variant>

namespace varnik {

namespace {

std::optional<QString> normalizedSystemIdentifier(const Board& board) {
    const auto& identifier = board.systemIdentifier();
    if (identifier && *identifier == QLatin1String("today"))
        return QStringLiteral("inbox");
    return identifier;
}

// The order of the identifiers' upper-case texts, which is the order of their bytes.
bool uuidTextLess(const QUuid& a, const QUuid& b) {
    if (a.data1 != b.data1)
        return a.data1 < b.data1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2;
    if (a.data3 != b.data3)
        return a.data3 < b.data3;
    return std::memcmp(a.data4, b.data4, sizeof a.data4) < 0;
}

// Entries go into the document by position, then age, then identifier.
template <class T> bool exportLess(const T& a, const T& b) {
    if (a.sortOrder != b.sortOrder)
        return a.sortOrder < b.sortOrder;
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return uuidTextLess(a.id, b.id);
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

// What the reading thread hands to the encoding one: first the document without entries, then the entries
// in batches (one hand-over per entry would cost more than the entry's own work).
using EntryBatch = std::vector<BackupDocument::EntryRecord>;
using ExportPiece = std::variant<BackupDocument, EntryBatch>;
constexpr std::size_t batchEntries = 256;
constexpr qsizetype batchBytes = 1 << 20;

// Reads the store file's boards and entries, in document order, over a read-only connection of its own and
// hands them on, checking the document's rules apart from those on entries (they are checked where the
// entries are written, the lighter side). Stops without an error of its own when `pieces` is closed by
// the side that takes them.
Status readForExport(const QString& storePath, Timestamp date, const QString& appVersion,
                     BoundedQueue<ExportPiece>& pieces, BoundedQueue<EntryBatch>& written) {
    auto database = Database::open(storePath, Database::Mode::readOnly);
    if (!database)
        return database.error();
    ExportedBoards header;
    bool refused = false;
    const auto handOn = [&](ExportPiece piece) -> Status {
        if (pieces.push(std::move(piece)))
            return {};
        refused = true;
        return CancellationError::cancelled;
    };
    EntryBatch batch;
    qsizetype batchSize = 0;
    const auto handOnBatch = [&]() -> Status {
        batchSize = 0;
        // The batches already written come back to be freed here, where their memory came from: freed on
        // the encoding thread, every payload would cost the allocator a cross-thread return, and this
        // thread fresh memory for the next rows.
        EntryBatch next;
        while (std::optional<EntryBatch> done = written.tryPop()) {
            done->clear();
            next = std::move(*done);
        }
        return handOn(std::exchange(batch, std::move(next)));
    };
    const auto readBoards = [&](const std::vector<BoardValues>& boards, qint64) -> Status {
        header = exportedBoards(boards, date, appVersion);
        // Every rule of the document apart from those on entries, which are checked as they come.
        VARNIK_TRY(BackupService::validate(header.document));
        return handOn(header.document);
    };
    const auto readEntry = [&](BackupRowsQuery::EntryRow&& row) -> Status {
        const auto it = row.boardID ? header.mapping.constFind(*row.boardID) : header.mapping.constEnd();
        if (it == header.mapping.constEnd())
            return BackupError::incompleteRelationships;
        BackupDocument::EntryRecord record = entryRecord(std::move(row), *it);
        batchSize += record.content.size() + (record.richTextData ? record.richTextData->size() : 0) +
                     (record.attachmentData ? record.attachmentData->size() : 0);
        batch.push_back(std::move(record));
        return batch.size() < batchEntries && batchSize < batchBytes ? Status{} : handOnBatch();
    };
    Status read = BackupRowsQuery::fetchInExportOrder(**database, readBoards, readEntry);
    if (read && !batch.empty())
        read = handOnBatch();
    return refused ? Status{} : read;
}

// Writes the backup of what the store file holds straight into the file at `path`, so neither the document
// nor its text is ever held whole. Reading the rows, encoding them and writing the text each take a thread
// of their own (this one encodes), handing their work on through short queues. Any failure, or a
// cancellation, removes the temporary file and leaves the target as it was.
Status streamBackupOfStore(const QString& storePath, const QString& path, Timestamp date,
                           const QString& appVersion, const BackupFileIO::CancellationCheck& cancelled) {
    return FileSafety::writeFileAtomically(path, [&](const FileSafety::AppendBytes& append) -> Status {
        // A few batches of entries and two buffers of text in flight: enough to keep each thread busy.
        BoundedQueue<ExportPiece> pieces(4);
        BoundedQueue<EntryBatch> writtenBatches(8); // back to the reading thread, to be freed there
        BoundedQueue<QByteArray> chunks(2);
        BoundedQueue<QByteArray> written(2); // emptied buffers, reused rather than allocated again

        Status readStatus;
        std::thread reader([&] {
            readStatus = readForExport(storePath, date, appVersion, pieces, writtenBatches);
            pieces.close();
        });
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

        BackupJsonStream out(BackupDocument::maximumSize, [&](QByteArray& chunk) -> Status {
            if (cancelled())
                return CancellationError::cancelled;
            QByteArray full = std::exchange(chunk, written.tryPop().value_or(QByteArray()));
            if (!chunks.push(std::move(full)))
                return CancellationError::cancelled; // the writer stopped: its error is the one to give
            return {};
        });
        std::optional<BackupDocument> header;
        QSet<QUuid> boardIds;
        QSet<QUuid> entryIds;
        // The rules of BackupService::validate on each entry, before it is written.
        const auto isValid = [&](const BackupDocument::EntryRecord& entry) {
            const qsizetype known = entryIds.size();
            entryIds.insert(entry.id);
            return entryIds.size() != known && backupEntryIsValid(entry, header->schemaVersion, boardIds);
        };
        Status encodeStatus;
        while (std::optional<ExportPiece> piece = pieces.pop()) {
            if (auto* document = std::get_if<BackupDocument>(&*piece)) {
                header = std::move(*document);
                for (const auto& board : header->boards)
                    boardIds.insert(board.id);
                out.begin(*header);
            } else {
                EntryBatch& batch = std::get<EntryBatch>(*piece);
                for (const BackupDocument::EntryRecord& entry : batch) {
                    if (!isValid(entry)) {
                        encodeStatus = BackupError::invalidDocument;
                        break;
                    }
                    out.entry(entry);
                }
                writtenBatches.tryPush(std::move(batch)); // when the reader is behind, freed here instead
            }
            if (encodeStatus)
                encodeStatus = out.status();
            if (!encodeStatus)
                break;
        }
        pieces.close();
        reader.join();
        if (encodeStatus && readStatus && header)
            encodeStatus = out.finish(*header);
        chunks.close();
        writer.join();
        if (!writeStatus)
            return writeStatus;
        if (!encodeStatus)
            return encodeStatus;
        return readStatus;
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
        return QtConcurrent::run([storePath = store.database().path(), path, date = now(),
                                  appVersion = applicationVersion()](QPromise<Status>& promise) {
            const auto cancelled = [&promise] { return promise.isCanceled(); };
            Status written = streamBackupOfStore(storePath, path, date, appVersion, cancelled);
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
