/*
 * Turns a link into a jump to the Inbox or to a board and reports how it ended. A board is looked
 * up before the window coordinator is called, so a link to a missing or unreadable board leaves
 * the windows as they are.
 */
#include "App/MainWindowLinks.h"

#include "App/AppLogging.h"
#include "App/AppWindowCoordinator.h"
#include "Models/Board.h"
#include "Services/BoardService.h"
#include "Shared/AppConstants.h"

namespace varnik::MainWindowLinks {

Outcome open(QStringView link, ModelContext& context, AppWindowCoordinator& windows) {
    if (AppConstants::Widget::isInboxURL(link)) {
        qCInfo(logWidgetNavigation) << "Opened the Inbox from a link";
        windows.showInbox(context);
        return Outcome::inbox;
    }
    const auto boardID = AppConstants::Widget::boardID(link);
    if (!boardID) {
        // The link itself may carry anything; only its length goes into the log.
        qCInfo(logWidgetNavigation) << "Ignored a link that is not a Varnik board link (" << link.size()
                                    << "characters)";
        return Outcome::ignored;
    }
    const auto board = BoardService{context}.board(*boardID);
    if (!board) {
        qCWarning(logWidgetNavigation).noquote()
            << QStringLiteral("Unable to open widget board: %1").arg(board.error().code());
        return Outcome::failed;
    }
    // The outer level carries a read error, handled above; the inner one is empty when the read
    // worked but no board has this identifier.
    if (!*board)
        return Outcome::notFound;
    qCInfo(logWidgetNavigation) << "Opened a board from a link";
    windows.openBoard((*board)->id());
    windows.showMainWindow();
    return Outcome::board;
}

} // namespace varnik::MainWindowLinks
