#pragma once

#include "RichText/AttributedString.h"
#include "RichText/RichTextTableGrid.h"

#include <memory>
#include <optional>

// The table operations of the editor on formatted text: finding the caret's cell, inserting, appending,
// deleting and restructuring tables, and moving between cells. Each returns the new text and caret, or
// says why nothing changed.
namespace varnik::TableEditing {

using CellRef = std::shared_ptr<const TableCellBlock>;

// The cell that holds the caret (the selection's location), or null.
CellRef currentCell(const AttributedString& text, TextRange selection);
// The current cell, else the cell whose paragraph run starts nearest the caret (the earlier on a tie);
// null without tables.
CellRef activeCell(const AttributedString& text, TextRange selection);

enum class Refusal {
    none,
    ignored,      // nothing to act on: no sound, no message
    beep,         // a bound of the table was reached
    contentLimit, // the result would be over the entry's limits
};

struct Outcome {
    Refusal refusal = Refusal::ignored;
    AttributedString text;
    qsizetype caret = 0;
    bool rewritesText = true; // false: only the caret moves
    bool changed() const { return refusal == Refusal::none; }
};

struct InsertOptions {
    bool typingInCodeBlock = false;
};

Outcome insertTable(const AttributedString& text, TextRange selection, int rows, int columns,
                    InsertOptions options = {});
Outcome appendRow(const AttributedString& text, TextRange selection);
Outcome deleteTable(const AttributedString& text, TextRange selection);
// Applies one structural edit to the active table and places the caret by the kind of edit.
Outcome editTable(const AttributedString& text, TextRange selection, const RichTextTable::Grid::Edit& edit);
// Writes a rebuilt table over its range and puts the caret at the start of a cell (the caret's current row
// and column when not given, clamped to the grid).
Outcome replaceTable(const AttributedString& text, TextRange selection, const RichTextTable::Grid& grid,
                     std::optional<int> row, std::optional<int> column);

// Tab in a cell: the next cell's start, or a new row after the last cell. Shift+Tab: the previous cell's
// start; nothing in the first cell.
Outcome nextCell(const AttributedString& text, TextRange selection);
Outcome previousCell(const AttributedString& text, TextRange selection);

// The grid of the active table, or none.
std::optional<RichTextTable::Grid> activeGrid(const AttributedString& text, TextRange selection);

} // namespace varnik::TableEditing
