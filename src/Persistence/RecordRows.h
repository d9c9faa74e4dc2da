#pragma once

#include "Persistence/RecordValues.h"

namespace varnik {

class Board;
class Statement;

// How records are laid out in the store's rows: the column lists every record query selects, in the order
// the readers below expect, and binding a field value.
inline constexpr const char* boardColumns =
    "board.pk, board.id, board.name, board.created_at, board.updated_at, board.sort_order, board.is_system, "
    "board.is_archived, board.icon, board.icon_color, board.system_identifier, board.merged_into_board_id";
inline constexpr const char* entryColumns =
    "entry.pk, entry.id, entry.type_raw_value, entry.content, entry.created_at, entry.updated_at, "
    "entry.sort_order, entry.is_completed, entry.completed_at, entry.due_day, entry.due_date, "
    "entry.due_start_date, entry.reminder_date, entry.board_pk";

// The values of a row selected with boardColumns or entryColumns (column 0 is the row key; an entry's board
// key, column 13, is resolved by the caller into `board`).
BoardValues boardValuesFromRow(const Statement& row);
EntryValues entryValuesFromRow(const Statement& row, Board* board);

void bindValue(Statement& stmt, int index, const FieldValue& value);

} // namespace varnik
