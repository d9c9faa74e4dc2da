#include "Persistence/BackupRowsQuery.h"

#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/RecordRows.h"
#include "Shared/UuidText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>

namespace varnik {

namespace {
// Columns 0-13 are entryColumns; the attachment list's data is never null, so a null reads as none.
constexpr int boardIdColumn = 14;
constexpr int richTextColumn = 15;
constexpr int attachmentColumn = 16;

const QByteArray boardsSql = QByteArray("SELECT ") + boardColumns + " FROM board";
const QByteArray entriesSql = QByteArray("SELECT ") + entryColumns +
                              ", board.id, entry.rich_text_data, entry_attachment.data FROM entry "
                              "LEFT JOIN board ON board.pk = entry.board_pk "
                              "LEFT JOIN entry_attachment ON entry_attachment.entry_pk = entry.pk";
// Only the keys and what orders them, read in table order and sorted here; the wide rows, payloads included,
// are then read one at a time by key. (An ORDER BY on the joined query would copy every payload into the
// sorter; even on the keys alone the engine's sorter takes about three times as long as the scan.)
const QByteArray exportOrderSql = "SELECT pk, sort_order, created_at, id FROM entry";
const QByteArray exportOrderInRangeSql = exportOrderSql + " WHERE pk BETWEEN ? AND ?";
// One entry by key, without joins: its board's identifier and whether it has attachments are known from
// the small reads below, so each lookup descends one tree instead of three.
const QByteArray entryByKeySql =
    QByteArray("SELECT ") + entryColumns + ", entry.rich_text_data FROM entry WHERE entry.pk = ?";
constexpr int boardKeyColumn = 13;
constexpr int keyedRichTextColumn = 14;
const QByteArray boardIdsSql = "SELECT pk, id FROM board";
const QByteArray attachedEntriesSql = "SELECT entry_pk FROM entry_attachment";
// How long opening several connections waits for the write lock before reading over one.
constexpr int lockWaitMilliseconds = 50;
const QByteArray attachmentByKeySql = "SELECT data FROM entry_attachment WHERE entry_pk = ?";

template <class Read> Status forEachRow(Database& db, const QByteArray& sql, Read read) {
    auto statement = db.prepare(sql.constData());
    if (!statement)
        return statement.error();
    while (true) {
        auto stepped = statement->step();
        if (!stepped)
            return stepped.error();
        if (!*stepped)
            return {};
        VARNIK_TRY(read(*statement));
    }
}

BackupRowsQuery::EntryRow entryRow(const Statement& row) {
    BackupRowsQuery::EntryRow read{entryValuesFromRow(row, nullptr), std::nullopt,
                                   row.optionalBlob(richTextColumn), row.optionalBlob(attachmentColumn)};
    if (!row.isNull(boardIdColumn))
        read.boardID = uuidFromBytes(row.blobView(boardIdColumn)).value_or(QUuid());
    return read;
}

// Every board; called inside the caller's read transaction.
Status readBoardRows(Database& db, std::vector<BoardValues>& boards) {
    return forEachRow(db, boardsSql, [&](const Statement& row) -> Status {
        boards.push_back(boardValuesFromRow(row));
        return {};
    });
}

// Boards and the number of entries, handed to `boards`; called inside the caller's read transaction.
Status readBoards(Database& db, const BackupRowsQuery::BoardsRead& boards) {
    std::vector<BoardValues> boardRows;
    VARNIK_TRY(readBoardRows(db, boardRows));
    auto count = db.queryInt("SELECT count(*) FROM entry");
    if (!count)
        return count.error();
    return boards(boardRows, *count);
}

// An entry's place in export order: sort order, creation time, identifier (whose bytes order as its text
// does), then row key, read as the records read them.
struct OrderedKey {
    qint64 sortOrder;
    double createdAt;
    std::array<char, 16> id; // zero-padded
    qint64 key;
};

bool inExportOrder(const OrderedKey& a, const OrderedKey& b) {
    if (a.sortOrder != b.sortOrder)
        return a.sortOrder < b.sortOrder;
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    if (const int byId = std::memcmp(a.id.data(), b.id.data(), a.id.size()); byId != 0)
        return byId < 0;
    return a.key < b.key;
}

// Row keys from `first` to `last`, inclusive.
using KeyRange = std::pair<qint64, qint64>;

// The places of the entries whose keys are in `range` (of every entry without one), sorted.
Status readSortedPlaces(Database& db, const std::optional<KeyRange>& range, std::vector<OrderedKey>& places) {
    auto statement = db.prepare(range ? exportOrderInRangeSql.constData() : exportOrderSql.constData());
    if (!statement)
        return statement.error();
    if (range) {
        statement->bind(1, range->first);
        statement->bind(2, range->second);
    }
    VARNIK_TRY(statement->forEachRow([&](const Statement& row) {
        OrderedKey place{row.int64(1), row.real(2), {}, row.int64(0)};
        const QByteArrayView id = row.blobView(3);
        std::copy_n(id.constData(), std::min(id.size(), qsizetype(place.id.size())), place.id.begin());
        places.push_back(place);
    }));
    std::sort(places.begin(), places.end(), inExportOrder);
    return {};
}

// The row keys split into `parts` ranges of equal width; none for an empty table or a single part.
Result<std::vector<KeyRange>> keyRanges(Database& db, std::size_t parts) {
    if (parts < 2)
        return std::vector<KeyRange>{};
    auto bounds = db.prepare("SELECT min(pk), max(pk) FROM entry");
    if (!bounds)
        return bounds.error();
    auto stepped = bounds->step();
    if (!stepped)
        return stepped.error();
    if (!*stepped || bounds->isNull(0))
        return std::vector<KeyRange>{};
    const qint64 first = bounds->int64(0);
    const qint64 last = bounds->int64(1);
    const qint64 width = (last - first) / qint64(parts) + 1;
    std::vector<KeyRange> ranges;
    for (std::size_t i = 0; i < parts; ++i) {
        const qint64 from = first + qint64(i) * width;
        ranges.emplace_back(from, i + 1 == parts ? last : from + width - 1);
    }
    return ranges;
}

} // namespace

// What reading the rows by key needs: the keys in export order, each board key's identifier, and which
// entries have attachments. Read once; only read afterwards, from any thread.
struct BackupRowsQuery::ExportOrder {
    QHash<qint64, QUuid> boardIds;
    QSet<qint64> attached;
    std::vector<qint64> keys;

    // Read over the first connection, the places of the entries over all of them at once (each its own
    // range of keys, on a thread of its own) and merged.
    static Result<ExportOrder> read(const std::vector<Database*>& connections) {
        Database& db = *connections.front();
        auto ranges = keyRanges(db, connections.size());
        if (!ranges)
            return ranges.error();
        std::vector<std::vector<OrderedKey>> parts(std::max<std::size_t>(ranges->size(), 1));
        std::vector<Status> partStatus(parts.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 1; i < ranges->size(); ++i) {
            threads.emplace_back(
                [&, i] { partStatus[i] = readSortedPlaces(*connections[i], (*ranges)[i], parts[i]); });
        }
        ExportOrder order;
        Status read = forEachRow(db, boardIdsSql, [&](const Statement& row) -> Status {
            order.boardIds.insert(row.int64(0), uuidFromBytes(row.blobView(1)).value_or(QUuid()));
            return {};
        });
        // Only the keys: the table's leaves, never its payloads.
        if (read) {
            read = forEachRow(db, attachedEntriesSql, [&](const Statement& row) -> Status {
                order.attached.insert(row.int64(0));
                return {};
            });
        }
        if (read)
            read = readSortedPlaces(db, ranges->empty() ? std::nullopt : std::optional(ranges->front()),
                                    parts[0]);
        for (std::thread& thread : threads)
            thread.join();
        VARNIK_TRY(read);
        for (const Status& part : partStatus)
            VARNIK_TRY(part);

        std::vector<OrderedKey> places = std::move(parts[0]);
        for (std::size_t i = 1; i < parts.size(); ++i) {
            std::vector<OrderedKey> merged;
            merged.reserve(places.size() + parts[i].size());
            std::merge(places.begin(), places.end(), parts[i].begin(), parts[i].end(),
                       std::back_inserter(merged), inExportOrder);
            places = std::move(merged);
        }
        order.keys.reserve(places.size());
        for (const OrderedKey& place : places)
            order.keys.push_back(place.key);
        return order;
    }

    // The rows of the keys at [from, to), one lookup by key each, inside the caller's read transaction.
    Status readRows(Database& db, qsizetype from, qsizetype to, const EntryRead& entry) const {
        auto byKey = db.cached(entryByKeySql);
        if (!byKey)
            return byKey.error();
        auto attachment = db.cached(attachmentByKeySql);
        if (!attachment)
            return attachment.error();
        for (qsizetype i = from; i < to; ++i) {
            const qint64 key = keys[static_cast<std::size_t>(i)];
            byKey->reset();
            byKey->bind(1, key);
            auto found = byKey->step();
            if (!found)
                return found.error();
            // Every key comes from the same state of the store, so each row is still there.
            if (!*found)
                continue;
            EntryRow row{entryValuesFromRow(*byKey, nullptr), std::nullopt,
                         byKey->optionalBlob(keyedRichTextColumn), std::nullopt};
            if (!byKey->isNull(boardKeyColumn)) {
                if (const auto board = boardIds.constFind(byKey->int64(boardKeyColumn));
                    board != boardIds.constEnd())
                    row.boardID = *board;
            }
            if (attached.contains(key)) {
                attachment->reset();
                attachment->bind(1, key);
                auto read = attachment->step();
                if (!read)
                    return read.error();
                if (*read)
                    row.attachmentData = attachment->blob(0);
            }
            VARNIK_TRY(entry(std::move(row)));
        }
        return {};
    }
};

Status BackupRowsQuery::fetch(ModelContainer& container, const BoardsRead& boards, const EntryRead& entry) {
    Database& db = container.database();
    // Boards and entries from the same moment: a save by another process between the reads must not leave
    // entries pointing at boards the caller lacks.
    auto transaction = Transaction::begin(db, Transaction::Kind::deferred);
    if (!transaction)
        return transaction.error();
    VARNIK_TRY(readBoards(db, boards));
    VARNIK_TRY(forEachRow(db, entriesSql, [&](const Statement& row) { return entry(entryRow(row)); }));
    return (*transaction)->commit();
}

Status BackupRowsQuery::fetchInExportOrder(Database& db, const BoardsRead& boards, const EntryRead& entry) {
    auto transaction = Transaction::begin(db, Transaction::Kind::deferred);
    if (!transaction)
        return transaction.error();
    VARNIK_TRY(readBoards(db, boards));
    auto order = ExportOrder::read({&db});
    if (!order)
        return order.error();
    VARNIK_TRY(order->readRows(db, 0, static_cast<qsizetype>(order->keys.size()), entry));
    return (*transaction)->commit();
}

struct BackupRowsQuery::ExportOrderReading::Connection {
    std::unique_ptr<Database> database;
    std::unique_ptr<Transaction> transaction;
};

Result<std::unique_ptr<BackupRowsQuery::ExportOrderReading>>
BackupRowsQuery::ExportOrderReading::open(const QString& storePath, int connections, Database::Mode mode) {
    auto reading = std::unique_ptr<ExportOrderReading>(new ExportOrderReading);
    // Connections see one state only when no save lands while they start reading: hold the store's write
    // lock for that moment (saves wait for it as for any other writer). Without it, read over one.
    std::unique_ptr<Database> lockHolder;
    std::unique_ptr<Transaction> lock;
    // A store read untouched is written by nobody here, and no lock is taken on it.
    if (mode == Database::Mode::untouched)
        connections = 1;
    if (connections > 1) {
        if (auto db = Database::open(storePath, Database::Mode::readWrite)) {
            // A save under way ends within moments; a longer write (a restore) is not waited for.
            (*db)->setLockWait(lockWaitMilliseconds);
            if (auto held = Transaction::begin(**db, Transaction::Kind::immediate)) {
                lockHolder = std::move(db).value();
                lock = std::move(held).value();
            }
        }
        if (!lock)
            connections = 1;
    }
    for (int i = 0; i < connections; ++i) {
        auto db = Database::open(storePath, mode);
        if (!db)
            return db.error();
        auto transaction = Transaction::begin(**db, Transaction::Kind::deferred);
        if (!transaction)
            return transaction.error();
        // The read, and with it the state it sees, starts at the first statement that reads the store.
        if (auto started = (*db)->queryInt("SELECT count(*) FROM board"); !started)
            return started.error();
        reading->m_connections.push_back({std::move(db).value(), std::move(transaction).value()});
    }
    lock.reset();
    lockHolder.reset();

    Database& first = *reading->m_connections.front().database;
    VARNIK_TRY(readBoardRows(first, reading->m_boards));
    std::vector<Database*> databases;
    for (const Connection& connection : reading->m_connections)
        databases.push_back(connection.database.get());
    auto order = ExportOrder::read(databases);
    if (!order)
        return order.error();
    reading->m_order = std::make_unique<ExportOrder>(std::move(order).value());
    return reading;
}

BackupRowsQuery::ExportOrderReading::ExportOrderReading() = default;
BackupRowsQuery::ExportOrderReading::~ExportOrderReading() = default;

int BackupRowsQuery::ExportOrderReading::connections() const {
    return static_cast<int>(m_connections.size());
}

qsizetype BackupRowsQuery::ExportOrderReading::entryCount() const {
    return static_cast<qsizetype>(m_order->keys.size());
}

Status BackupRowsQuery::ExportOrderReading::read(int connection, qsizetype from, qsizetype to,
                                                 const EntryRead& entry) const {
    return m_order->readRows(*m_connections[static_cast<std::size_t>(connection)].database, from, to, entry);
}

} // namespace varnik
