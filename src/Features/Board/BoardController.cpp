/*
 * Holds the state of one board's entry list and answers questions about it from the stored
 * entries. Records are looked up through contextSource on every call, so no Entry or Board pointer
 * is kept between calls; only the order of the active identifiers is cached. A state change is
 * worked out as a whole new BoardState and handed to update(), which stores it and emits
 * stateChanged(). Without a context the board reads as empty, and service calls come back as
 * entryUnavailable.
 */
#include "Features/Board/BoardController.h"

#include "Features/Board/BoardStateRules.h"
#include "Features/Board/ComposerPlacement.h"
#include "Features/Common/BoardRecords.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Services/UserFacingError.h"
#include "Shared/EntryServiceError.h"

#include <algorithm>
#include <utility>

namespace varnik {

BoardController::BoardController(Dependencies dependencies, const QUuid& boardID, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
    , m_boardID(boardID) {}

BoardController::~BoardController() = default;

void BoardController::setBoardID(const QUuid& boardID) {
    if (boardID == m_boardID)
        return;
    // The identifier changes before update(), because listeners to stateChanged() may read the
    // entries at once and must get those of the new board.
    m_boardID = boardID;
    update(BoardStateRules::afterBoardChanged(m_state));
}

void BoardController::entriesChanged(const QList<QUuid>& oldIds, const QList<QUuid>& newIds,
                                     const QSet<QUuid>& completedIds) {
    update(BoardStateRules::reconciled(m_state, oldIds, newIds, completedIds));
}

// --- Context and records ----------------------------------------------------------------------------------

std::optional<EntryService> BoardController::service(UndoManager* undo) const {
    // An unset contextSource and one that returns null are treated alike: the caller gets no
    // service.
    ModelContext* context = m_dependencies.contextSource ? m_dependencies.contextSource() : nullptr;
    if (!context)
        return std::nullopt;
    // Undo follows the interface context, which a refresh from another process may replace.
    return EntryService{*context, m_dependencies.reminders, undo, m_dependencies.contextSource};
}

std::optional<EntryService> BoardController::service() const {
    return service(m_dependencies.undoManager);
}

Board* BoardController::board() const {
    ModelContext* context = m_dependencies.contextSource ? m_dependencies.contextSource() : nullptr;
    return context ? BoardRecords::board(*context, m_boardID) : nullptr;
}

Entry* BoardController::entry(const QUuid& id) const {
    ModelContext* context = m_dependencies.contextSource ? m_dependencies.contextSource() : nullptr;
    return context ? BoardRecords::entry(*context, id) : nullptr;
}

std::vector<Entry*> BoardController::activeEntries() const {
    const Board* shown = board();
    return shown ? EntryService::activeEntries(shown->storedEntries(), m_boardID) : std::vector<Entry*>{};
}

// The cached order is reused while context, change stamp and board are all the same, so any one of
// them differing causes a rebuild. The returned reference points at the member, and a later call
// may overwrite its contents; copy the list to keep it.
const BoardController::ActiveOrder& BoardController::activeOrder() const {
    const ModelContext* context = m_dependencies.contextSource ? m_dependencies.contextSource() : nullptr;
    const quint64 stamp = context ? context->changeStamp() : 0;
    if (m_activeOrder.context == context && m_activeOrder.stamp == stamp &&
        m_activeOrder.boardID == m_boardID)
        return m_activeOrder;
    ActiveOrder order{.context = context, .stamp = stamp, .boardID = m_boardID, .ids = {}, .index = {}};
    const std::vector<Entry*> active = activeEntries();
    order.ids.reserve(qsizetype(active.size()));
    order.index.reserve(qsizetype(active.size()));
    for (const Entry* e : active) {
        // The size before the append is the entry's place: the first gets 0, the second 1.
        // Swapping these two lines would shift every index by one.
        order.index.insert(e->id(), order.ids.size());
        order.ids.append(e->id());
    }
    m_activeOrder = std::move(order);
    return m_activeOrder;
}

Entry* BoardController::activeEntry(const std::optional<QUuid>& id) const {
    if (!id)
        return nullptr;
    // Searching the active entries, not the whole context as entry() does, makes an identifier
    // from another board or of an inactive entry give null.
    const std::vector<Entry*> active = activeEntries();
    const auto found =
        std::find_if(active.begin(), active.end(), [&](const Entry* e) { return e->id() == *id; });
    return found == active.end() ? nullptr : *found;
}

std::vector<Entry*> BoardController::checkedEntries() const {
    // Starting from the active entries keeps list order and drops checked identifiers that are no
    // longer active.
    std::vector<Entry*> checked = activeEntries();
    std::erase_if(checked, [&](const Entry* e) { return !m_state.selectedEntryIDs.contains(e->id()); });
    return checked;
}

Status BoardController::withEntry(const QUuid& id,
                                  const std::function<Status(const EntryService&, Entry&)>& call) const {
    // Both the entry and the service are needed; if either is missing, the call is not run and
    // nothing is changed.
    Entry* found = entry(id);
    auto entries = service();
    if (!found || !entries)
        return EntryServiceError::entryUnavailable;
    return call(*entries, *found);
}

// --- Derived values
// -----------------------------------------------------------------------------------------

QList<QUuid> BoardController::activeEntryIDs() const {
    return activeOrder().ids;
}

QList<EntryContextMenuModel::Destination> BoardController::destinationBoards() const {
    ModelContext* context = m_dependencies.contextSource ? m_dependencies.contextSource() : nullptr;
    // A missing context stands in as an empty successful fetch, so it and a failed fetch both end
    // in an empty list, with no error reported.
    auto boards = context ? context->fetch(BoardFetch{}) : Result<std::vector<Board*>>(std::vector<Board*>{});
    QList<EntryContextMenuModel::Destination> destinations;
    if (!boards)
        return destinations;
    for (const Board* other : BoardService::activeBoards(*boards)) {
        if (other->id() != m_boardID)
            destinations.append({other->id(), other->name()});
    }
    return destinations;
}

std::optional<QUuid> BoardController::insertionAnchor() const {
    return ComposerPlacement::insertionAnchor(m_state.editing, activeEntryIDs());
}

bool BoardController::allEntriesSelected() const {
    // Nothing checked: no need to read the entries.
    if (m_state.selectedEntryIDs.isEmpty())
        return false;
    const QList<QUuid> ids = activeEntryIDs();
    // all_of is true for an empty list, hence the isEmpty() test first. With entries A, B and C,
    // checking A and B gives false, and checking all three gives true.
    return !ids.isEmpty() && std::all_of(ids.begin(), ids.end(), [&](const QUuid& id) {
        return m_state.selectedEntryIDs.contains(id);
    });
}

bool BoardController::canSelectAll() const {
    return !m_state.editing && !activeOrder().ids.isEmpty();
}

bool BoardController::canCompleteSelected() const {
    if (m_state.editing || m_state.selectedEntryIDs.isEmpty())
        return false;
    const std::vector<Entry*> active = activeEntries();
    return std::any_of(active.begin(), active.end(), [&](const Entry* e) {
        return e->type() == EntryType::todo && m_state.selectedEntryIDs.contains(e->id());
    });
}

bool BoardController::canDeleteSelected() const {
    return !m_state.editing && !m_state.selectedEntryIDs.isEmpty();
}

bool BoardController::isNewEntryCommandEnabled() const {
    return !m_state.isComposing();
}

bool BoardController::keyViewWantsFocus() const {
    return m_state.isBoardFocused && !m_state.editing;
}

bool BoardController::canReorder() const {
    return !m_state.editing;
}

// --- State changes
// ------------------------------------------------------------------------------------------

void BoardController::report(const Error& error) {
    BoardState next = m_state;
    next.errorMessage = UserFacingError::message(error);
    next.isShowingError = true;
    update(std::move(next));
    // The message is read from m_state because next has been moved from. Listeners to
    // stateChanged() have been notified before this signal goes out.
    Q_EMIT errorRaised(m_state.errorMessage);
}

void BoardController::dismissError() {
    BoardState next = m_state;
    // Only the flag is cleared; the message text stays in the state until the next report()
    // replaces it.
    next.isShowingError = false;
    update(std::move(next));
}

void BoardController::focusIfSelected(const QUuid& id) {
    // Returning early when the board already has focus avoids a stateChanged() with nothing new in
    // it.
    if (m_state.selectedEntryID != id || m_state.isBoardFocused)
        return;
    BoardState next = m_state;
    next.isBoardFocused = true;
    update(std::move(next));
}

// Reading the flag also clears it, so one click vouches for one change of selection at most. The
// comparison needs the old m_state and must come before the move. The signal is emitted even if
// next equals the old state.
void BoardController::update(BoardState next) {
    // Only a click (selectRow) says the selection is where the person pointed; any other move of it is not.
    if (next.selectedEntryID != m_state.selectedEntryID && !std::exchange(m_selectingWherePointed, false))
        next.selectedWherePointed = false;
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

void BoardController::applyNavigation(const std::optional<QUuid>& entryID,
                                      const std::optional<EntryType>& newEntryType) {
    BoardState next = m_state;
    next.isBoardFocused = true;
    // An entry that is absent or not active on this board leaves the earlier selection in place,
    // while the board still takes focus.
    if (activeEntry(entryID))
        next.selectedEntryID = entryID;
    update(std::move(next));
    if (newEntryType)
        beginNew(*newEntryType, m_state.selectedEntryID);
}

} // namespace varnik
