#pragma once

#include "Shared/Result.h"

#include <QUuid>

#include <functional>
#include <vector>

namespace varnik {

class Entry;
class ModelContext;

// Brings the dataset of one context into the shape the rest of the system assumes, without touching what the
// user wrote: DataIntegrityService{context}.repair(...).
class DataIntegrityService {
public:
    ModelContext& modelContext;

    // Called once per board newly merged into another: (merged board id, surviving board id).
    using MergedBoardHandler = std::function<void(const QUuid& merged, const QUuid& survivor)>;

    // Repairs contradicting completion and schedule fields, legacy system boards and duplicate Inbox boards,
    // and with `normalizeOrdering` renumbers boards and entries. Returns the number of repairs. With
    // `saveChanges` saves when anything changed and then reports merges; without it leaves the changes
    // unsaved for the caller. readOnlyStore when the store cannot be written, whatever `saveChanges` says.
    Result<qint64> repair(bool saveChanges, bool normalizeOrdering,
                          const MergedBoardHandler& onMergedBoard = {}) const;

    // The entries whose completion or schedule fields contradict their type, each once, in no defined order.
    Result<std::vector<Entry*>> inconsistentEntries() const;
};

} // namespace varnik
