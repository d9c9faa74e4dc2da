/*
 * Computes table edits on formatted text without changing its arguments: an operation takes the
 * text and selection and hands back a new text with a caret. A table is found through the
 * paragraph style at the caret, whose last table cell leads to the table and from there to its
 * list of cells or its grid. Inserting, appending a row and deleting splice one range directly,
 * while structural edits change a grid and write the whole table back through replaceTable. Both
 * routes end in one helper that applies the entry's limits. Moving between cells only shifts the
 * caret, except that stepping past the last cell appends a row.
 */
#include "Features/Editor/TableEditing.h"

#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "Shared/EntryContentLimit.h"

#include <algorithm>
#include <cstdlib>

namespace varnik::TableEditing {

using RichTextTable::Grid;

namespace {

Outcome refused(Refusal refusal) {
    Outcome outcome;
    outcome.refusal = refusal;
    return outcome;
}

// The text with one range replaced, refused when the result is over the entry's limits.
Outcome replacing(const AttributedString& text, TextRange range, const AttributedString& replacement,
                  qsizetype caret) {
    // Checked on the plain strings before anything is copied, so a refused edit builds no new
    // text.
    if (!EntryContentLimit::allowsReplacing(text.string(), range, replacement.string()))
        return refused(Refusal::contentLimit);
    AttributedString result = text;
    result.replace(range, replacement);
    return Outcome{.refusal = Refusal::none, .text = std::move(result), .caret = caret};
}

// Finds the table again from the text at tableLocation, so it can be used on a text that was just
// rewritten. A position covered by a cell that starts elsewhere has no start of its own and gives
// none.
std::optional<qsizetype> cellStart(const AttributedString& text, qsizetype tableLocation, int row,
                                   int column) {
    if (tableLocation < 0 || tableLocation >= text.length())
        return std::nullopt;
    const auto style = text.attributesAt(tableLocation).paragraphStyle;
    const auto cell = style ? style->lastTableCell() : nullptr;
    if (!cell || !cell->table)
        return std::nullopt;
    for (const auto& entry : RichTextTable::cells(text, cell->table.get())) {
        if (entry.block->startingRow == row && entry.block->startingColumn == column)
            return entry.range.location;
    }
    return std::nullopt;
}

qsizetype clampedLocation(const AttributedString& text, TextRange selection) {
    return std::clamp<qint64>(selection.location, 0, text.length());
}

} // namespace

CellRef currentCell(const AttributedString& text, TextRange selection) {
    // A caret at the very end of the text has no character to read a style from, so it is in no
    // cell even right after a table; activeCell then falls back to the nearest one.
    if (text.isEmpty() || selection.location < 0 || selection.location >= text.length())
        return nullptr;
    const auto& style = text.attributesAt(selection.location).paragraphStyle;
    return style ? style->lastTableCell() : nullptr;
}

CellRef activeCell(const AttributedString& text, TextRange selection) {
    if (auto cell = currentCell(text, selection))
        return cell;
    const qsizetype location = clampedLocation(text, selection);
    CellRef best;
    qsizetype bestDistance = 0;
    for (const auto& run : text.ranges(AttributeKey::paragraphStyle)) {
        const auto& style = run.attributes.paragraphStyle;
        const auto cell = style ? style->lastTableCell() : nullptr;
        if (!cell)
            continue;
        // Distance is measured to where a run starts, not to its closest edge: with the caret at
        // 20, a run covering 5 to 19 is 15 away and loses to one starting at 30, which is 10 away.
        const qsizetype distance = std::abs(run.range.location - location);
        if (!best || distance < bestDistance) {
            best = cell;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<Grid> activeGrid(const AttributedString& text, TextRange selection) {
    const CellRef cell = activeCell(text, selection);
    if (!cell || !cell->table)
        return std::nullopt;
    return Grid::read(text, cell->table.get());
}

Outcome insertTable(const AttributedString& text, TextRange selection, int rows, int columns,
                    InsertOptions options) {
    // Only a caret inside a cell blocks insertion, hence currentCell; activeCell would refuse
    // whenever the text held a table anywhere.
    if (currentCell(text, selection) || CodeSyntax::isBlock(text) || options.typingInCodeBlock || rows < 1 ||
        rows > RichTextTable::maximumRows || columns < 1 || columns > RichTextTable::maximumColumns)
        return refused(Refusal::ignored);
    const qsizetype location = clampedLocation(text, selection);
    // The length is cut to what remains after the location: 10 selected from location 8 of a
    // 12-character text becomes 4, and a negative length becomes 0.
    const TextRange range{location,
                          std::min<qint64>(std::max<qint64>(selection.length, 0), text.length() - location)};
    AttributedString inserted;
    // The table has to begin its own paragraph, so a line break goes in unless one is already
    // there. The caret skips it: with one character put in at location 5, the caret lands at 6.
    if (location > 0 && text.string()[location - 1] != u'\n')
        inserted.append(RichTextSerializer::plainRichText(QStringLiteral("\n")));
    const qsizetype leading = inserted.length();
    inserted.append(RichTextTable::make(rows, columns));
    return replacing(text, range, inserted, location + leading);
}

namespace {

// The active table and its cells, or none when there is no table with cells.
std::optional<std::pair<std::shared_ptr<const TextTable>, QList<RichTextTable::Cell>>>
activeTableCells(const AttributedString& text, TextRange selection) {
    const CellRef cell = activeCell(text, selection);
    if (!cell || !cell->table)
        return std::nullopt;
    auto cells = RichTextTable::cells(text, cell->table.get());
    if (cells.isEmpty())
        return std::nullopt;
    // The shared pointer goes along with the cells so that the caller holds the table after the
    // local cell is gone.
    return std::make_pair(cell->table, std::move(cells));
}

} // namespace

Outcome appendRow(const AttributedString& text, TextRange selection) {
    const auto found = activeTableCells(text, selection);
    if (!found)
        return refused(Refusal::ignored);
    const auto& [table, cells] = *found;
    int rows = 0;
    // Spans count towards the height: a cell starting at row 2 with a span of 2 makes 4 rows, and
    // since rows count from 0, the new row gets index 4.
    for (const auto& entry : cells)
        rows = std::max(rows, entry.block->startingRow + entry.block->rowSpan);
    if (rows >= RichTextTable::maximumRows)
        return refused(Refusal::beep);
    const qsizetype at = rangeEnd(cells.last().range);
    return replacing(text, TextRange{at, 0}, RichTextTable::row(table, rows), at);
}

Outcome deleteTable(const AttributedString& text, TextRange selection) {
    const auto found = activeTableCells(text, selection);
    if (!found)
        return refused(Refusal::ignored);
    const auto& cells = found->second;
    const qsizetype start = cells.first().range.location;
    return replacing(text, TextRange{start, rangeEnd(cells.last().range) - start}, AttributedString(), start);
}

Outcome editTable(const AttributedString& text, TextRange selection, const Grid::Edit& edit) {
    const CellRef cell = activeCell(text, selection);
    if (!cell || !cell->table)
        return refused(Refusal::beep);
    std::optional<Grid> grid = Grid::read(text, cell->table.get());
    // The edit is applied to a local grid, so a refused one leaves the text as it was.
    if (!grid || !grid->apply(edit))
        return refused(Refusal::beep);
    const int row = cell->startingRow;
    const int column = cell->startingColumn;
    using Kind = Grid::Edit::Kind;
    // Row edits keep the caret's column and column edits its row. After a deletion the index means
    // the line that moved up, and replaceTable clamps it: deleting row 3 of rows 0 to 3 puts the
    // caret in row 2.
    switch (edit.kind) {
    case Kind::insertRow:
    case Kind::deleteRow:
        return replaceTable(text, selection, *grid, edit.index, column);
    case Kind::duplicateRow:
        return replaceTable(text, selection, *grid, edit.index + 1, column);
    case Kind::moveRow:
        return replaceTable(text, selection, *grid, edit.to, column);
    case Kind::insertColumn:
    case Kind::deleteColumn:
        return replaceTable(text, selection, *grid, row, edit.index);
    case Kind::duplicateColumn:
        return replaceTable(text, selection, *grid, row, edit.index + 1);
    case Kind::moveColumn:
        return replaceTable(text, selection, *grid, row, edit.to);
    case Kind::resizeColumn:
        return replaceTable(text, selection, *grid, row, column);
    }
    return refused(Refusal::ignored);
}

Outcome replaceTable(const AttributedString& text, TextRange selection, const Grid& grid,
                     std::optional<int> row, std::optional<int> column) {
    // The grid may have been read before this text changed, so its range is checked against it.
    // Ruling out an empty grid also keeps the upper bounds of the clamps below from going under
    // zero.
    if (rangeEnd(grid.range) > text.length() || grid.rows.isEmpty() || grid.columnWidths.isEmpty())
        return refused(Refusal::ignored);
    const CellRef current = currentCell(text, selection);
    const int caretRow =
        std::clamp(row.value_or(current ? current->startingRow : 0), 0, int(grid.rows.size()) - 1);
    const int caretColumn = std::clamp(column.value_or(current ? current->startingColumn : 0), 0,
                                       int(grid.columnWidths.size()) - 1);
    Outcome outcome = replacing(text, grid.range, grid.attributedString(), grid.range.location);
    if (!outcome.changed())
        return outcome;
    // When no cell starts at the wanted position, the caret stays at the table's start.
    if (const auto start = cellStart(outcome.text, grid.range.location, caretRow, caretColumn))
        outcome.caret = *start;
    return outcome;
}

namespace {

// The index of the caret's cell in its table's cell list, with that list.
std::optional<std::pair<QList<RichTextTable::Cell>, qsizetype>> caretCell(const AttributedString& text,
                                                                          TextRange selection) {
    const CellRef cell = currentCell(text, selection);
    if (!cell || !cell->table)
        return std::nullopt;
    auto cells = RichTextTable::cells(text, cell->table.get());
    for (qsizetype index = 0; index < cells.size(); ++index) {
        // Cells are matched by starting position, which is unique within a table.
        if (cells[index].block->startingRow == cell->startingRow &&
            cells[index].block->startingColumn == cell->startingColumn)
            return std::make_pair(std::move(cells), index);
    }
    return std::nullopt;
}

} // namespace

Outcome nextCell(const AttributedString& text, TextRange selection) {
    const auto found = caretCell(text, selection);
    if (!found)
        return refused(Refusal::ignored);
    const auto& [cells, index] = *found;
    // At the maximum number of rows this passes on appendRow's beep.
    if (index + 1 == cells.size())
        return appendRow(text, selection);
    return Outcome{.refusal = Refusal::none,
                   .text = text,
                   .caret = cells[index + 1].range.location,
                   .rewritesText = false};
}

Outcome previousCell(const AttributedString& text, TextRange selection) {
    const auto found = caretCell(text, selection);
    // The first cell is ruled out here, so the index below cannot go negative.
    if (!found || found->second == 0)
        return refused(Refusal::ignored);
    return Outcome{.refusal = Refusal::none,
                   .text = text,
                   .caret = found->first[found->second - 1].range.location,
                   .rewritesText = false};
}

} // namespace varnik::TableEditing
