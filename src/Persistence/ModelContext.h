#pragma once

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/FetchDescriptor.h"
#include "Persistence/StoredRecordRows.h"
#include "Shared/OncePerTurn.h"
#include "Shared/Result.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QTimer;

namespace varnik {

class Database;
class ModelContainer;
class RowChangeTracker;
class Statement;

// A unit of work over a container: one object per record (identity map), changes kept in memory until
// save(), which writes them in one transaction stamped with `author`. Main thread only.
class ModelContext : public QObject {
    Q_OBJECT
public:
    ~ModelContext() override;

    std::shared_ptr<ModelContainer> container() const;
    ModelContainer* containerPointer() const { return m_container; }

    const QString& author() const { return m_author; }
    void setAuthor(const QString& author) { m_author = author; }
    bool autosaveEnabled() const { return m_autosaveEnabled; }
    void setAutosaveEnabled(bool enabled);

    // Takes ownership; the record joins this context. Returns the record for convenience.
    Board* insert(std::unique_ptr<Board> board);
    Entry* insert(std::unique_ptr<Entry> entry);
    // Deletes the record (a board with its entries). A record that is not in this context is ignored.
    void remove(Board* board);
    void remove(Entry* entry);

    // Fetches see this context's unsaved inserts, changes and deletions.
    Result<std::vector<Board*>> fetch(const BoardFetch& descriptor = {});
    Result<std::vector<Entry*>> fetch(const EntryFetch& descriptor);
    Result<qint64> fetchCount(const BoardFetch& descriptor);
    // The entries whose text passes `test`, in no defined order. Reads only the text of entries it does not
    // return, so a search over every entry never builds records for the ones that do not match.
    Result<std::vector<Entry*>> fetchEntries(const std::function<bool(QStringView content)>& test);
    Result<qint64> fetchCount(const EntryFetch& descriptor);
    // The values of the entries a fetch selects, in its order, read without making records: for lists that
    // copy the values out anyway. An entry this context holds gives its record's values, as a fetch would.
    Result<std::vector<EntryValues>> readValues(const EntryFetch& descriptor);
    // How the store answers the ordered read of a fetch: the details of its query plan, one per step.
    Result<QStringList> queryPlan(const EntryFetch& descriptor);

    // True when a saved value differs from the record's current one, or records were inserted or deleted.
    bool hasChanges() const;
    // Changes at once whenever a record of this context is inserted, removed, changed, refreshed or rolled
    // back (the notification waits for the end of the turn), and is never the same for two contexts: a
    // value worked out from the records stays right while the stamp it was worked out at holds.
    quint64 changeStamp() const { return m_changeStamp; }
    // Delivers the pending change notification now instead of at the end of the event-loop turn.
    void processPendingChanges();
    Status save();
    // Discards every unsaved change of this context.
    void rollback();
    // Reads the formatted text and attachments of these entries now, in two passes over the store instead of
    // two queries per entry; a read failure is returned rather than leaving a value absent.
    Status loadLargeValues(const std::vector<Entry*>& entries);
    // Re-reads every record this context holds from the store, so it sees what other writers saved since;
    // records deleted elsewhere leave the context. Only for a context without unsaved changes.
    Status refreshAllObjects();
    // The same from rows read beforehand (see StoredRecordRows), for the records whose keys they were
    // read for; any other record is re-read here.
    Status refreshAllObjects(StoredRecordRows rows);

    // What a refresh from rows read elsewhere starts from, taken on this thread just before those rows are
    // asked for.
    struct RowsRequest {
        // The row keys of the saved records the context held.
        std::vector<qint64> boards;
        std::vector<qint64> entries;
        // The rows written through the context's connection from then on: a refresh reads them again from
        // the store rather than taking them from rows that may have been read before those writes.
        std::shared_ptr<RowChangeTracker> boardWrites;
        std::shared_ptr<RowChangeTracker> entryWrites;
        // The keys as StoredRecordRows::read takes them; on any thread.
        StoredRecordRows::Keys keys() const;
    };
    RowsRequest rowsRequest() const;

    // refreshAllObjects(rows) a slice at a time, the event loop turning between slices, so that a window
    // holding a whole store's records keeps answering while they are brought up to date. Meanwhile readers
    // may find some records refreshed and some not: the change notification of the refreshed records goes
    // out once, after the last slice, so no observer takes that mix for the final state. What happens in
    // between is kept: a record changed here gets the stored values with its unsaved changes on top, a row
    // written through this context's connection since `request` was taken is read again from the store,
    // and a later refresh of this context takes over what this one has not done yet (the future of this one
    // then finishes with it). The future finishes on this thread; it is cancelled when the context goes
    // first.
    QFuture<Status> refreshAllObjectsInSlices(StoredRecordRows rows, const RowsRequest& request);
    // True while a refresh from refreshAllObjectsInSlices() is under way.
    bool isRefreshing() const { return m_slicedRefresh != nullptr; }
    // The most one slice of such a refresh takes of this thread: time (beside the event loop's own work,
    // well below a frame), and records (tests make it small to see what happens between slices).
    struct RefreshSlice {
        std::chrono::nanoseconds time = std::chrono::milliseconds(6);
        std::size_t records = std::numeric_limits<std::size_t>::max();
    };
    void setRefreshSlice(RefreshSlice slice) { m_refreshSlice = slice; }

    // The records this context holds (for observers and tests).
    std::vector<Entry*> registeredEntries() const;

Q_SIGNALS:
    // Records of this context changed (coalesced once per event-loop turn).
    void objectsDidChange(const QList<QUuid>& boardIds, const QList<QUuid>& entryIds);
    void didSave();

private:
    friend class ModelContainer;
    friend struct ContextQueries;
    friend class Board;
    friend class Entry;
    explicit ModelContext(ModelContainer* container, std::shared_ptr<ModelContainer> keepAlive);

    // Record bookkeeping used by the records' setters and the lazy loaders.
    void noteChanged(Board* board);
    void noteChanged(Entry* entry);
    void scheduleChangeNotification();
    void emitChanges();
    void loadEntries(const Board* board) const;
    void loadRichText(const Entry* entry) const;
    void loadAttachments(const Entry* entry) const;

    Result<Board*> boardForKey(qint64 pk);
    // refreshAllObjects() with each record's stored values found by `board` and `entry` (none: deleted).
    using BoardRowSource = std::function<Result<std::optional<BoardValues>>(qint64 pk)>;
    using EntryRowSource = std::function<Result<std::optional<StoredRecordRows::EntryRow>>(qint64 pk)>;
    Status refreshRecords(const BoardRowSource& board, const EntryRowSource& entry);
    // One record's stored values read from the store now; none when its row is gone.
    Result<std::optional<BoardValues>> storedBoardRow(qint64 key);
    Result<std::optional<StoredRecordRows::EntryRow>> storedEntryRow(qint64 key);
    // One record brought to its stored values (none: its row is gone and it leaves the context), with the
    // unsaved changes of this context kept on top. A board's entry list is read again on next use.
    void refreshBoard(qint64 key, Board* board, std::optional<BoardValues> stored);
    Status refreshEntry(qint64 key, Entry* entry, std::optional<StoredRecordRows::EntryRow> stored);
    // The slices of refreshAllObjectsInSlices().
    struct SlicedRefresh;
    void scheduleRefreshSlice();
    void runRefreshSlice();
    void finishSlicedRefresh(const Status& status);
    static void disposeElsewhere(std::unique_ptr<SlicedRefresh> refresh);
    Result<Board*> materializeBoard(const Statement& row);
    Result<Entry*> materializeEntry(const Statement& row);
    bool isDirty(const Board* board) const;
    bool isDirty(const Entry* entry) const;
    bool pendingBoardChanges() const;
    bool pendingEntryChanges() const;
    // Empties the lists of unsaved inserts, changes and deletions (after a save or a rollback).
    void forgetPendingChanges();
    void discard(Board* board);
    void discard(Entry* entry);
    void scheduleAutosave();

    // The phases of save(): the first four inside its transaction, settling after the commit.
    struct SaveKeys;
    Result<std::optional<qint64>> boardKeyForSave(const Board* board, const SaveKeys& keys) const;
    Status writeInserts(Database& db, SaveKeys& keys);
    Status writeUpdates(Database& db, const SaveKeys& keys);
    Status writeDeletes(Database& db);
    Status appendHistory(Database& db);
    void settleSaved(const SaveKeys& keys);

    ModelContainer* m_container = nullptr;
    std::shared_ptr<ModelContainer> m_keepAlive; // null for the main context, which the container owns
    QString m_author;
    bool m_autosaveEnabled = false;
    bool m_autosavePending = false;
    OncePerTurn m_changeNotification{this, [this] { emitChanges(); }};
    bool m_destroying = false;
    bool m_settlePending = false;
    static quint64 nextChangeStamp();
    quint64 m_changeStamp = nextChangeStamp();

    std::vector<std::unique_ptr<Board>> m_ownedBoards;
    std::vector<std::unique_ptr<Entry>> m_ownedEntries;
    std::unordered_map<qint64, Board*> m_boardsByKey;
    std::unordered_map<qint64, Entry*> m_entriesByKey;
    std::vector<Board*> m_insertedBoards;
    std::vector<Entry*> m_insertedEntries;
    std::vector<Board*> m_deletedBoards;
    std::vector<Entry*> m_deletedEntries;
    std::unordered_map<const Entry*, const Board*>
        m_cascadeDeletions; // entry -> the board it was deleted with
    std::unordered_set<Board*> m_touchedBoards;
    std::unordered_set<Entry*> m_touchedEntries;
    QList<QUuid> m_changedBoardIds;
    QList<QUuid> m_changedEntryIds;
    std::unique_ptr<SlicedRefresh> m_slicedRefresh;
    std::unique_ptr<QTimer> m_refreshSliceTimer;
    RefreshSlice m_refreshSlice;
};

} // namespace varnik
