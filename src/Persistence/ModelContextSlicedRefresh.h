#pragma once

#include "Persistence/ModelContext.h"

#include <QPromise>
#include <QSet>

#include <memory>
#include <vector>

namespace varnik {

// What a refresh in slices (ModelContext::refreshAllObjectsInSlices) has left to do, and for whom.
struct ModelContext::SlicedRefresh {
    StoredRecordRows rows; // taken apart as the records are refreshed
    // Rows written through the context's connection since the rows were asked for: read from the store, not
    // taken from `rows`.
    std::shared_ptr<RowChangeTracker> boardWrites;
    std::shared_ptr<RowChangeTracker> entryWrites;
    QSet<qint64> writtenBoards;
    QSet<qint64> writtenEntries;
    // The next records to refresh, as places in the context's lists of the records it made (those lists only
    // grow, so the places stay good between slices). Then every board's entry list is dropped once more:
    // one read meanwhile may have been made from entries not yet refreshed.
    std::size_t nextBoard = 0;
    std::size_t nextEntry = 0;
    std::size_t nextList = 0;
    // The refreshed records, announced after the last slice.
    QList<QUuid> boardIds;
    QList<QUuid> entryIds;
    // One for this refresh and one for each earlier refresh it took over.
    std::vector<QPromise<Status>> promises;
};

} // namespace varnik
