/*
 * Works out which stored boards are shown and in what order, and holds the name check, ownership
 * check and save that the board changes share. Lists start at boards(), which fetches the stored
 * boards and passes them through visibleBoards; inboxBoard and board then search that result
 * instead of querying for a visible board themselves. A change ends in save(), so a failed write
 * and its rollback are handled in one place.
 */
#include "Services/BoardService.h"

#include "Models/Board.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryService.h"
#include "Services/WidgetRefreshService.h"
#include "Shared/Logging.h"

#include <algorithm>
#include <set>

namespace varnik {

namespace {
const QString inboxKey = QStringLiteral("inbox");

// Ranks boards by age to pick the one that survives among duplicates. The identifier settles equal
// creation times, so the choice does not hang on the order of the fetch.
bool olderThan(const Board& a, const Board& b) {
    if (a.createdAt() != b.createdAt())
        return a.createdAt() < b.createdAt();
    return compareIdentifierText(a.id(), b.id()) < 0;
}
} // namespace

bool BoardService::boardOrderLess(const Board& a, const Board& b) {
    if (a.sortOrder() != b.sortOrder())
        return a.sortOrder() < b.sortOrder();
    if (a.createdAt() != b.createdAt())
        return a.createdAt() < b.createdAt();
    return compareIdentifierText(a.id(), b.id()) < 0;
}

std::vector<Board*> BoardService::ordered(std::vector<Board*> boards) {
    // Identifiers can repeat, so two records may compare as equal; the stable sort then keeps
    // their incoming order.
    std::stable_sort(boards.begin(), boards.end(),
                     [](const Board* a, const Board* b) { return boardOrderLess(*a, *b); });
    return boards;
}

std::optional<QString> BoardService::systemKey(const Board& board) {
    const auto& identifier = board.systemIdentifier();
    // Because of this mapping a "today" board and an "inbox" board count as duplicates of each
    // other, and a board still keyed "today" is found as the Inbox.
    if (identifier && *identifier == QLatin1String("today"))
        return inboxKey;
    return identifier;
}

std::vector<Board*> BoardService::visibleBoards(const std::vector<Board*>& boards) {
    std::vector<Board*> byAge = boards;
    // Oldest first, so the insertion into seenKeys succeeds for the oldest holder of a key. With
    // "inbox" created at 5 and "today" at 3, the "today" board stays and the other is hidden.
    std::stable_sort(byAge.begin(), byAge.end(),
                     [](const Board* a, const Board* b) { return olderThan(*a, *b); });
    std::set<QString> seenKeys;
    std::vector<Board*> visible;
    visible.reserve(byAge.size());
    for (Board* board : byAge) {
        if (const auto key = systemKey(*board)) {
            if (seenKeys.insert(*key).second)
                visible.push_back(board);
        } else if (!board->mergedIntoBoardID()) {
            visible.push_back(board);
        }
    }
    return ordered(std::move(visible));
}

std::vector<Board*> BoardService::activeBoards(const std::vector<Board*>& boards) {
    std::vector<Board*> unarchived;
    std::copy_if(boards.begin(), boards.end(), std::back_inserter(unarchived),
                 [](const Board* b) { return !b->isArchived(); });
    return visibleBoards(unarchived);
}

Result<std::vector<Board*>> BoardService::boards() const {
    // Fetched without a predicate, since the oldest holder of a key can be told only from the
    // whole set.
    auto fetched = modelContext.fetch(BoardFetch{{}, {{BoardField::sortOrder}, {BoardField::createdAt}}, {}});
    if (!fetched)
        return fetched.error();
    return visibleBoards(*fetched);
}

Result<Board*> BoardService::inboxBoard() const {
    auto visible = boards();
    if (!visible)
        return visible.error();
    for (Board* board : *visible) {
        if (systemKey(*board) == inboxKey)
            return board;
    }
    // Finding no Inbox is a success holding null, not an error, so callers have to check both.
    return static_cast<Board*>(nullptr);
}

Result<Board*> BoardService::board(const QUuid& id) const {
    auto visible = boards();
    if (!visible)
        return visible.error();
    const auto findVisible = [&](auto&& matches) -> Board* {
        const auto it = std::find_if(visible->begin(), visible->end(), matches);
        return it == visible->end() ? nullptr : *it;
    };
    // Visible boards come first because a hidden record may carry the same identifier.
    if (Board* found = findVisible([&](const Board* b) { return b->id() == id; }))
        return found;
    auto hidden = modelContext.fetch(BoardFetch{BoardPredicate::equal(BoardField::id, id), {}, {}});
    if (!hidden)
        return hidden.error();
    if (hidden->empty())
        return static_cast<Board*>(nullptr);
    const Board* h = hidden->front();
    // The merge is followed for one step: if the target is itself hidden, the search goes on with
    // the system key.
    if (const auto& target = h->mergedIntoBoardID()) {
        if (Board* found = findVisible([&](const Board* b) { return b->id() == *target; }))
            return found;
    }
    if (const auto key = systemKey(*h)) {
        if (Board* found = findVisible([&](const Board* b) { return systemKey(*b) == key; }))
            return found;
    }
    return static_cast<Board*>(nullptr);
}

Result<QString> BoardService::normalized(const QString& name) {
    // QString::trimmed removes the Unicode white space and line breaks, no-break and ideographic spaces
    // included, and leaves the inside of the name alone.
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return BoardServiceError::emptyName;
    return trimmed;
}

// Either mark is enough, as a system board may carry the flag without an identifier.
bool BoardService::isProtected(const Board& board) {
    return board.isSystem() || board.systemIdentifier();
}

Status BoardService::validateOwnership(const Board& board) const {
    return EntryService{modelContext}.validateBoard(board);
}

Status BoardService::validateOwnership(const std::vector<Board*>& boards) const {
    // A vector of Board* does not convert to one of const Board*, hence the copy.
    return EntryService{modelContext}.validateBoards(std::vector<const Board*>(boards.begin(), boards.end()));
}

Status BoardService::save() const {
    if (Status saved = modelContext.save(); !saved) {
        modelContext.rollback();
        qCWarning(logBoardService, "Board persistence failed; rolled back");
        return saved.error();
    }
    WidgetRefreshService::reloadTodoWidgets();
    return {};
}

} // namespace varnik
