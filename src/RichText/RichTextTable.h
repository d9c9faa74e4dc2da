#pragma once

#include "RichText/AttributedString.h"

#include <QHash>
#include <QList>

#include <memory>

namespace varnik::RichTextTable {

// Bounds of a table. The editor offers nothing outside them; operations clamp what callers pass.
inline constexpr int maximumRows = 100;
inline constexpr int maximumColumns = 20;
// Padding (8 points) and border (0.5 points) on both sides of a cell, added to a content width to give the
// column's outer width.
inline constexpr double cellPadding = 8;
inline constexpr double cellBorder = 0.5;
inline constexpr double cellChrome = 17;
inline constexpr double defaultColumnWidth = 120;
inline constexpr double minimumColumnWidth = 80;
inline constexpr double maximumColumnWidth = 600;

// A column's outer width kept within 80 … 600 points.
double clampedColumnWidth(double width);

// One cell of a table in a text: its block and the UTF-16 range of its paragraphs.
struct Cell {
    std::shared_ptr<const TableCellBlock> block;
    TextRange range;
};

// A new table object: the column count (clamped to 1 … 20), fixed layout, collapsed borders, empty cells
// shown, content width 100 percent.
std::shared_ptr<TextTable> newTable(int columns);
// A new cell block of a table at a row and column: padding 8, border 0.5 in the separator colour, top
// alignment, the header background in row 0.
std::shared_ptr<TableCellBlock> newCellBlock(std::shared_ptr<const TextTable> table, int row, int column);
// A cell's spans stopped at the table's bounds: a span reaches at most the last row and column a table has,
// and a span of less than 1 is 1.
void keepSpansWithinBounds(TableCellBlock& cell);
// A column count within 1 … 20.
int boundedColumnCount(int columns);
// The font of an empty cell: bold in the header row.
TextFont cellFont(int row);

// The text of a new table of empty cells followed by a normal paragraph. Rows are clamped to 1 … 100 and
// columns to 1 … 20.
AttributedString make(int rows, int columns);
// One row of empty cells of the table at a row index.
AttributedString row(const std::shared_ptr<const TextTable>& table, int index);
// The body paragraph that follows a table so that text can be typed after it.
AttributedString normalParagraph();

// The cells of one table (by identity) in text order; a cell of several paragraphs is one entry.
QList<Cell> cells(const AttributedString& text, const TextTable* table);
// cells() of every table of the text, from one walk over it.
QHash<const TextTable*, QList<Cell>> cellsByTable(const AttributedString& text);
// Whether any paragraph style holds a table cell block.
bool containsTable(const AttributedString& text);
// The width in points that the widest table of the text needs (0 without tables).
double minimumWidth(const AttributedString& text);
// A copy whose tables and cell blocks are new objects with a fixed layout; other blocks stay shared.
AttributedString copyForLayout(const AttributedString& text);

struct Repair {
    AttributedString text;
    TextRange selection;
};
// Rebuilds every table whose text has become incomplete and moves the selection (location
// TextRange::notFound for none) to the same places. Unchanged when no table needs repair.
Repair repairingIncompleteTables(const AttributedString& text, TextRange selection);

} // namespace varnik::RichTextTable
