#pragma once

#include "Services/BoardServiceError.h"
#include "Services/EntryOrdering.h"
#include "Shared/EntryServiceError.h"
#include "Shared/Result.h"
#include "Shared/Timestamp.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace varnik {

class Board;
class ModelContext;

// The one path through which boards are listed and changed: BoardService{context}. Every board handed to
// it must belong to `modelContext`. Fetch failures of the store are passed on unchanged.
class BoardService {
public:
    ModelContext& modelContext;

    // --- Order and visibility (no context needed) ----------------------------------------------------------

    // sortOrder, then createdAt, then identifier text, ascending.
    static bool boardOrderLess(const Board& a, const Board& b);
    static std::vector<Board*> ordered(std::vector<Board*> boards);
    // The board's systemIdentifier with the legacy "today" read as "inbox".
    static std::optional<QString> systemKey(const Board& board);
    // Per system key only the oldest board; boards without one unless merged into another. Board order.
    static std::vector<Board*> visibleBoards(const std::vector<Board*>& boards);
    // The visible boards that are not archived, in board order.
    static std::vector<Board*> activeBoards(const std::vector<Board*>& boards);

    // --- Queries ------------------------------------------------------------------------------------------

    // Every visible board, archived ones included.
    Result<std::vector<Board*>> boards() const;
    // The visible Inbox; null when there is none.
    Result<Board*> inboxBoard() const;
    // The visible board that stands for the identifier: the board itself, or the board a hidden one was
    // merged into, or the visible board of a hidden duplicate's system key. Null when there is none.
    Result<Board*> board(const QUuid& id) const;

    // --- Default boards -----------------------------------------------------------------------------------

    // Converts legacy system boards and makes sure an Inbox exists (created at `date`).
    Status initializeDefaultBoards(Timestamp date, bool saveChanges) const;

    // --- Changes
    // --------------------------------------------------------------------------------------------

    Result<Board*> createBoard(const QString& name, Timestamp date) const;
    Status renameBoard(Board& board, const QString& name, Timestamp date) const;
    // A value from the board icon table, or none to clear it.
    Status setIcon(const std::optional<QString>& icon, Board& board, Timestamp date) const;
    // A value from the icon colour table, or none to clear it.
    Status setIconColor(const std::optional<QString>& color, Board& board, Timestamp date) const;
    Status setArchived(bool archived, Board& board, Timestamp date) const;
    // Deletes the board with all its entries and withdraws their reminders. Protected boards are refused.
    Status deleteBoard(Board& board) const;

    // --- Ordering -----------------------------------------------------------------------------------------

    // `activeInNewOrder` must hold every active board exactly once; archived boards follow them.
    Status reorderBoards(const std::vector<Board*>& activeInNewOrder, Timestamp date) const;
    Status moveBoard(const QUuid& moved, const QUuid& anchor, EntryPlacement placement) const;
    Status sortBoardsByName(bool ascending) const;

private:
    static Result<QString> normalized(const QString& name);
    static bool isProtected(const Board& board);
    Status validateOwnership(const Board& board) const;
    Status validateOwnership(const std::vector<Board*>& boards) const;
    // Saves; requests a widget reload on success, rolls the whole context back and logs on failure.
    Status save() const;
    Status setDecoration(bool icon, const std::optional<QString>& value, Board& board, Timestamp date) const;
};

} // namespace varnik
