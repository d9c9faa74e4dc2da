/*
 * Builds tables as attributed text, finds their cells again, measures and copies them for layout,
 * and rebuilds those that need repair. A cell is one or more paragraphs whose style carries a
 * TableCellBlock, and cells belong together because their blocks point to the same TextTable
 * object. Pointer identity is therefore the key in cells(), minimumWidth() and copyForLayout(),
 * and code that makes or copies cells must share one table among them. repairingIncompleteTables()
 * takes replacement text from Grid and compares cells() of the old and new text to carry the
 * selection over.
 */
#include "Services/RichText/RichTextTable.h"

#include "Services/RichText/RichTextTableGrid.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace varnik::RichTextTable {

// NaN compares false with both limits and would come back unchanged, so callers test for a finite
// width first, as minimumWidth() does.
double clampedColumnWidth(double width) { return std::clamp(width, minimumColumnWidth, maximumColumnWidth); }

std::shared_ptr<TextTable> newTable(int columns) {
    auto table = std::make_shared<TextTable>();
    table->numberOfColumns = std::clamp(columns, 1, maximumColumns);
    table->layout = TableLayout::fixed;
    table->collapsesBorders = true;
    table->hidesEmptyCells = false;
    table->setContentWidth(100, BlockValueType::percentage);
    return table;
}

std::shared_ptr<TableCellBlock> newCellBlock(std::shared_ptr<const TextTable> table, int row, int column) {
    auto cell = std::make_shared<TableCellBlock>(std::move(table));
    cell->startingRow = row;
    cell->rowSpan = 1;
    cell->startingColumn = column;
    cell->columnSpan = 1;
    cell->geometry.setWidthOnAllEdges(BlockLayer::padding, cellPadding);
    cell->geometry.setWidthOnAllEdges(BlockLayer::border, cellBorder);
    cell->geometry.setBorderColorOnAllEdges(TextColor::semantic(SemanticColor::separator));
    cell->geometry.verticalAlignment = BlockVerticalAlignment::top;
    // Row 0 is the header: it alone is shaded here, and cellFont() sets its font flag for the same
    // row.
    if (row == 0)
        cell->geometry.backgroundColor = TextColor::semantic(SemanticColor::quaternaryLabel);
    return cell;
}

TextFont cellFont(int row) { return TextFont::system(systemFontSize, row == 0); }

// Each cell starts as a single newline with a block of its own, so a row of three columns is three
// characters long.
AttributedString row(const std::shared_ptr<const TextTable>& table, int index) {
    AttributedString result;
    for (int column = 0; column < table->numberOfColumns; ++column) {
        TextAttributes attributes;
        attributes.font = cellFont(index);
        attributes.paragraphStyle = ParagraphStyle{.textBlocks = {newCellBlock(table, index, column)}};
        result.append(QStringLiteral("\n"), attributes);
    }
    return result;
}

AttributedString normalParagraph() {
    TextAttributes attributes;
    attributes.font = TextFont::system();
    attributes.paragraphStyle = ParagraphStyle{};
    return AttributedString(QStringLiteral("\n"), attributes);
}

AttributedString make(int rows, int columns) {
    // One table object serves all rows; a table per row would make cells() see unrelated tables.
    // With both counts within the limits, make(2, 3) gives six cell newlines and one normal
    // paragraph, seven characters in all.
    const std::shared_ptr<const TextTable> table = newTable(columns);
    AttributedString result;
    const int rowCount = std::clamp(rows, 1, maximumRows);
    for (int index = 0; index < rowCount; ++index)
        result.append(row(table, index));
    result.append(normalParagraph());
    return result;
}

// Lists the table's cells in text order. A cell whose text spans several style runs is joined into
// one entry: runs 0 to 5 and 5 to 8, both at row 1, column 0 with equal spans, give one range of
// length 8. Position and spans are compared rather than block pointers, and a gap between runs
// starts a new entry.
QList<Cell> cells(const AttributedString& text, const TextTable* table) {
    QList<Cell> result;
    for (const auto& run : text.ranges(AttributeKey::paragraphStyle)) {
        if (!run.attributes.paragraphStyle)
            continue;
        auto block = run.attributes.paragraphStyle->lastTableCell();
        if (!block || block->table.get() != table)
            continue;
        if (!result.isEmpty()) {
            Cell& last = result.back();
            if (last.block->startingRow == block->startingRow &&
                last.block->startingColumn == block->startingColumn && last.block->rowSpan == block->rowSpan &&
                last.block->columnSpan == block->columnSpan && rangeEnd(last.range) == run.range.location) {
                last.range.length += run.range.length;
                continue;
            }
        }
        result.append(Cell{std::move(block), run.range});
    }
    return result;
}

bool containsTable(const AttributedString& text) {
    for (const auto& run : text.ranges(AttributeKey::paragraphStyle)) {
        if (run.attributes.paragraphStyle && run.attributes.paragraphStyle->hasTableCell())
            return true;
    }
    return false;
}

// Sums the column widths of each table and returns the largest sum, or 0 without tables. Columns
// start at the default and only row 0 can change them: with three columns and a content width of
// 200 given for the first alone, the sum is clampedColumnWidth(200 + cellChrome) plus twice
// defaultColumnWidth.
double minimumWidth(const AttributedString& text) {
    QHash<const TextTable*, QList<double>> widths;
    QList<const TextTable*> order;
    for (const auto& run : text.ranges(AttributeKey::paragraphStyle)) {
        if (!run.attributes.paragraphStyle)
            continue;
        for (const auto& block : run.attributes.paragraphStyle->textBlocks) {
            const auto cell = asTableCell(block);
            if (!cell || !cell->table)
                continue;
            auto found = widths.find(cell->table.get());
            if (found == widths.end()) {
                const int columns = std::clamp(cell->table->numberOfColumns, 0, maximumColumns);
                found = widths.insert(cell->table.get(), QList<double>(columns, defaultColumnWidth));
                order.append(cell->table.get());
            }
            const BlockValue& content = cell->contentWidth();
            // The list is capped at maximumColumns, so the column is checked against its size
            // before it is used as an index. Cells spanning several columns are passed over, as
            // their width belongs to no single column.
            if (cell->startingRow == 0 && cell->columnSpan == 1 && cell->startingColumn >= 0 &&
                cell->startingColumn < found->size() && content.type == BlockValueType::absolute &&
                std::isfinite(content.value) && content.value > 0)
                (*found)[cell->startingColumn] = clampedColumnWidth(content.value + cellChrome);
        }
    }
    double widest = 0;
    for (const auto* table : order) {
        const auto& list = widths[table];
        widest = std::max(widest, std::accumulate(list.cbegin(), list.cend(), 0.0));
    }
    return widest;
}

// Gives the copy new table and cell objects, so width changes made here do not reach the blocks
// that the source text still uses.
AttributedString copyForLayout(const AttributedString& text) {
    AttributedString result = text;
    QHash<const TextBlock*, std::shared_ptr<const TableCellBlock>> newCells;
    QHash<const TextTable*, std::shared_ptr<const TextTable>> newTables;

    // Returns the same new table for every cell of an old one, which keeps the copied cells
    // together as one table.
    const auto tableFor = [&](const std::shared_ptr<const TextTable>& old) {
        const auto found = newTables.constFind(old.get());
        if (found != newTables.cend())
            return *found;
        auto table = std::make_shared<TextTable>();
        table->geometry = old->geometry;
        table->numberOfColumns = old->numberOfColumns;
        table->layout = TableLayout::fixed;
        table->collapsesBorders = old->collapsesBorders;
        table->hidesEmptyCells = old->hidesEmptyCells;
        const BlockValue& width = old->contentWidth();
        if (!(width.type == BlockValueType::absolute && width.value > 0))
            table->setContentWidth(100, BlockValueType::percentage);
        newTables.insert(old.get(), table);
        // Both returns must have the same type for the lambda's return type to be deduced, hence
        // the conversion to a const pointer.
        return std::shared_ptr<const TextTable>(table);
    };

    // Walks the source while changing the copy; only attributes change, so the source's ranges
    // stay valid for both.
    for (const auto& run : text.ranges(AttributeKey::paragraphStyle)) {
        if (!run.attributes.paragraphStyle || !run.attributes.paragraphStyle->hasTableCell())
            continue;
        ParagraphStyle style = *run.attributes.paragraphStyle;
        for (auto& block : style.textBlocks) {
            const auto old = asTableCell(block);
            if (!old || !old->table)
                continue;
            auto found = newCells.constFind(old.get());
            if (found == newCells.cend()) {
                auto cell = std::make_shared<TableCellBlock>(tableFor(old->table));
                cell->geometry = old->geometry;
                cell->startingRow = old->startingRow;
                cell->rowSpan = old->rowSpan;
                cell->startingColumn = old->startingColumn;
                cell->columnSpan = old->columnSpan;
                // minimumWidth() accepts only absolute widths above 0, so a cell given 0 here
                // still counts with the default column width.
                if (old->contentWidth().type != BlockValueType::absolute)
                    cell->setContentWidth(0, BlockValueType::absolute);
                found = newCells.insert(old.get(), cell);
            }
            block = *found;
        }
        result.modify(run.range, [&](TextAttributes& attributes) { attributes.paragraphStyle = style; });
    }
    return result;
}

namespace {

// The table pointer does not own its target; the source text keeps the table alive throughout the
// repair, even after the result has dropped it.
struct PendingRepair {
    Grid grid;
    const TextTable* table;
};

// Moves one end of the selection across the rebuilt table: inside the table to the same offset of the cell
// with the same row and column, after it by the change in length.
qint64 mapPosition(qint64 position, TextRange tableRange, const QList<Cell>& oldCells, const QList<Cell>& newCells,
                   qint64 newLength) {
    if (position == TextRange::notFound || position <= tableRange.location)
        return position;
    // With a table at 10 to 20 rebuilt to a length of 14, position 25 becomes 29.
    if (position >= rangeEnd(tableRange))
        return position + newLength - tableRange.length;
    const auto oldCell = std::find_if(oldCells.cbegin(), oldCells.cend(), [&](const Cell& cell) {
        return cell.range.location <= position && position < rangeEnd(cell.range);
    });
    if (oldCell == oldCells.cend())
        return position;
    const auto newCell = std::find_if(newCells.cbegin(), newCells.cend(), [&](const Cell& cell) {
        return cell.block->startingRow == oldCell->block->startingRow &&
               cell.block->startingColumn == oldCell->block->startingColumn;
    });
    if (newCell == newCells.cend())
        return position;
    // New cell ranges count from the start of the rebuilt table, old ones from the start of the
    // text. For a table at 10, position 16 in an old cell at 14 has offset 2; if the new cell
    // starts at 6 and is 3 long, the result is 10 + 6 + 2 = 18. A larger offset stops at the
    // cell's end.
    return tableRange.location + newCell->range.location +
           std::min(position - oldCell->range.location, newCell->range.length);
}

} // namespace

Repair repairingIncompleteTables(const AttributedString& text, TextRange selection) {
    QList<PendingRepair> pending;
    QSet<const TextTable*> seen;
    for (const auto& run : text.ranges(AttributeKey::paragraphStyle)) {
        if (!run.attributes.paragraphStyle || run.attributes.paragraphStyle->textBlocks.isEmpty())
            continue;
        const auto cell = asTableCell(run.attributes.paragraphStyle->textBlocks.back());
        // A table appears in many runs, but its grid is read just once, at the first.
        if (!cell || !cell->table || seen.contains(cell->table.get()))
            continue;
        seen.insert(cell->table.get());
        if (auto grid = Grid::read(text, cell->table.get()); grid && grid->needsRepair)
            pending.append(PendingRepair{std::move(*grid), cell->table.get()});
    }
    if (pending.isEmpty())
        return Repair{text, selection};

    AttributedString result = text;
    qint64 start = selection.location;
    // notFound is a marker, not a position, so no length is added to it and both ends carry it
    // through the mapping.
    qint64 end = start == TextRange::notFound ? TextRange::notFound : selection.location + selection.length;

    // Ranges were read from the unchanged text, so the last table is replaced first: with tables
    // at 10 and 50, rebuilding the one at 50 leaves the range of the other valid.
    std::stable_sort(pending.begin(), pending.end(), [](const PendingRepair& a, const PendingRepair& b) {
        return a.grid.range.location > b.grid.range.location;
    });
    for (const auto& repair : pending) {
        const TextRange tableRange = repair.grid.range;
        AttributedString rebuilt = repair.grid.attributedString();
        // A table that ends the text gets a normal paragraph after it, as make() provides for new
        // tables.
        if (rangeEnd(tableRange) == result.length())
            rebuilt.append(normalParagraph());
        // The old cells must be read, and both ends mapped, before replace() removes them from the
        // result.
        const QList<Cell> oldCells = cells(result, repair.table);
        // If the rebuilt text does not begin with a table cell, the new list stays empty and an
        // end inside the table keeps its position.
        const auto newTable = asTableCell(rebuilt.attributesAt(0).paragraphStyleOrDefault().textBlocks.value(0));
        const QList<Cell> newCells = newTable ? cells(rebuilt, newTable->table.get()) : QList<Cell>();
        start = mapPosition(start, tableRange, oldCells, newCells, rebuilt.length());
        end = mapPosition(end, tableRange, oldCells, newCells, rebuilt.length());
        result.replace(tableRange, rebuilt);
    }
    if (start == TextRange::notFound)
        return Repair{std::move(result), TextRange{TextRange::notFound, 0}};
    // The ends are mapped separately and could change order, so the length is held at 0 or more.
    return Repair{std::move(result), TextRange{start, std::max<qint64>(0, end - start)}};
}

} // namespace varnik::RichTextTable
