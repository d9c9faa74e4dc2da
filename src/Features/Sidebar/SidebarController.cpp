#include "Features/Sidebar/SidebarController.h"

#include "Features/Board/EntryDragPayload.h"
#include "Models/Board.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/EntryService.h"
#include "Services/UserFacingError.h"
#include "Shared/EntryServiceError.h"
#include "Shared/Timestamp.h"

namespace varnik {

SidebarController::SidebarController(ContextSource contextSource, QObject* parent)
    : QObject(parent)
    , m_contextSource(std::move(contextSource)) {}

bool SidebarController::isAcceptableName(const QString& name) {
    return !name.trimmed().isEmpty();
}

bool SidebarController::report(const Error& error) {
    Q_EMIT failed(UserFacingError::message(error));
    return false;
}

Board* SidebarController::board(ModelContext& context, const QUuid& id) {
    auto found = context.fetch(BoardFetch{BoardPredicate::equal(BoardField::id, id), {}, {}});
    if (!found) {
        report(found.error());
        return nullptr;
    }
    if (found->empty()) {
        report(EntryServiceError::entryUnavailable);
        return nullptr;
    }
    return found->front();
}

bool SidebarController::createBoard(const QString& name) {
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    const auto created = BoardService{*context}.createBoard(name, now());
    if (!created)
        return report(created.error());
    select(SidebarSelection::board((*created)->id()));
    return true;
}

bool SidebarController::renameBoard(const QUuid& boardID, const QString& name) {
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    Board* target = board(*context, boardID);
    if (!target)
        return false;
    const Status renamed = BoardService{*context}.renameBoard(*target, name, now());
    return renamed ? true : report(renamed.error());
}

bool SidebarController::archiveBoard(const QUuid& boardID) {
    if (!mayLeaveEditors())
        return false;
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    Board* target = board(*context, boardID);
    if (!target)
        return false;
    const Status archived = BoardService{*context}.setArchived(true, *target, now());
    if (!archived)
        return report(archived.error());
    if (selection() == SidebarSelection::board(boardID))
        select(SidebarSelection::archived());
    return true;
}

bool SidebarController::restoreBoard(const QUuid& boardID) {
    if (!mayLeaveEditors())
        return false;
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    Board* target = board(*context, boardID);
    if (!target)
        return false;
    const Status restored = BoardService{*context}.setArchived(false, *target, now());
    if (!restored)
        return report(restored.error());
    Q_EMIT openBoardRequested(boardID);
    return true;
}

bool SidebarController::deleteBoard(const QUuid& boardID) {
    if (!mayLeaveEditors())
        return false;
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    Board* target = board(*context, boardID);
    if (!target)
        return false;
    const bool wasSelected = selection() == SidebarSelection::board(boardID);
    const Status deleted = BoardService{*context}.deleteBoard(*target);
    if (!deleted)
        return report(deleted.error());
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
    if (source < 0 || source >= count || destination < 0 || destination > count)
        return false;
    std::vector<Board*> boards;
    boards.reserve(shownBoards.size());
    for (const QUuid& id : shownBoards) {
        Board* found = board(*context, id);
        if (!found)
            return false;
        boards.push_back(found);
    }
    Board* moved = boards[std::size_t(source)];
    boards.erase(boards.begin() + source);
    boards.insert(boards.begin() + (destination > source ? destination - 1 : destination), moved);
    const Status reordered = BoardService{*context}.reorderBoards(boards, now());
    return reordered ? true : report(reordered.error());
}

bool SidebarController::reorderBoard(const QUuid& moved, const QUuid& anchor, EntryPlacement placement) {
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    const Status reordered = BoardService{*context}.moveBoard(moved, anchor, placement);
    return reordered ? true : report(reordered.error());
}

bool SidebarController::setIcon(const QUuid& boardID, const std::optional<QString>& icon) {
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    Board* target = board(*context, boardID);
    if (!target)
        return false;
    const Status changed = BoardService{*context}.setIcon(icon, *target, now());
    return changed ? true : report(changed.error());
}

bool SidebarController::setIconColor(const QUuid& boardID, const std::optional<QString>& color) {
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    Board* target = board(*context, boardID);
    if (!target)
        return false;
    const Status changed = BoardService{*context}.setIconColor(color, *target, now());
    return changed ? true : report(changed.error());
}

bool SidebarController::dropEntry(const QByteArray& data, const QUuid& targetBoardID) {
    const auto payload = EntryDragPayload::decode(data);
    if (!payload || payload->boardID == targetBoardID)
        return false;
    if (!mayLeaveEditors())
        return false;
    // The context current now, not the one of the moment the drag began: another writer's changes may have
    // replaced it in between.
    ModelContext* context = m_contextSource();
    if (!context)
        return report(EntryServiceError::entryUnavailable);
    Board* target = board(*context, targetBoardID);
    if (!target)
        return false;
    const Status moved = EntryService{*context}.moveEntry(payload->entryID, payload->boardID, *target);
    return moved ? true : report(moved.error());
}

QString SidebarController::deletionMessage(const QUuid& boardID) {
    ModelContext* context = m_contextSource();
    if (!context) {
        report(EntryServiceError::entryUnavailable);
        return {};
    }
    const Board* target = board(*context, boardID);
    return target ? target->deletionMessage() : QString();
}

} // namespace varnik
