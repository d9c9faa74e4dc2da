#pragma once

#include "Platform/WidgetHosting/WidgetFamily.h"
#include "Shared/Result.h"
#include "VarnikWidget/Plugin/TodoWidgetEntry.h"

#include <QUuid>

#include <optional>

namespace varnik {

class Board;
class ModelContext;

// Reads one board and its open todos into a widget entry. It only reads: nothing is inserted, changed or
// saved.
namespace TodoWidgetQuery {

// How many rows a widget of the family shows.
int rowLimit(WidgetFamily family);

// The board a widget configured with `boardID` shows: that board, the board it was merged into, or the
// Inbox when none is configured. None for a deleted or archived board, or a store without an Inbox.
Result<const Board*> shownBoard(ModelContext& context, const std::optional<QUuid>& boardID);

// The configured board (the Inbox when none is configured; a merged board stands for the board it went
// into) with its first open todos in board order. A deleted or archived board gives the missing-board
// entry, a store without an Inbox an empty "Inbox". Fetch failures are passed on.
Result<TodoWidgetEntry> load(ModelContext& context, WidgetFamily family, const std::optional<QUuid>& boardID);

} // namespace TodoWidgetQuery

} // namespace varnik
