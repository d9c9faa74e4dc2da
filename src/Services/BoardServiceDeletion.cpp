#include "Services/BoardService.h"

#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/Reminders/ReminderScheduling.h"
#include "Shared/Logging.h"

namespace varnik {

Status BoardService::deleteBoard(Board& board) const {
    if (isProtected(board))
        return BoardServiceError::protectedBoard;
    VARNIK_TRY(validateOwnership(board));
    const QUuid boardID = board.id();
    // The entries of this very record: another board may carry the same identifier, and its entries must
    // stay. Removing the board takes exactly these entries with it.
    std::vector<QUuid> entryIDs;
    for (const Entry* entry : board.storedEntries())
        entryIDs.push_back(entry->id());
    modelContext.remove(&board);
    VARNIK_TRY(save());
    if (ReminderScheduling* scheduler = ReminderScheduling::sharedStartedWith(modelContext)) {
        for (const QUuid& id : entryIDs)
            scheduler->client().cancel({reminderRequestIdentifier(id)});
        scheduler->requestReconcile(modelContext.container());
    }
    qCInfo(logBoardService, "Deleted board with identifier %s", qUtf8Printable(hashedIdentifier(boardID)));
    return {};
}

} // namespace varnik
