/*
 * Builds, measures, copies and repairs tables inside attributed text. A table is no container
 * here: it is a series of paragraphs whose styles hold cell blocks, and cells belong together when
 * their blocks point to the same TextTable object. Reading therefore means walking the runs and
 * grouping them by that pointer, which cellsByTable() does for the repair. The repair hands each
 * group to Grid, splices the rebuilt tables into the text and moves the selection along. Code that
 * makes new blocks must create one new table for each old one, or a table would fall apart.
 */
#include "RichText/RichTextTable.h"

#include "RichText/RichTextTableGrid.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace varnik::RichTextTable {

double clampedColumnWidth(double width) {
    return std::clamp(width, minimumColumnWidth, maximumColumnWidth);
}

// Zero or a negative count still gives one column, so a new table's rows are never empty.
int boundedColumnCount(int columns) {
    return std::clamp(columns, 1, maximumColumns);
}

// Limits a span to what is left of the grid from the cell's start. A cell at column maximumColumns
// - 2 with a columnSpan of 5 is cut to 2. The inner max keeps the upper bound at 1 or more even
// for a start beyond the grid, as std::clamp needs bounds in order.
void keepSpansWithinBounds(TableCellBlock& cell) {
    cell.rowSpan = std::clamp(cell.rowSpan, 1, std::max(1, maximumRows - std::max(cell.startingRow, 0)));
    cell.columnSpan =
        std::clamp(cell.columnSpan, 1, std::max(1, maximumColumns - std::max(cell.startingColumn, 0)));
}

std::shared_ptr<TextTable> newTable(int columns) {
    auto table = std::make_shared<TextTable>();
    table->numberOfColumns = boundedColumnCount(columns);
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
    // Row 0 is the header: it is shaded here and made bold by cellFont().
    if (row == 0)
        cell->geometry.backgroundColor = TextColor::semantic(SemanticColor::quaternaryLabel);
    return cell;
}

TextFont cellFont(int row) {
    return TextFont::system(systemFontSize, row == 0);
}

// Each cell is one paragraph holding just its newline, with a block of its own, so a row of three
// columns is three characters. The blocks share the given table, which is what makes them one
// table.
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

// Within the limits, 2 rows by 3 columns give 6 cell newlines and one closing newline, 7
// characters. The closing paragraph has no blocks, so there is a place for text after the table.
AttributedString make(int rows, int columns) {
    const std::shared_ptr<const TextTable> table = newTable(columns);
    AttributedString result;
    const int rowCount = std::clamp(rows, 1, maximumRows);
    for (int index = 0; index < rowCount; ++index)
        result.append(row(table, index));
    result.append(normalParagraph());
    return result;
}

// Groups the whole text for one table, and gives an empty list for a table not in it. A caller
// with several tables should call cellsByTable() once instead.
QList<Cell> cells(const AttributedString& text, const TextTable* table) {
    return cellsByTable(text).value(table);
}

bool containsTable(const AttributedString& text) {
    for (const auto& run : text.ranges(AttributeKey::paragraphStyle)) {
        if (run.attributes.paragraphStyle && run.attributes.paragraphStyle->hasTableCell())
            return true;
    }
    return false;
}

// Gives the width of the widest table, not the sum over tables. Column widths start at the default
// and are replaced by what the first row states. Nested tables are measured too, since each block
// of a paragraph is looked at and not only the innermost.
double minimumWidth(const AttributedString& text) {
    QHash<const TextTable*, QList<double>> widths;
    QList<const TextTable*> order;
    // The runs are read in place: the editor asks on every change, and a copy of each would cost more.
    TextRange run{0, 0};
    // attributesAt() fills `run` with the range around `at`, and the loop then jumps to that
    // range's end.
    for (qsizetype at = 0; at < text.length(); at = rangeEnd(run)) {
        const TextAttributes& attributes = text.attributesAt(at, &run);
        if (!attributes.paragraphStyle)
            continue;
        for (const auto& block : attributes.paragraphStyle->textBlocks) {
            const auto cell = asTableCell(block);
            if (!cell || !cell->table)
                continue;
            auto found = widths.find(cell->table.get());
            if (found == widths.end()) {
                // Bounding the count keeps a damaged table from asking for a huge or negative
                // list.
                const int columns = std::clamp(cell->table->numberOfColumns, 0, maximumColumns);
                found = widths.insert(cell->table.get(), QList<double>(columns, defaultColumnWidth));
                order.append(cell->table.get());
            }
            const BlockValue& content = cell->contentWidth();
            // A header cell that spans two columns does not say how its width divides, so both
            // keep the default. Percentages, zero and non-finite values are passed over as well.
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

// Gives the text its own table and cell objects, so that changing them leaves the blocks of the
// source text alone. The characters and the other attributes stay as they are.
AttributedString copyForLayout(const AttributedString& text) {
    AttributedString result = text;
    // Keyed by the old object, so the runs of one cell get the same new cell, and cells of one
    // table the same new table. Blocks compare by identity, and a fresh object for each run would
    // split the cell.
    QHash<const TextBlock*, std::shared_ptr<const TableCellBlock>> newCells;
    QHash<const TextTable*, std::shared_ptr<const TextTable>> newTables;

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
        // Only a positive absolute width escapes the override: 50 percent becomes 100 percent,
        // while an absolute 400 is not touched.
        if (!(width.type == BlockValueType::absolute && width.value > 0))
            table->setContentWidth(100, BlockValueType::percentage);
        newTables.insert(old.get(), table);
        return std::shared_ptr<const TextTable>(table);
    };

    result.transformRuns([&](TextAttributes& attributes, TextRange) {
        if (!attributes.paragraphStyle || !attributes.paragraphStyle->hasTableCell())
            return;
        for (auto& block : attributes.paragraphStyle->textBlocks) {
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
                // A width of 0 stands for no stated width: minimumWidth() skips it and uses the
                // default for that column.
                if (old->contentWidth().type != BlockValueType::absolute)
                    cell->setContentWidth(0, BlockValueType::absolute);
                found = newCells.insert(old.get(), cell);
            }
            // Replaced in place, so the nesting order of the blocks is kept.
            block = *found;
        }
    });
    return result;
}

namespace {

// A table to be replaced. The pointer is the old table's key in the map of cells and does not own
// it; the source text keeps the table alive.
struct PendingRepair {
    Grid grid;
    const TextTable* table;
};

// Moves one end of the selection across the rebuilt table: inside the table to the same offset of the cell
// with the same row and column, after it by the change in length.
qint64 mapPosition(qint64 position, TextRange tableRange, const QList<Cell>& oldCells,
                   const QList<Cell>& newCells, qint64 newLength) {
    if (position == TextRange::notFound || position <= tableRange.location)
        return position;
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
    // Old cell ranges count from the start of the text, new ones from the start of the rebuilt
    // table. With the table at 10, position 13 in an old cell at 12 has offset 1; if the new cell
    // starts at 3, the result is 10 + 3 + 1 = 14. The min stops at the end of a new cell that is
    // shorter.
    return tableRange.location + newCell->range.location +
           std::min(position - oldCell->range.location, newCell->range.length);
}

} // namespace

QHash<const TextTable*, QList<Cell>> cellsByTable(const AttributedString& text) {
    // cells() for every table at once, in one walk over the text.
    QHash<const TextTable*, QList<Cell>> result;
    // The runs are read in place; the pieces of one cell join below.
    TextRange run{0, 0};
    for (qsizetype at = 0; at < text.length(); at = rangeEnd(run)) {
        const TextAttributes& attributes = text.attributesAt(at, &run);
        if (!attributes.paragraphStyle)
            continue;
        auto block = attributes.paragraphStyle->lastTableCell();
        if (!block || !block->table)
            continue;
        QList<Cell>& list = result[block->table.get()];
        if (!list.isEmpty()) {
            Cell& last = list.back();
            // Compares grid place and spans, not block identity, so neighbouring runs with
            // separate block objects for one cell still join. Runs of 4 and 3 characters, split by
            // a change to bold, become one cell of 7. A gap between them starts a second entry, so
            // one place can occur twice in the list.
            if (last.block->startingRow == block->startingRow &&
                last.block->startingColumn == block->startingColumn &&
                last.block->rowSpan == block->rowSpan && last.block->columnSpan == block->columnSpan &&
                rangeEnd(last.range) == run.location) {
                last.range.length += run.length;
                continue;
            }
        }
        list.append(Cell{std::move(block), run});
    }
    return result;
}

// Rebuilds the tables whose Grid reports needsRepair, and returns the input and selection as they
// are when there are none.
Repair repairingIncompleteTables(const AttributedString& text, TextRange selection) {
    const QHash<const TextTable*, QList<Cell>> allCells = cellsByTable(text);
    QList<PendingRepair> pending;
    QSet<const TextTable*> seen;
    for (const auto& run : text.ranges(AttributeKey::paragraphStyle)) {
        if (!run.attributes.paragraphStyle || run.attributes.paragraphStyle->textBlocks.isEmpty())
            continue;
        const auto cell = asTableCell(run.attributes.paragraphStyle->textBlocks.back());
        // A table spans many runs but is read only once, at the first run that shows it.
        if (!cell || !cell->table || seen.contains(cell->table.get()))
            continue;
        seen.insert(cell->table.get());
        const TextTable* table = cell->table.get();
        if (auto grid = Grid::read(text, table, allCells.value(table)); grid && grid->needsRepair)
            pending.append(PendingRepair{std::move(*grid), table});
    }
    if (pending.isEmpty())
        return Repair{text, selection};

    qint64 start = selection.location;
    qint64 end = start == TextRange::notFound ? TextRange::notFound : selection.location + selection.length;
    // The table ranges refer to the text before the repair, so positions are compared in their
    // original form while `start` and `end` gather the changes.
    const qint64 originalStart = start;
    const qint64 originalEnd = end;

    // Tables are replaced as if from the last to the first: a place inside a table moves to the same place of
    // the rebuilt table, a place after it by the change of its length. Building the result front to back in
    // one pass gives the same text in linear time.
    std::stable_sort(pending.begin(), pending.end(), [](const PendingRepair& a, const PendingRepair& b) {
        return a.grid.range.location < b.grid.range.location;
    });
    AttributedString result;
    qint64 copied = 0;
    qint64 shift = 0;
    for (const auto& repair : pending) {
        const TextRange tableRange = repair.grid.range;
        if (tableRange.location < copied)
            continue; // overlapping ranges cannot come from well-formed cells; leave the later one alone
        AttributedString rebuilt = repair.grid.attributedString();
        // A table at the very end of the text gets a plain paragraph after it. It is added before
        // the length is used, so the shift counts it.
        if (rangeEnd(tableRange) == text.length())
            rebuilt.append(normalParagraph());
        // The rebuilt table is found through the outermost block of its first character, as its
        // cells can be listed only by that pointer.
        const auto newTable =
            asTableCell(rebuilt.attributesAt(0).paragraphStyleOrDefault().textBlocks.value(0));
        const QList<Cell> newCells = newTable ? cells(rebuilt, newTable->table.get()) : QList<Cell>();
        const QList<Cell> oldCells = allCells.value(repair.table);
        // A position after a table adds that table's growth, once for each one passed. One inside
        // is set afresh, and the tables that follow leave it alone because they start beyond it.
        const auto place = [&](qint64 original, qint64& mapped) {
            if (original == TextRange::notFound || original <= tableRange.location)
                return;
            if (original >= rangeEnd(tableRange)) {
                mapped += rebuilt.length() - tableRange.length;
                return;
            }
            // mapPosition() knows only this table, so the growth of those before it is added: if
            // an earlier table grew from 10 to 14 characters, `shift` is 4.
            mapped = shift + mapPosition(original, tableRange, oldCells, newCells, rebuilt.length());
        };
        place(originalStart, start);
        place(originalEnd, end);
        result.append(text.substring(TextRange{copied, tableRange.location - copied}));
        result.append(rebuilt);
        copied = rangeEnd(tableRange);
        shift += rebuilt.length() - tableRange.length;
    }
    // The text after the last replaced table is copied unchanged.
    result.append(text.substring(TextRange{copied, text.length() - copied}));
    if (start == TextRange::notFound)
        return Repair{std::move(result), TextRange{TextRange::notFound, 0}};
    // The two ends are mapped separately, so the length is held at 0 should they come out in
    // reverse order.
    return Repair{std::move(result), TextRange{start, std::max<qint64>(0, end - start)}};
}

} // namespace varnik::RichTextTable
