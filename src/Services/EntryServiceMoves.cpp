/*
 * Moves entries from one board to another and reorders them within a board. The overload that
 * takes an Entry and a target board does the cross-board work, including rollback and undo; the
 * overload with a source board id only finds the entry and passes it on. Within a board, a move by
 * a number of steps becomes a move relative to another entry, which hands the rearranged list to
 * persistOrder. Positions are indexes into a board's active entries.
 */
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryService.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/Logging.h"
#include "Shared/Translate.h"

#include <algorithm>

namespace varnik {

namespace {

// Compares ids, not pointers, and yields the index of the first match. The result is empty when
// the id is absent, so it must be tested before use.
std::optional<qsizetype> indexOf(const std::vector<Entry*>& entries, const QUuid& id) {
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Entry* e) { return e->id() == id; });
    if (it == entries.end())
        return std::nullopt;
    return static_cast<qsizetype>(it - entries.begin());
}

} // namespace

// Without a position the entry goes to the end of the target. If it is already on the target
// board, the call succeeds but changes nothing and registers no undo, whatever the position.
Status EntryService::moveEntry(Entry& entry, Board& to, Timestamp date,
                               std::optional<qint64> position) const {
    auto stored = persistedEntry(entry);
    if (!stored)
        return stored.error();
    Board* source = entry.board();
    if (!source)
        return EntryServiceError::entryUnavailable;
    // Memory and store must agree on the board, and neither may show the entry as completed.
    // Otherwise the move would build on a state that was never saved or is out of date.
    const Board* storedBoard = stored->entry->board();
    if (!storedBoard || storedBoard->id() != source->id())
        return EntryServiceError::entryUnavailable;
    if (entry.isCompleted() || stored->entry->isCompleted())
        return EntryServiceError::entryUnavailable;
    VARNIK_TRY(validateBoard(*source));
    VARNIK_TRY(validateBoard(to));
    if (to.mergedIntoBoardID())
        return EntryServiceError::entryUnavailable;
    if (source->id() == to.id())
        return {};

    // Both boards are renumbered below, so the old numbers of both are needed. They are read while
    // the entry still belongs to the source.
    std::vector<std::pair<Entry*, qint64>> previousOrder;
    for (Board* board : {source, &to}) {
        for (Entry* e : board->storedEntries())
            previousOrder.emplace_back(e, e->sortOrder());
    }
    const Timestamp previousUpdatedAt = entry.updatedAt();
    // Has to be found before setBoard takes the entry off the source, because the undo returns it
    // to this index.
    const std::optional<qsizetype> formerIndex =
        indexOf(activeEntries(source->storedEntries(), source->id()), entry.id());
    // Read before setBoard, so the entry isn't in this list yet and the insert below adds it
    // exactly once.
    std::vector<Entry*> target = activeEntries(to.storedEntries(), to.id());

    entry.setBoard(&to);
    entry.setUpdatedAt(date);
    const qint64 count = static_cast<qint64>(target.size());
    // With three active entries, position 5 becomes 3, position -1 becomes 0, and no position
    // gives 3, which is the end.
    const qint64 index = position ? std::clamp<qint64>(*position, 0, count) : count;
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(index), &entry);

    std::vector<Entry*> remaining = activeEntries(source->storedEntries(), source->id());
    // Makes sure the moved entry takes no number on the source, whether or not the list still
    // contains it.
    std::erase_if(remaining, [&](const Entry* e) { return e->id() == entry.id(); });
    assignSortOrder(remaining, *source, {entry.id()});
    assignSortOrder(target, to);

    if (Status saved = save(); !saved) {
        entry.setBoard(source);
        entry.setUpdatedAt(previousUpdatedAt);
        for (const auto& [e, sortOrder] : previousOrder)
            e->setSortOrder(sortOrder);
        return saved;
    }
    if (entry.type() == EntryType::todo) {
        WidgetRefreshService::reloadTodoWidgets();
        requestReconcile();
    }
    const std::optional<qint64> formerPosition =
        formerIndex ? std::optional<qint64>(static_cast<qint64>(*formerIndex)) : std::nullopt;
    // Captures ids and an index, so the entry and board are looked up afresh in whatever context
    // the service runs on. The move back goes through this same method and registers its own
    // inverse, which serves as the redo.
    registerUndo(
        tr("Move to Board"),
        [id = entry.id(), sourceID = source->id(), formerPosition](const EntryService& service) -> Status {
            auto moved = service.entryWithId(id);
            if (!moved)
                return moved.error();
            auto board = service.boardWithId(sourceID);
            if (!board)
                return board.error();
            return service.moveEntry(**moved, **board, varnik::now(), formerPosition);
        });
    return {};
}

// Searches by entry id and board id together, so an entry that has meanwhile left that board is
// refused instead of moved. A match goes to the end of the target.
Status EntryService::moveEntry(const QUuid& entryID, const QUuid& fromBoardID, Board& to) const {
    auto matches = modelContext.fetch(EntryFetch{EntryPredicate::equal(EntryField::id, entryID) &&
                                                     EntryPredicate::equal(EntryField::boardID, fromBoardID),
                                                 {},
                                                 {}});
    if (!matches)
        return matches.error();
    if (matches->empty())
        return EntryServiceError::entryUnavailable;
    return moveEntry(*matches->front(), to, varnik::now(), std::nullopt);
}

Status EntryService::moveEntry(const QUuid& entryID, const QUuid& relativeTo, EntryPlacement placement,
                               Board& in) const {
    VARNIK_TRY(validateBoard(in));
    std::vector<Entry*> active = activeEntries(in.storedEntries(), in.id());
    const std::optional<qsizetype> from = indexOf(active, entryID);
    if (entryID == relativeTo || !from || !indexOf(active, relativeTo)) {
        qCWarning(logEntryService,
                  "Rejected reorder with missing, identical, completed, or cross-board entries");
        return EntryServiceError::invalidReorder;
    }
    Entry* moved = active[static_cast<std::size_t>(*from)];
    active.erase(active.begin() + static_cast<std::ptrdiff_t>(*from));
    // Looked up again because the erase shifts later entries. It can't be empty: relativeTo was
    // found above and is not the erased id. Moving a after c in [a, b, c] leaves [b, c], anchor 1
    // and index 2, giving [b, c, a].
    const qsizetype anchor = *indexOf(active, relativeTo);
    const qsizetype index = placement == EntryPlacement::after ? anchor + 1 : anchor;
    active.insert(active.begin() + static_cast<std::ptrdiff_t>(index), moved);
    return persistOrder(active, in);
}

// A step of zero or one that would leave the list succeeds without change; only an entry that
// isn't active on this board is an error.
Status EntryService::moveEntry(const QUuid& entryID, qint64 by, Board& in) const {
    const std::vector<Entry*> active = activeEntries(in.storedEntries(), in.id());
    const std::optional<qsizetype> from = indexOf(active, entryID);
    if (!from)
        return EntryServiceError::invalidReorder;
    const qint64 target = static_cast<qint64>(*from) + by;
    if (by == 0 || target < 0 || target >= static_cast<qint64>(active.size()))
        return {};
    const QUuid anchor = active[static_cast<std::size_t>(target)]->id();
    // Downward moves land after the anchor and upward ones before it. In [a, b, c, d], a by 2
    // finds c and gives [b, c, a, d]; d by -1 also finds c and gives [a, b, d, c].
    return moveEntry(entryID, anchor, by > 0 ? EntryPlacement::after : EntryPlacement::before, in);
}

} // namespace varnik
