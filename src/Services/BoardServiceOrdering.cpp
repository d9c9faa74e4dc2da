/*
 * Changes the order of the boards. moveBoard and sortBoardsByName only work out a new list of
 * active boards and hand it to reorderBoards, which checks it against the stored boards, appends
 * the archived ones and numbers them all from 0.
 */
#include "Services/BoardService.h"

#include "Models/Board.h"
#include "Persistence/ModelContext.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <unordered_set>

namespace varnik {

Status BoardService::reorderBoards(const std::vector<Board*>& activeInNewOrder, Timestamp date) const {
    auto visible = boards();
    if (!visible)
        return visible.error();
    std::unordered_set<const Board*> active;
    for (const Board* board : *visible) {
        if (!board->isArchived())
            active.insert(board);
    }
    // The sizes are compared on the vector because the set built below drops repeats: with A and B
    // active, the list A, B, A would give an equal set.
    if (activeInNewOrder.size() != active.size())
        return EntryServiceError::entryUnavailable;
    // Each active board exactly once and nothing else: the very records, since identifiers can repeat.
    const std::unordered_set<const Board*> given(activeInNewOrder.begin(), activeInNewOrder.end());
    if (given != active)
        return EntryServiceError::entryUnavailable;
    VARNIK_TRY(validateOwnership(activeInNewOrder));

    auto fresh = boards();
    if (!fresh)
        return fresh.error();
    std::vector<Board*> newOrder = activeInNewOrder;
    // Archived boards keep their order among themselves. With B, A as the new order and C
    // archived, the positions become B 0, A 1, C 2.
    std::copy_if(fresh->begin(), fresh->end(), std::back_inserter(newOrder),
                 [](const Board* b) { return b->isArchived(); });
    qint64 position = 0;
    for (Board* board : newOrder) {
        // Boards already in place keep their updatedAt: swapping the last two of three leaves the
        // first untouched.
        if (board->sortOrder() != position) {
            board->setSortOrder(position);
            board->setUpdatedAt(date);
        }
        ++position;
    }
    return save();
}

Status BoardService::moveBoard(const QUuid& moved, const QUuid& anchor, EntryPlacement placement) const {
    auto visible = boards();
    if (!visible)
        return visible.error();
    std::vector<Board*> active = activeBoards(*visible);
    const auto byId = [](const QUuid& id) { return [id](const Board* b) { return b->id() == id; }; };
    const auto movedIt = std::find_if(active.begin(), active.end(), byId(moved));
    if (movedIt == active.end())
        return EntryServiceError::entryUnavailable;
    if (std::none_of(active.begin(), active.end(), byId(anchor)))
        return EntryServiceError::entryUnavailable;
    // Comes after the lookups, so an unknown identifier is refused even when both are the same.
    if (moved == anchor)
        return {};
    Board* movedBoard = *movedIt;
    active.erase(movedIt);
    // Searched for only now, since the erase shifts the elements behind it and invalidates
    // iterators to them. Moving A after C in A, B, C leaves B, C and inserts at the end, giving B,
    // C, A.
    const auto anchorIt = std::find_if(active.begin(), active.end(), byId(anchor));
    if (anchorIt == active.end())
        return EntryServiceError::entryUnavailable;
    active.insert(placement == EntryPlacement::before ? anchorIt : anchorIt + 1, movedBoard);
    return reorderBoards(active, now());
}

Status BoardService::sortBoardsByName(bool ascending) const {
    auto visible = boards();
    if (!visible)
        return visible.error();
    std::vector<Board*> active;
    std::copy_if(visible->begin(), visible->end(), std::back_inserter(active),
                 [](const Board* b) { return !b->isArchived(); });
    // Names as a file browser lists them: letter case ignored, digit runs by value. The plain C locale has no
    // such collation (it compares code points), so it borrows the neutral English rules.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(active.begin(), active.end(), [&](const Board* a, const Board* b) {
        const int c = collator.compare(a->name(), b->name());
        // Equal names follow the identifier in both directions, so a descending list is not always
        // the exact reverse of the ascending one.
        if (c == 0)
            return compareIdentifierText(a->id(), b->id()) < 0;
        return ascending ? c < 0 : c > 0;
    });
    return reorderBoards(active, now());
}

} // namespace varnik
