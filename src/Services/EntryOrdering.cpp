#include "Services/EntryOrdering.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Services/EntryService.h"
#include "Services/WidgetRefreshService.h"

#include <algorithm>
#include <utility>

namespace varnik {

namespace {
Timestamp completionTime(const Entry& entry) {
    return entry.completedAt().value_or(entry.updatedAt());
}

bool isTodo(const Entry& entry) {
    return entry.typeRawValue() == QLatin1String("todo");
}

// Compares identifiers, not board objects; an entry without a board belongs to none.
bool belongsTo(const Entry& entry, const QUuid& boardID) {
    return entry.board() && entry.board()->id() == boardID;
}
} // namespace

// The later keys settle equal numbers, so entries that share a sortOrder still come out in the
// same sequence whatever the input order.
bool entryOrderLess(const Entry& a, const Entry& b) {
    if (a.sortOrder() != b.sortOrder())
        return a.sortOrder() < b.sortOrder();
    if (a.createdAt() != b.createdAt())
        return a.createdAt() < b.createdAt();
    return compareIdentifierText(a.id(), b.id()) < 0;
}

bool completedOrderLess(const Entry& a, const Entry& b) {
    const Timestamp ta = completionTime(a);
    const Timestamp tb = completionTime(b);
    if (ta != tb)
        return ta > tb;
    if (a.createdAt() != b.createdAt())
        return a.createdAt() > b.createdAt();
    return compareIdentifierText(a.id(), b.id()) < 0;
}

bool isCompletedTodo(const Entry& entry) {
    return isTodo(entry) && entry.isCompleted();
}

std::vector<Entry*> EntryService::ordered(std::vector<Entry*> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry* a, const Entry* b) { return entryOrderLess(*a, *b); });
    return entries;
}

std::vector<Entry*> EntryService::activeEntries(const std::vector<Entry*>& entries, const QUuid& boardID) {
    std::vector<Entry*> kept;
    kept.reserve(entries.size());
    for (Entry* entry : entries) {
        if (belongsTo(*entry, boardID) && !isCompletedTodo(*entry))
            kept.push_back(entry);
    }
    return ordered(std::move(kept));
}

std::vector<Entry*> EntryService::activeTodos(const std::vector<Entry*>& entries, const QUuid& boardID) {
    std::vector<Entry*> kept;
    for (Entry* entry : entries) {
        if (belongsTo(*entry, boardID) && isTodo(*entry) && !entry->isCompleted())
            kept.push_back(entry);
    }
    return ordered(std::move(kept));
}

// Spans all boards in the list, but drops entries that have no board.
std::vector<Entry*> EntryService::completedTodos(const std::vector<Entry*>& entries) {
    std::vector<Entry*> kept;
    for (Entry* entry : entries) {
        if (entry->board() && isCompletedTodo(*entry))
            kept.push_back(entry);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Entry* a, const Entry* b) { return completedOrderLess(*a, *b); });
    return kept;
}

// For entries A, B, C, before B gives 1, after B gives 2 and no anchor gives 3, the end. When both
// anchors are given, before decides alone: if it is not found the result is invalidReorder,
// without trying after.
Result<qsizetype> EntryService::insertionIndex(const std::optional<QUuid>& after,
                                               const std::optional<QUuid>& before,
                                               const std::vector<Entry*>& entries) const {
    const auto positionOf = [&](const QUuid& id) -> std::optional<qsizetype> {
        const auto it =
            std::find_if(entries.begin(), entries.end(), [&](const Entry* e) { return e->id() == id; });
        if (it == entries.end())
            return std::nullopt;
        return static_cast<qsizetype>(it - entries.begin());
    };
    if (before) {
        if (const auto position = positionOf(*before))
            return *position;
        return EntryServiceError::invalidReorder;
    }
    if (after) {
        if (const auto position = positionOf(*after))
            return *position + 1;
        return EntryServiceError::invalidReorder;
    }
    return static_cast<qsizetype>(entries.size());
}

void EntryService::assignSortOrder(const std::vector<Entry*>& activeInNewOrder, Board& board,
                                   const QSet<QUuid>& excluding) const {
    std::vector<Entry*> completed;
    for (Entry* entry : board.storedEntries()) {
        if (isCompletedTodo(*entry) && !excluding.contains(entry->id()))
            completed.push_back(entry);
    }
    // Sorted by their present numbers, not by completion time, so renumbering keeps their relative
    // order.
    completed = ordered(std::move(completed));
    qint64 position = 0;
    // std::as_const gives both addresses the same pointer type, which the braced list needs.
    for (const std::vector<Entry*>* list : {&activeInNewOrder, &std::as_const(completed)}) {
        for (Entry* entry : *list) {
            if (entry->sortOrder() != position)
                entry->setSortOrder(position);
            ++position;
        }
    }
}

Status EntryService::persistOrder(const std::vector<Entry*>& activeInNewOrder, Board& board) const {
    std::vector<std::pair<Entry*, qint64>> previous;
    previous.reserve(board.storedEntries().size());
    for (Entry* entry : board.storedEntries())
        previous.emplace_back(entry, entry->sortOrder());
    std::vector<QUuid> openTodosBefore;
    // Must be read before the renumbering, since activeTodos() sorts by the numbers about to
    // change.
    for (const Entry* entry : activeTodos(board.storedEntries(), board.id()))
        openTodosBefore.push_back(entry->id());

    assignSortOrder(activeInNewOrder, board);
    if (Status saved = save(); !saved) {
        // save() has already rolled the context back; setting the noted numbers again makes the
        // entries in memory hold the order from before the call.
        for (const auto& [entry, sortOrder] : previous)
            entry->setSortOrder(sortOrder);
        return saved;
    }

    std::vector<QUuid> todosAfter;
    for (const Entry* entry : activeInNewOrder) {
        if (isTodo(*entry))
            todosAfter.push_back(entry->id());
    }
    if (todosAfter != openTodosBefore)
        WidgetRefreshService::reloadTodoWidgets();
    return {};
}

// Without saving, this neither validates nor stores anything and cannot fail; the integrity repair
// relies on that and saves later, together with its other changes.
Status EntryService::normalizeSortOrder(Board& board, bool saveChanges) const {
    if (saveChanges)
        VARNIK_TRY(validateBoard(board));
    const std::vector<Entry*> active = activeEntries(board.storedEntries(), board.id());
    if (saveChanges)
        return persistOrder(active, board);
    assignSortOrder(active, board);
    return {};
}

} // namespace varnik
