/*
 * Carries out board actions by fetching the current context for each call, finding the board in it
 * by identifier and handing both to a service, so no Board pointer is kept between calls. Actions
 * on a single board mostly pass through onBoard, and carriedOut turns the resulting status into a
 * bool and, on failure, a message. Archiving, restoring, deleting and dropping an entry ask the
 * editors first and change nothing when they refuse. Selection requests follow only after the
 * service has succeeded.
 */
#include "Features/Sidebar/SidebarController.h"

#include "Features/Common/EntryDragPayload.h"
#include "Models/Board.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Services/UserFacingError.h"
#include "Shared/EntryServiceError.h"
#include "Shared/Timestamp.h"

namespace varnik {

namespace {

// The board with exactly this identifier (merged and duplicate boards are not looked through).
Result<Board*> boardWithID(ModelContext& context, const QUuid& id) {
    auto found = context.fetch(BoardFetch{BoardPredicate::equal(BoardField::id, id), {}, {}});
    if (!found)
        return found.error();
    // An empty result is a successful fetch, so it has to be turned into an error here before
    // front() is reached.
    if (found->empty())
        return EntryServiceError::entryUnavailable;
    return found->front();
}

} // namespace

SidebarController::SidebarController(ContextSource contextSource, QObject* parent)
    : QObject(parent)
    , m_contextSource(std::move(contextSource)) {}

bool SidebarController::isAcceptableName(const QString& name) {
    // Only the test trims: " a " is accepted and stays as typed, while a name of spaces alone is
    // refused.
    return !name.trimmed().isEmpty();
}

// The constant false lets a caller report and leave in one return statement.
bool SidebarController::report(const Error& error) {
    Q_EMIT failed(UserFacingError::message(error));
    return false;
}

// Errors are returned, not reported, so that the caller's carriedOut sends a single message. The
// action runs before this returns, which is why callers may capture their arguments by reference.
Status SidebarController::onBoard(const QUuid& boardID, const BoardAction& action) {
    ModelContext* context = m_contextSource();
    if (!context)
        return EntryServiceError::entryUnavailable;
    const auto found = boardWithID(*context, boardID);
    if (!found)
        return found.error();
    return action(BoardService{*context}, **found);
}

bool SidebarController::carriedOut(const Status& status) {
    return status ? true : report(status.error());
}

bool SidebarController::createBoard(const QString& name) {
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    const auto created = BoardService{*context}.createBoard(name, now());
    if (!created)
        return report(created.error());
    // Selecting needs the identifier of the created board, so it waits for success; the request
    // commits open editors itself.
    select(SidebarSelection::board((*created)->id()));
    return true;
}

bool SidebarController::renameBoard(const QUuid& boardID, const QString& name) {
    return carriedOut(onBoard(boardID, [&](const BoardService& service, Board& board) {
        return service.renameBoard(board, name, now());
    }));
}

bool SidebarController::archiveBoard(const QUuid& boardID) {
    if (!mayLeaveEditors())
        return false;
    // Read before the service runs, so the answer cannot depend on what the change does to the
    // selection.
    const bool wasSelected = selection() == SidebarSelection::board(boardID);
    if (!carriedOut(onBoard(boardID, [](const BoardService& service, Board& board) {
            return service.setArchived(true, board, now());
        })))
        return false;
    if (wasSelected)
        select(SidebarSelection::archived());
    return true;
}

bool SidebarController::restoreBoard(const QUuid& boardID) {
    if (!mayLeaveEditors())
        return false;
    if (!carriedOut(onBoard(boardID, [](const BoardService& service, Board& board) {
            return service.setArchived(false, board, now());
        })))
        return false;
    // Emitted whatever is selected now, unlike archiving and deleting, which touch the selection
    // only if this board held it.
    Q_EMIT openBoardRequested(boardID);
    return true;
}

bool SidebarController::deleteBoard(const QUuid& boardID) {
    if (!mayLeaveEditors())
        return false;
    const bool wasSelected = selection() == SidebarSelection::board(boardID);
    if (!carriedOut(onBoard(
            boardID, [](const BoardService& service, Board& board) { return service.deleteBoard(board); })))
        return false;
    // Left alone, the selection would go on naming the deleted board.
    if (wasSelected)
        select(std::nullopt);
    return true;
}

bool SidebarController::sortByName() {
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    const Status sorted = BoardService{*context}.sortBoardsByName(m_sortAscending);
    if (!sorted)
        return report(sorted.error());
    m_sortAscending = !m_sortAscending;
    return true;
}

bool SidebarController::moveBoards(const std::vector<QUuid>& shownBoards, int source, int destination) {
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    const int count = int(shownBoards.size());
    // A destination equal to the count means the end of the list. Other positions out of range are
    // ignored without a message.
    if (source < 0 || source >= count || destination < 0 || destination > count)
        return false;
    std::vector<Board*> boards;
    boards.reserve(shownBoards.size());
    for (const QUuid& id : shownBoards) {
        // Every board is resolved before the order changes, so one missing board abandons the
        // whole move.
        const auto found = boardWithID(*context, id);
        if (!found)
            return report(found.error());
        boards.push_back(*found);
    }
    Board* moved = boards[std::size_t(source)];
    boards.erase(boards.begin() + source);
    // Erasing shifts later rows up by one. With A B C D, moving 0 to 3 inserts at 2 and gives B C
    // A D; moving 3 to 1 needs no correction and gives A D B C.
    boards.insert(boards.begin() + (destination > source ? destination - 1 : destination), moved);
    return carriedOut(BoardService{*context}.reorderBoards(boards, now()));
}

bool SidebarController::reorderBoard(const QUuid& moved, const QUuid& anchor, EntryPlacement placement) {
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    return carriedOut(BoardService{*context}.moveBoard(moved, anchor, placement));
}

bool SidebarController::setIcon(const QUuid& boardID, const std::optional<QString>& icon) {
    return carriedOut(onBoard(boardID, [&](const BoardService& service, Board& board) {
        return service.setIcon(icon, board, now());
    }));
}

bool SidebarController::setIconColor(const QUuid& boardID, const std::optional<QString>& color) {
    return carriedOut(onBoard(boardID, [&](const BoardService& service, Board& board) {
        return service.setIconColor(color, board, now());
    }));
}

bool SidebarController::dropEntry(const QByteArray& data, const QUuid& targetBoardID) {
    const auto payload = EntryDragPayload::decode(data);
    // Checked before the editors are asked, so an ignored drop does not commit them.
    if (!payload || payload->boardID == targetBoardID)
        return false;
    if (!mayLeaveEditors())
        return false;
    // The context current now, not the one of the moment the drag began: another writer's changes may have
    // replaced it in between.
    return carriedOut(onBoard(targetBoardID, [&](const BoardService& service, Board& target) {
        return EntryService{service.modelContext}.moveEntry(payload->entryID, payload->boardID, target);
    }));
}

QString SidebarController::deletionMessage(const QUuid& boardID) {
    QString message;
    carriedOut(onBoard(boardID, [&](const BoardService&, Board& board) {
        message = board.deletionMessage();
        // A default status counts as success, so only a failed lookup is reported, and the message
        // then stays empty.
        return Status();
    }));
    return message;
}

} // namespace varnik
