#include "Persistence/ModelContext.h"

#include "Persistence/ModelContextSlicedRefresh.h"
#include "Persistence/RowChangeTracker.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <cstdlib>
#include <utility>

// Refreshing every record a context holds from rows read elsewhere, a time-bounded slice per turn of the
// event loop, so that a window holding a whole store keeps answering while a restore is taken in.

namespace varnik {

namespace {

// The record's row: read again when it was written since the rows were, else taken out of the rows (freeing
// it here spreads that work over the slices too), else the row is gone when it was asked for, else (a record
// held only since) read now.
template <class Row, class Rows, class Read>
Result<std::optional<Row>> rowFor(qint64 key, const QSet<qint64>& written, Rows& rows,
                                  const std::unordered_set<qint64>& requested, Read read) {
    if (!written.contains(key)) {
        if (auto node = rows.extract(key))
            return std::optional<Row>(std::move(node.mapped()));
        if (requested.contains(key))
            return std::optional<Row>();
    }
    return read(key);
}

// The values a slice replaces are freed in many small blocks, which the allocator (glibc's) merges all at
// once at its next allocation too large for its lists of small blocks; for a whole store that is a stall of
// its own. One such allocation after each slice keeps the merge to that slice's part.
void mergeFreedBlocks() {
    void* volatile block = std::malloc(4096);
    std::free(block);
}

} // namespace

// What a refresh leaves (the sets of requested and written keys, rows it did not use) is freed on a worker
// thread: for a whole store that takes longer than a slice.
void ModelContext::disposeElsewhere(std::unique_ptr<SlicedRefresh> refresh) {
    if (refresh)
        QThreadPool::globalInstance()->start(
            [left = std::shared_ptr<SlicedRefresh>(std::move(refresh))]() mutable { left.reset(); });
}

QFuture<Status> ModelContext::refreshAllObjectsInSlices(StoredRecordRows rows, const RowsRequest& request) {
    auto refresh = std::make_unique<SlicedRefresh>();
    refresh->rows = std::move(rows);
    refresh->boardWrites = request.boardWrites;
    refresh->entryWrites = request.entryWrites;
    QPromise<Status> promise;
    QFuture<Status> future = promise.future();
    promise.start();
    refresh->promises.push_back(std::move(promise));
    // A refresh under way is taken over: this one covers every record held, from newer rows.
    if (m_slicedRefresh) {
        for (QPromise<Status>& earlier : m_slicedRefresh->promises)
            refresh->promises.push_back(std::move(earlier));
        refresh->boardIds = std::move(m_slicedRefresh->boardIds);
        refresh->entryIds = std::move(m_slicedRefresh->entryIds);
    }
    disposeElsewhere(std::exchange(m_slicedRefresh, std::move(refresh)));
    scheduleRefreshSlice();
    return future;
}

void ModelContext::scheduleRefreshSlice() {
    if (m_destroying)
        return;
    // A timer rather than a queued call: posted calls may run again within the same turn, timers wait for
    // the next one, so input and painting come between two slices.
    if (!m_refreshSliceTimer) {
        m_refreshSliceTimer = std::make_unique<QTimer>();
        m_refreshSliceTimer->setSingleShot(true);
        m_refreshSliceTimer->setInterval(0);
        connect(m_refreshSliceTimer.get(), &QTimer::timeout, this, [this] {
            if (m_slicedRefresh)
                runRefreshSlice();
        });
    }
    m_refreshSliceTimer->start();
}

void ModelContext::runRefreshSlice() {
    SlicedRefresh& job = *m_slicedRefresh;
    QElapsedTimer clock;
    clock.start();
    std::size_t done = 0;
    const auto sliceIsOver = [&] {
        // At least one record per slice, so that a slow machine still gets through.
        if (done == 0 || (done < m_refreshSlice.records &&
                          std::chrono::nanoseconds(clock.nsecsElapsed()) < m_refreshSlice.time))
            return false;
        mergeFreedBlocks();
        scheduleRefreshSlice();
        return true;
    };
    if (job.boardWrites)
        job.writtenBoards.unite(job.boardWrites->take());
    if (job.entryWrites)
        job.writtenEntries.unite(job.entryWrites->take());

    // Boards first, so that entries find their boards refreshed.
    for (; job.nextBoard < m_ownedBoards.size(); ++job.nextBoard) {
        if (sliceIsOver())
            return;
        Board* board = m_ownedBoards[job.nextBoard].get();
        const qint64 key = board->m_pk;
        if (board->m_context != this || key == 0)
            continue; // left the context, or never saved
        auto row = rowFor<BoardValues>(key, job.writtenBoards, job.rows.boards, job.rows.requested.boards,
                                       [this](qint64 k) { return storedBoardRow(k); });
        if (!row)
            return finishSlicedRefresh(row.error());
        if (*row)
            job.boardIds.append(board->id());
        refreshBoard(key, board, std::move(*row));
        ++done;
    }
    for (; job.nextEntry < m_ownedEntries.size(); ++job.nextEntry) {
        if (sliceIsOver())
            return;
        Entry* entry = m_ownedEntries[job.nextEntry].get();
        const qint64 key = entry->m_pk;
        if (entry->m_context != this || key == 0)
            continue;
        auto row = rowFor<StoredRecordRows::EntryRow>(key, job.writtenEntries, job.rows.entries,
                                                      job.rows.requested.entries,
                                                      [this](qint64 k) { return storedEntryRow(k); });
        if (!row)
            return finishSlicedRefresh(row.error());
        const bool kept = row->has_value();
        if (Status refreshed = refreshEntry(key, entry, std::move(*row)); !refreshed)
            return finishSlicedRefresh(refreshed.error());
        if (kept)
            job.entryIds.append(entry->id());
        ++done;
    }
    for (; job.nextList < m_ownedBoards.size(); ++job.nextList) {
        if (sliceIsOver())
            return;
        const Board* board = m_ownedBoards[job.nextList].get();
        if (board->m_context == this && board->m_entriesLoaded) {
            done += board->m_entries.size();
            board->clearEntries();
            board->m_entriesLoaded = false;
        }
    }
    // The end gets a turn of its own: what it sets off (the change notification, whoever waits for the
    // future) runs in the turn after it, not in this slice's.
    if (done > 0) {
        mergeFreedBlocks();
        return scheduleRefreshSlice();
    }
    finishSlicedRefresh({});
}

void ModelContext::finishSlicedRefresh(const Status& status) {
    std::unique_ptr<SlicedRefresh> job = std::move(m_slicedRefresh);
    m_changedBoardIds.append(job->boardIds);
    m_changedEntryIds.append(job->entryIds);
    scheduleChangeNotification();
    for (QPromise<Status>& promise : job->promises) {
        promise.addResult(status);
        promise.finish();
    }
    job->promises.clear();
    disposeElsewhere(std::move(job));
}

} // namespace varnik
