/*
 * Creates, renames, decorates and archives boards. The methods check their input, and for an
 * existing board its ownership, before they touch a model, so a refused change leaves the board as
 * it was. They then set the new values and finish with save(). Archiving goes one step further and
 * has the reminders reconciled, but only once the save has succeeded.
 */
#include "Services/BoardService.h"

#include "Models/Board.h"
#include "Models/BoardIcon.h"
#include "Models/BoardIconColor.h"
#include "Persistence/ModelContext.h"
#include "Services/Reminders/ReminderScheduling.h"
#include "Shared/Logging.h"

#include <limits>
#include <memory>

namespace varnik {

Result<Board*> BoardService::createBoard(const QString& name, Timestamp date) const {
    auto trimmed = normalized(name);
    if (!trimmed)
        return trimmed.error();
    auto visible = boards();
    if (!visible)
        return visible.error();
    // A new board goes to the end, one past the highest sortOrder: 0, 4 and 2 give 5, and an empty
    // list gives 0. Archived boards count too, since boards() includes them.
    qint64 sortOrder = 0;
    if (!visible->empty()) {
        // Starting from the smallest value keeps negative orders right: a single board at -3 gives
        // -2.
        qint64 highest = std::numeric_limits<qint64>::min();
        for (const Board* board : *visible)
            highest = std::max(highest, board->sortOrder());
        // Only imported data can reach the largest value; stay there rather than wrap around.
        sortOrder = highest == std::numeric_limits<qint64>::max() ? highest : highest + 1;
    }
    Board* board = modelContext.insert(
        std::make_unique<Board>(QUuid::createUuid(), *trimmed, date, date, sortOrder, false));
    VARNIK_TRY(save());
    qCInfo(logBoardService, "Created board with identifier %s",
           qUtf8Printable(hashedIdentifier(board->id())));
    return board;
}

Status BoardService::renameBoard(Board& board, const QString& name, Timestamp date) const {
    VARNIK_TRY(validateOwnership(board));
    auto trimmed = normalized(name);
    if (!trimmed)
        return trimmed.error();
    // This has to come before setName, which overwrites the name it reads. A system board "Today"
    // renamed to "Work" stores the key "today", so systemKey still reads it as the Inbox.
    if (board.isSystem() && !board.systemIdentifier()) {
        // A system board keeps its identity once its name no longer tells it.
        if (board.name() == QLatin1String("Today"))
            board.setSystemIdentifier(QStringLiteral("today"));
        else if (board.name() == QLatin1String("Inbox"))
            board.setSystemIdentifier(QStringLiteral("inbox"));
    }
    board.setName(*trimmed);
    board.setUpdatedAt(date);
    VARNIK_TRY(save());
    qCInfo(logBoardService, "Renamed board with identifier %s", qUtf8Printable(hashedIdentifier(board.id())));
    return {};
}

Status BoardService::setIcon(const std::optional<QString>& icon, Board& board, Timestamp date) const {
    return setDecoration(true, icon, board, date);
}

Status BoardService::setIconColor(const std::optional<QString>& color, Board& board, Timestamp date) const {
    return setDecoration(false, color, board, date);
}

Status BoardService::setDecoration(bool icon, const std::optional<QString>& value, Board& board,
                                   Timestamp date) const {
    // No value means clearing the decoration, so there is nothing to look up in the tables.
    if (value) {
        const bool inTable =
            icon ? boardIconFromRawValue(*value).has_value() : boardIconColorFromRawValue(*value).has_value();
        if (!inTable)
            return icon ? BoardServiceError::invalidIcon : BoardServiceError::invalidIconColor;
    }
    VARNIK_TRY(validateOwnership(board));
    if (icon)
        board.setIcon(value);
    else
        board.setIconColor(value);
    board.setUpdatedAt(date);
    return save();
}

Status BoardService::setArchived(bool archived, Board& board, Timestamp date) const {
    // Tested whichever way `archived` points, so a protected board cannot be restored through here
    // either.
    if (isProtected(board))
        return BoardServiceError::protectedBoard;
    VARNIK_TRY(validateOwnership(board));
    // Kept for the failure path, where the board gets both values back after save() has rolled the
    // context back.
    const bool wasArchived = board.isArchived();
    const Timestamp wasUpdatedAt = board.updatedAt();
    board.setIsArchived(archived);
    board.setUpdatedAt(date);
    if (Status saved = save(); !saved) {
        board.setIsArchived(wasArchived);
        board.setUpdatedAt(wasUpdatedAt);
        return saved;
    }
    // The todos of an archived board lose their reminders; those of a restored board get them back.
    if (ReminderScheduling* scheduler = ReminderScheduling::sharedStartedWith(modelContext))
        scheduler->requestReconcile(modelContext.container());
    return {};
}

} // namespace varnik
