/*
 * Turns one table of a text into a grid of cell texts and outer column widths, edits that grid,
 * and writes it back as text. Grid::read() accepts only cells that lie in order without spans or
 * nesting, and fills missing positions with empty cells. Grid::apply() changes rows and widths
 * together, so each row keeps one cell per width. Grid::attributedString() then numbers the cells
 * afresh by their place in the lists. `range` still describes the text that was read after any
 * number of edits, so the result replaces exactly that stretch.
 */
#include "RichText/RichTextTableGrid.h"

#include "RichText/RichTextTable.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace varnik::RichTextTable {

namespace {

// The line feed is the paragraph end that carries the cell's block: without a character, an empty
// cell could not exist in the text.
AttributedString emptyCell(int row) {
    TextAttributes attributes;
    attributes.font = cellFont(row);
    return AttributedString(QStringLiteral("\n"), attributes);
}

// Every paragraph of a cell must sit in exactly one block, the cell's own.
bool holdsOnlyItsCell(const AttributedString& text, TextRange range) {
    for (const auto& run : text.ranges(AttributeKey::paragraphStyle, range)) {
        if (run.attributes.paragraphStyle && run.attributes.paragraphStyle->textBlocks.size() != 1)
            return false;
    }
    return true;
}

// `to` is the item's index after the move. Moving 0 to 2 in [a, b, c] first leaves [b, c], then
// inserts at 2 and gives [b, c, a].
template <class T> void moveItem(QList<T>& list, int from, int to) {
    T item = list.takeAt(from);
    list.insert(to, std::move(item));
}

} // namespace

std::optional<Grid> Grid::read(const AttributedString& text, const TextTable* table) {
    if (!table)
        return std::nullopt;
    return read(text, table, cells(text, table));
}

std::optional<Grid> Grid::read(const AttributedString& text, const TextTable* table,
                               const QList<Cell>& tableCells) {
    if (!table)
        return std::nullopt;
    const int columns = table->numberOfColumns;
    if (columns < 1 || columns > maximumColumns || tableCells.isEmpty())
        return std::nullopt;
    int greatestRow = -1;
    for (const auto& cell : tableCells)
        greatestRow = std::max(greatestRow, cell.block->startingRow);
    if (greatestRow < 0 || greatestRow > maximumRows - 1)
        return std::nullopt;
    // Counted from the greatest row index, not from the rows present, so a row missing in the
    // middle still gets its place.
    const int rowCount = greatestRow + 1;

    for (qsizetype index = 0; index < tableCells.size(); ++index) {
        const Cell& cell = tableCells[index];
        const TableCellBlock& block = *cell.block;
        if (block.rowSpan != 1 || block.columnSpan != 1 || block.startingRow < 0 ||
            block.startingColumn < 0 || block.startingColumn >= columns)
            return std::nullopt;
        if (index > 0) {
            const Cell& previous = tableCells[index - 1];
            // Reading-order position: in a table of 3 columns, row 1 and column 2 give 1 * 3 + 2 =
            // 5. It must grow from cell to cell, which refuses duplicates and disorder but lets
            // positions be absent. The ranges, however, must touch: other text between two cells
            // refuses the table.
            const qint64 position = qint64(block.startingRow) * columns + block.startingColumn;
            const qint64 previousPosition =
                qint64(previous.block->startingRow) * columns + previous.block->startingColumn;
            if (cell.range.location != rangeEnd(previous.range) || position <= previousPosition)
                return std::nullopt;
        }
        if (!holdsOnlyItsCell(text, cell.range))
            return std::nullopt;
    }

    Grid grid;
    grid.range = TextRange{tableCells.front().range.location,
                           rangeEnd(tableCells.back().range) - tableCells.front().range.location};
    // Every position starts as an empty cell, so those the text lacks are already filled when the
    // real cells are put in below.
    for (int r = 0; r < rowCount; ++r)
        grid.rows.append(QList<AttributedString>(columns, emptyCell(r)));
    grid.columnWidths = QList<double>(columns, defaultColumnWidth);

    bool appendedLineFeed = false;
    for (const auto& cell : tableCells) {
        AttributedString cellText = text.substring(cell.range);
        // The added line feed takes the attributes of the cell's last character, so it does not
        // start a differently formatted run.
        if (!cellText.string().endsWith(u'\n')) {
            cellText.append(QStringLiteral("\n"), cellText.attributesAt(cellText.length() - 1));
            appendedLineFeed = true;
        }
        grid.rows[cell.block->startingRow][cell.block->startingColumn] = std::move(cellText);
        const BlockValue& content = cell.block->contentWidth();
        // Only the first row decides the widths. A stored content width of 103 becomes 103 + 17 =
        // 120 outside; 40 becomes 57 and is raised to 80. A percentage or a missing width leaves
        // the default 120.
        if (cell.block->startingRow == 0 && content.type == BlockValueType::absolute && content.value > 0)
            grid.columnWidths[cell.block->startingColumn] = clampedColumnWidth(content.value + cellChrome);
    }
    // The grid differs from the text it came from when a line feed or a cell was added. A table
    // that ends the text also needs repair, because no paragraph follows it to type in.
    grid.needsRepair = appendedLineFeed || tableCells.size() != qsizetype(rowCount) * columns ||
                       rangeEnd(grid.range) == text.length();
    return grid;
}

// Each case tests its bounds before it touches the lists, which is what leaves the grid unchanged
// on false.
bool Grid::apply(const Edit& edit) {
    const int rowTotal = rowCount();
    const int columnTotal = columnCount();
    const int index = edit.index;
    const auto inRows = [&](int i) { return i >= 0 && i < rowTotal; };
    const auto inColumns = [&](int i) { return i >= 0 && i < columnTotal; };

    switch (edit.kind) {
    case Edit::Kind::insertRow: {
        // An index equal to the row count is valid here and appends; the other row edits need an
        // existing row.
        if (rowTotal >= maximumRows || index < 0 || index > rowTotal)
            return false;
        rows.insert(index, QList<AttributedString>(columnTotal, emptyCell(index)));
        return true;
    }
    case Edit::Kind::duplicateRow:
        if (rowTotal >= maximumRows || !inRows(index))
            return false;
        rows.insert(index + 1, rows[index]);
        return true;
    case Edit::Kind::deleteRow:
        // The last row cannot be deleted, as a grid without rows would give no text at all.
        if (rowTotal < 2 || !inRows(index))
            return false;
        rows.removeAt(index);
        return true;
    case Edit::Kind::moveRow:
        if (!inRows(index) || !inRows(edit.to))
            return false;
        moveItem(rows, index, edit.to);
        return true;
    case Edit::Kind::insertColumn:
        if (columnTotal >= maximumColumns || index < 0 || index > columnTotal)
            return false;
        for (int r = 0; r < rowTotal; ++r)
            rows[r].insert(index, emptyCell(r));
        columnWidths.insert(index, defaultColumnWidth);
        return true;
    case Edit::Kind::duplicateColumn:
        if (columnTotal >= maximumColumns || !inColumns(index))
            return false;
        for (auto& cells : rows)
            cells.insert(index + 1, cells[index]);
        columnWidths.insert(index + 1, columnWidths[index]);
        return true;
    case Edit::Kind::deleteColumn:
        if (columnTotal < 2 || !inColumns(index))
            return false;
        for (auto& cells : rows)
            cells.removeAt(index);
        columnWidths.removeAt(index);
        return true;
    case Edit::Kind::moveColumn:
        if (!inColumns(index) || !inColumns(edit.to))
            return false;
        for (auto& cells : rows)
            moveItem(cells, index, edit.to);
        moveItem(columnWidths, index, edit.to);
        return true;
    case Edit::Kind::resizeColumn:
        // NaN and infinity are refused, while a finite width out of bounds is accepted and
        // clamped: 700 becomes 600.
        if (!inColumns(index) || !std::isfinite(edit.width))
            return false;
        columnWidths[index] = clampedColumnWidth(edit.width);
        return true;
    }
    return false;
}

AttributedString Grid::attributedString() const {
    auto table = newTable(columnCount());
    table->numberOfColumns = columnCount();
    // The table's width is the sum of the outer widths, so columns of 120, 120 and 200 give 440
    // points in place of the 100 percent set by newTable().
    table->setContentWidth(std::accumulate(columnWidths.cbegin(), columnWidths.cend(), 0.0),
                           BlockValueType::absolute);
    const std::shared_ptr<const TextTable> shared = table;

    AttributedString result;
    for (int r = 0; r < rowCount(); ++r) {
        const int cellsInRow = std::min<int>(int(rows[r].size()), columnCount());
        for (int c = 0; c < cellsInRow; ++c) {
            auto block = newCellBlock(shared, r, c);
            // Takes off the 17 points that read() adds, so a width of 120 is stored as 103 and
            // comes back as 120.
            block->setContentWidth(columnWidths[c] - cellChrome, BlockValueType::absolute);
            const TextBlockRef cellBlock = block;
            AttributedString cellText = rows[r][c];
            // Walks the runs of the stored cell while changing the copy, so the changes cannot
            // disturb the walk. Only the block list of each style is replaced; spacing and the
            // rest of the paragraph style stay.
            for (const auto& run : rows[r][c].ranges(AttributeKey::paragraphStyle)) {
                ParagraphStyle style = run.attributes.paragraphStyleOrDefault();
                style.textBlocks = {cellBlock};
                cellText.modify(run.range,
                                [&](TextAttributes& attributes) { attributes.paragraphStyle = style; });
            }
            result.append(cellText);
        }
    }
    return result;
}

} // namespace varnik::RichTextTable
