/*
 * Repairs boards and entries in a context in a fixed sequence: entry fields, system identifiers,
 * duplicate Inboxes, then optionally the numbering. Each step adds to one count, which decides
 * whether a save is needed at all. The sequence matters, since a legacy Today board must become an
 * Inbox before duplicates are sought, and numbering must see the entries where the merge has put
 * them.
 */
#include "Services/DataIntegrityService.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Shared/EntryServiceError.h"
#include "Shared/Logging.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace varnik {

namespace {

const QString inboxIdentifier = QStringLiteral("inbox");

// Clamps at the upper end only, which is enough because the callers add 1 or a list index: the
// maximum plus 1 stays the maximum instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b) {
    if (b > 0 && a > std::numeric_limits<qint64>::max() - b)
        return std::numeric_limits<qint64>::max();
    return a + b;
}

// Step 3: fields that contradict the entry's type. Returns the number of repairs.
qint64 repairEntry(Entry& entry) {
    qint64 count = 0;
    // Repairs are counted per group of fields, not per field: a text entry with a due day, a
    // reminder and the completed flag counts 2.
    if (entry.typeRawValue() != QLatin1String("todo")) {
        if (entry.dueDay() || entry.dueDate() || entry.dueStartDate() || entry.reminderDate()) {
            entry.setDueDay(std::nullopt);
            entry.setDueDate(std::nullopt);
            entry.setDueStartDate(std::nullopt);
            entry.setReminderDate(std::nullopt);
            ++count;
        }
        if (entry.isCompleted() || entry.completedAt()) {
            entry.setIsCompleted(false);
            entry.setCompletedAt(std::nullopt);
            ++count;
        }
        return count;
    }
    if (!entry.isCompleted() && entry.completedAt()) {
        entry.setCompletedAt(std::nullopt);
        ++count;
    }
    if (entry.isCompleted() && !entry.completedAt()) {
        entry.setCompletedAt(entry.updatedAt());
        ++count;
    }
    return count;
}

// Step 4: legacy system boards get their identifier; the Today board becomes the Inbox.
qint64 repairSystemIdentifier(Board& board) {
    qint64 count = 0;
    // Only a system board is recognised by its name; a user's own board called "Today" is left
    // alone.
    if (board.isSystem() && !board.systemIdentifier()) {
        if (board.name() == QLatin1String("Today")) {
            board.setSystemIdentifier(QStringLiteral("today"));
            ++count;
        } else if (board.name() == QLatin1String("Inbox")) {
            board.setSystemIdentifier(inboxIdentifier);
            ++count;
        }
    }
    // Also catches the identifier set just above, so a legacy Today board without one counts 2,
    // and a board already stored as "today" counts 1.
    if (board.systemIdentifier() == QStringLiteral("today")) {
        board.setSystemIdentifier(inboxIdentifier);
        board.setName(QStringLiteral("Inbox"));
        board.setIsSystem(true);
        ++count;
    }
    return count;
}

// The set holds each duplicate found, while the reports hold only those whose merge mark changed
// in this run. The count adds up cleared marks, new marks and moved entries.
struct MergeOutcome {
    qint64 count = 0;
    std::unordered_set<const Board*> merged;
    std::vector<std::pair<QUuid, QUuid>> reports;
};

// Step 5: every Inbox but the oldest gives its entries to the oldest and is marked as merged into it.
MergeOutcome mergeDuplicateInboxes(const std::vector<Board*>& sortedBoards) {
    MergeOutcome outcome;
    std::vector<Board*> candidates;
    for (Board* board : sortedBoards) {
        if (board->systemIdentifier() == inboxIdentifier)
            candidates.push_back(board);
    }
    if (candidates.empty())
        return outcome;
    // Equal creation times are decided by identifier text, so the choice of survivor does not
    // depend on the order of the boards passed in.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Board* a, const Board* b) {
        if (a->createdAt() != b->createdAt())
            return a->createdAt() < b->createdAt();
        return compareIdentifierText(a->id(), b->id()) < 0;
    });
    Board* survivor = candidates.front();
    // A survivor that still carries a merge mark would be left out of the numbering in repair(),
    // as if it were merged away itself.
    if (survivor->mergedIntoBoardID()) {
        survivor->setMergedIntoBoardID(std::nullopt);
        ++outcome.count;
    }
    for (auto it = candidates.begin() + 1; it != candidates.end(); ++it) {
        Board* duplicate = *it;
        // The entries of this very record (identifiers can repeat, even the survivor's).
        std::vector<Entry*> moving = duplicate->storedEntries();
        // Moved entries go after everything the survivor holds now, so they never interleave with its own.
        qint64 base = 0;
        const std::vector<Entry*>& held = survivor->storedEntries();
        if (!held.empty()) {
            const auto highest =
                std::max_element(held.begin(), held.end(), [](const Entry* a, const Entry* b) {
                    return a->sortOrder() < b->sortOrder();
                });
            // With a highest number of 4 the base is 5, and moved entries numbered 2, 7 and 9
            // become 5, 6 and 7. An empty survivor starts at 0.
            base = saturatingAdd((*highest)->sortOrder(), 1);
        }
        std::stable_sort(moving.begin(), moving.end(), [](const Entry* a, const Entry* b) {
            if (a->sortOrder() != b->sortOrder())
                return a->sortOrder() < b->sortOrder();
            return compareIdentifierText(a->id(), b->id()) < 0;
        });
        for (std::size_t i = 0; i < moving.size(); ++i) {
            moving[i]->setBoard(survivor);
            moving[i]->setSortOrder(saturatingAdd(base, static_cast<qint64>(i)));
        }
        outcome.merged.insert(duplicate);
        // A duplicate marked in an earlier run can have gained entries since. They are moved and
        // counted, but the merge is not reported again; with no entries it adds nothing, so a
        // repeated repair can reach a count of 0.
        if (duplicate->mergedIntoBoardID() != survivor->id()) {
            duplicate->setMergedIntoBoardID(survivor->id());
            outcome.reports.emplace_back(duplicate->id(), survivor->id());
            ++outcome.count;
        }
        outcome.count += static_cast<qint64>(moving.size());
    }
    return outcome;
}

// Step 7: dense board numbers, and dense entry numbers within each board.
qint64 normalizeOrder(ModelContext& context, const std::vector<Board*>& kept) {
    qint64 count = 0;
    const EntryService entries{context};
    qint64 position = 0;
    for (Board* board : kept) {
        if (board->sortOrder() != position) {
            board->setSortOrder(position);
            ++count;
        }
        ++position;
        // The renumbering does not say what it changed, so the old numbers are noted here and
        // compared afterwards.
        std::unordered_map<const Entry*, qint64> noted;
        for (const Entry* entry : board->storedEntries())
            noted.emplace(entry, entry->sortOrder());
        (void)entries.normalizeSortOrder(*board, false); // cannot fail without saving
        for (const Entry* entry : board->storedEntries()) {
            const auto it = noted.find(entry);
            if (it == noted.end() || it->second != entry->sortOrder())
                ++count;
        }
    }
    return count;
}

} // namespace

Result<qint64> DataIntegrityService::repair(bool saveChanges, bool normalizeOrdering,
                                            const MergedBoardHandler& onMergedBoard) const {
    // Refused before any object is touched, so a read-only store leaves no changes in the context.
    if (const auto refused = modelContext.containerPointer()->saveRefusal(EntryServiceError::readOnlyStore))
        return *refused;
    auto fetchedBoards = modelContext.fetch(BoardFetch{});
    if (!fetchedBoards)
        return fetchedBoards.error();
    const std::vector<Board*> sortedBoards = BoardService::ordered(std::move(*fetchedBoards));
    qint64 count = 0;

    // Both fetches come before the first repair, so a failed one returns with nothing half
    // repaired.
    auto inconsistent = inconsistentEntries();
    if (!inconsistent)
        return inconsistent.error();
    for (Entry* entry : *inconsistent)
        count += repairEntry(*entry);

    for (Board* board : sortedBoards)
        count += repairSystemIdentifier(*board);

    MergeOutcome merge = mergeDuplicateInboxes(sortedBoards);
    count += merge.count;

    if (normalizeOrdering) {
        std::vector<Board*> kept;
        for (Board* board : sortedBoards) {
            // Boards merged now or earlier take no position, which keeps the numbers of the
            // remaining boards dense from 0.
            if (!merge.merged.count(board) && !board->mergedIntoBoardID())
                kept.push_back(board);
        }
        count += normalizeOrder(modelContext, kept);
    }

    // A caller that saves for itself gets the count only; the merge handler is not called on this
    // path.
    if (count == 0 || !saveChanges)
        return count;
    if (Status saved = modelContext.save(); !saved) {
        modelContext.rollback();
        qCWarning(logDataIntegrity, "Integrity repair could not be saved");
        return saved.error();
    }
    // Runs after the save, so the handler never hears of a merge that failed to be stored.
    if (onMergedBoard) {
        for (const auto& [merged, survivor] : merge.reports)
            onMergedBoard(merged, survivor);
    }
    qCInfo(logDataIntegrity, "Repaired %lld inconsistent metadata values; preserved entry contents",
           static_cast<long long>(count));
    return count;
}

} // namespace varnik
