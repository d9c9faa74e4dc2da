/*
 * Checks how tables live in attributed text: a table is a run of paragraphs whose cell blocks
 * point to one shared TextTable, so the tests tell tables apart by pointer. Texts are built whole
 * with make, or with gaps through tableText, and then go through cell lookup, width measuring,
 * copying for layout and repair. The grid tests read such a text into rows and column widths,
 * apply edits and write the result back as text. In a complete table each cell ends with a line
 * feed and a normal paragraph follows the last one; repair restores both.
 */
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "RichText/RichTextTableGrid.h"
#include "Support/TestSupport.h"

using namespace varnik;
using RichTextTable::Grid;

namespace {

TextAttributes body() {
    TextAttributes attributes;
    attributes.font = TextFont::system();
    return attributes;
}

// Gives null where the paragraph at the index belongs to no table cell. The tests use that to
// prove that a normal paragraph follows a table.
std::shared_ptr<const TableCellBlock> cellAt(const AttributedString& text, qsizetype index) {
    return text.attributesAt(index).paragraphStyleOrDefault().lastTableCell();
}

// The raw pointer serves as the table's identity. The cell blocks in the text keep the table
// alive, so the pointer must not be used after that text has gone.
const TextTable* tableAt(const AttributedString& text, qsizetype index) {
    const auto cell = cellAt(text, index);
    return cell ? cell->table.get() : nullptr;
}

// Puts text at the start of a cell, with the cell's attributes.
void typeIntoCell(AttributedString& text, qsizetype cellStart, const QString& typed) {
    // A range of length 0 inserts without removing anything. Taking the attributes at cellStart
    // gives the typed text the same cell block, so it joins that cell instead of becoming a
    // paragraph outside the table.
    text.replace(TextRange{cellStart, 0}, AttributedString(typed, text.attributesAt(cellStart)));
}

// A text with a table whose cell paragraphs are given directly (row, column, text), followed by `after`.
AttributedString tableText(int columns, const QList<std::tuple<int, int, QString>>& cells,
                           const QString& after, int rowSpan = 1) {
    const std::shared_ptr<const TextTable> table = RichTextTable::newTable(columns);
    AttributedString text;
    for (const auto& [row, column, string] : cells) {
        // Each entry gets a block of its own, and all the blocks share one table. Neighbouring
        // cells therefore stay distinct even when no line feed separates their text.
        auto block = RichTextTable::newCellBlock(table, row, column);
        block->rowSpan = rowSpan;
        TextAttributes attributes = body();
        attributes.paragraphStyle = ParagraphStyle{};
        attributes.paragraphStyle->textBlocks = {block};
        text.append(string, attributes);
    }
    text.append(after, body());
    return text;
}

// Joins the cells of a row without a separator. The line feeds that end the cells show where one
// stops, so an empty row of three cells reads "\n\n\n".
QStringList rowTexts(const Grid& grid) {
    QStringList result;
    for (const auto& row : grid.rows) {
        QString line;
        for (const auto& cell : row)
            line += cell.string();
        result << line;
    }
    return result;
}

} // namespace

class RichTextTableTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void makeTable();
    void makeClampsCounts();
    void cellsMergeParagraphsAndSkipOtherTables();
    void containsTable();
    void minimumWidth();
    void copyForLayout();
    void repairRebuildsIncompleteTables();
    void repairMovesTheSelection();
    void repairOfTwoTables();
    void gridOfNewTable();
    void noGrid_data();
    void noGrid();
    void gridOfIncompleteTables();
    void gridRowEdits();
    void gridColumnEdits();
    void gridRebuildsWidths();
};

// Two rows of three cells give six line feeds, and a seventh character is the normal paragraph
// after the table. Cells lie in row order: index 4 is row 4 / 3 = 1, column 4 % 3 = 1. Bold text
// and a background colour belong to the first row alone.
void RichTextTableTests::makeTable() {
    const AttributedString text = RichTextTable::make(2, 3);
    QCOMPARE(text.string(), QStringLiteral("\n\n\n\n\n\n\n"));
    const TextTable* table = tableAt(text, 0);
    QVERIFY(table);
    QCOMPARE(table->numberOfColumns, 3);
    QCOMPARE(table->layout, TableLayout::fixed);
    QVERIFY(table->collapsesBorders);
    QVERIFY(!table->hidesEmptyCells);
    QCOMPARE(table->contentWidth(), (BlockValue{100, BlockValueType::percentage}));
    for (int i = 0; i < 6; ++i) {
        const auto cell = cellAt(text, i);
        QCOMPARE(cell->table.get(), table);
        QCOMPARE(cell->startingRow, i / 3);
        QCOMPARE(cell->startingColumn, i % 3);
        QCOMPARE(text.attributesAt(i).font->bold, i < 3);
        QCOMPARE(cell->geometry.backgroundColor.has_value(), i < 3);
        QCOMPARE(cell->geometry.width(BlockEdge::minX, BlockLayer::padding).value, 8.0);
        QCOMPARE(cell->geometry.width(BlockEdge::maxY, BlockLayer::border).value, 0.5);
        QCOMPARE(cell->geometry.borderColors[0],
                 std::optional(TextColor::semantic(SemanticColor::separator)));
    }
    QVERIFY(!cellAt(text, 6));
    QCOMPARE(text.attributesAt(6).font, std::optional(TextFont::system()));
}

// Counts are brought into range, not refused: 1000 by 50 becomes 100 rows of 20 columns, which is
// 2000 cells and the paragraph after them. Counts of 0 and -3 both become 1, which leaves one cell
// and that paragraph.
void RichTextTableTests::makeClampsCounts() {
    const AttributedString huge = RichTextTable::make(1000, 50);
    QCOMPARE(tableAt(huge, 0)->numberOfColumns, 20);
    QCOMPARE(huge.length(), 100 * 20 + 1);
    QCOMPARE(RichTextTable::make(0, -3).length(), 2);
}

void RichTextTableTests::cellsMergeParagraphsAndSkipOtherTables() {
    AttributedString text = RichTextTable::make(1, 2);
    // The first cell becomes "first\nsecond\n", 13 characters in two paragraphs with one block, so
    // it must be reported as one cell. The second cell moves to 13 and the closing paragraph to
    // 14.
    typeIntoCell(text, 0, QStringLiteral("first\nsecond"));
    const TextTable* table = tableAt(text, 0);
    const AttributedString other = RichTextTable::make(1, 2);
    // The other table's two cells go in right before the closing paragraph, so they touch the
    // first table's cells at 14. Only the table pointer tells the two tables apart there.
    text.replace(TextRange{text.length() - 1, 0}, other.substring(TextRange{0, 2}));
    const auto cells = RichTextTable::cells(text, table);
    QCOMPARE(cells.size(), 2);
    QCOMPARE(cells[0].range, (TextRange{0, 13}));
    QCOMPARE(cells[1].range, (TextRange{13, 1}));
    QCOMPARE(RichTextTable::cells(text, tableAt(text, 14)).size(), 2);
    // A table that does not occur in the text has no cells, so the result is an empty list.
    QVERIFY(RichTextTable::cells(AttributedString(QStringLiteral("x"), body()), table).isEmpty());
}

void RichTextTableTests::containsTable() {
    QVERIFY(!RichTextSerializer::containsTable(AttributedString()));
    AttributedString text(QStringLiteral("plain\n"), body());
    QVERIFY(!RichTextSerializer::containsTable(text));
    // A quote also has a text block in its paragraph style. Having blocks is therefore not enough
    // to count as a table; one of them must be a table cell.
    TextAttributes quoted = body();
    quoted.paragraphStyle = ParagraphStyle{};
    quoted.paragraphStyle->textBlocks = {std::make_shared<TextBlock>()};
    text.append(QStringLiteral("quote\n"), quoted);
    QVERIFY(!RichTextSerializer::containsTable(text));
    text.append(RichTextTable::make(1, 1));
    QVERIFY(RichTextSerializer::containsTable(text));
}

void RichTextTableTests::minimumWidth() {
    QCOMPARE(RichTextTable::minimumWidth(AttributedString(QStringLiteral("x"), body())), 0.0);
    // Columns without an absolute width count as 120 points, so three of them need 360.
    QCOMPARE(RichTextTable::minimumWidth(RichTextTable::make(2, 3)), 360.0);
    const auto withHeaderWidth = [](double content) {
        AttributedString text = RichTextTable::make(2, 3);
        // The cell's block is shared and const, so a changed copy replaces it. The copy still
        // points to the same table and so remains one of its cells.
        auto cell = std::make_shared<TableCellBlock>(*cellAt(text, 0));
        cell->setContentWidth(content, BlockValueType::absolute);
        text.modify(TextRange{0, 1}, [&](TextAttributes& a) { a.paragraphStyle->textBlocks = {cell}; });
        return text;
    };
    // A column is as wide as its content plus 17 points: 8 of padding and 0.5 of border on both
    // sides. A content width of 43 gives 60, which is raised to 80, so the sum is 80 + 120 + 120 =
    // 320. A content width of 700 gives 717, cut to 600, and 600 + 240 = 840.
    QCOMPARE(RichTextTable::minimumWidth(withHeaderWidth(43)), 320.0);
    QCOMPARE(RichTextTable::minimumWidth(withHeaderWidth(700)), 840.0);
    AttributedString two = RichTextTable::make(1, 2);
    two.append(RichTextTable::make(1, 4));
    // The widest table counts, not the sum: 4 * 120 = 480 against 2 * 120 = 240.
    QCOMPARE(RichTextTable::minimumWidth(two), 480.0);
}

void RichTextTableTests::copyForLayout() {
    AttributedString text = RichTextTable::make(1, 2);
    // The first table has its cells at 0 and 1 and its normal paragraph at 2, so the second
    // table's cells are at 3 and 4.
    text.append(RichTextTable::make(2, 1));
    TextAttributes quoted = body();
    const TextBlockRef quote = std::make_shared<TextBlock>();
    quoted.paragraphStyle = ParagraphStyle{};
    quoted.paragraphStyle->textBlocks = {quote};
    text.append(QStringLiteral("quote\n"), quoted);

    const AttributedString copy = RichTextTable::copyForLayout(text);
    QCOMPARE(copy.string(), text.string());
    // Cells that shared a table must share one in the copy too, and the two tables must not become
    // one. No table or cell block of the original may be reused, so that a change to the copy's
    // blocks leaves the original text alone.
    const TextTable* first = tableAt(copy, 0);
    const TextTable* second = tableAt(copy, 3);
    QVERIFY(first && second && first != second);
    QVERIFY(first != tableAt(text, 0));
    QVERIFY(second != tableAt(text, 3));
    QCOMPARE(tableAt(copy, 1), first);
    QCOMPARE(tableAt(copy, 4), second);
    QVERIFY(cellAt(copy, 0) != cellAt(text, 0));
    // The copied cell gets a content width of 0 points, while its table keeps its 100 percent.
    QCOMPARE(cellAt(copy, 0)->contentWidth(), (BlockValue{0, BlockValueType::absolute}));
    QCOMPARE(first->contentWidth(), (BlockValue{100, BlockValueType::percentage}));
    // Blocks that are not table cells stay shared: the quote is the same object in both texts.
    QCOMPARE(copy.attributesAt(copy.length() - 1).paragraphStyle->textBlocks.front(), quote);
    QCOMPARE(RichTextTable::cells(copy, first).size(), 2);
}

void RichTextTableTests::repairRebuildsIncompleteTables() {
    // Complete, with text after it: left alone.
    AttributedString complete = RichTextTable::make(2, 2);
    const auto unchanged = RichTextTable::repairingIncompleteTables(complete, TextRange{3, 1});
    QVERIFY(unchanged.text == complete);
    QCOMPARE(unchanged.selection, (TextRange{3, 1}));

    // The last cell lost its line feed.
    AttributedString text = RichTextTable::make(2, 2);
    typeIntoCell(text, 3, QStringLiteral("ab"));
    // Index 5 is the line feed that ends the last cell. Without it "ab" runs straight into the
    // normal paragraph, whose own line feed is what remains at the end.
    text.remove(TextRange{5, 1});
    QCOMPARE(text.string(), QStringLiteral("\n\n\nab\n"));
    // A selection at notFound means there is none, and it must come back as it was, not be moved
    // like an offset.
    const auto repaired = RichTextTable::repairingIncompleteTables(text, TextRange{TextRange::notFound, 0});
    QCOMPARE(repaired.text.string(), QStringLiteral("\n\n\nab\n\n"));
    QCOMPARE(repaired.selection, (TextRange{TextRange::notFound, 0}));
    const TextTable* rebuilt = tableAt(repaired.text, 0);
    const auto cells = RichTextTable::cells(repaired.text, rebuilt);
    QCOMPARE(cells.size(), 4);
    QCOMPARE(cells[3].range, (TextRange{3, 3}));
    QVERIFY(!cellAt(repaired.text, 6)); // the normal paragraph after the table

    // A table that ends the text gets a normal paragraph after it.
    AttributedString last = RichTextTable::make(1, 2);
    // Index 2 is the normal paragraph. The two cells are whole without it, yet the table now ends
    // the text, which repair also counts as incomplete.
    last.remove(TextRange{2, 1});
    const auto ended = RichTextTable::repairingIncompleteTables(last, TextRange{0, 0});
    QCOMPARE(ended.text.string(), QStringLiteral("\n\n\n"));
    QVERIFY(!cellAt(ended.text, 2));
    QCOMPARE(ended.text.attributesAt(2).font, std::optional(TextFont::system()));
}

// Repair adds line feeds, so a selection has to move with its content. Inside a table it keeps its
// offset within its cell; after a table it moves by the characters added before it.
void RichTextTableTests::repairMovesTheSelection() {
    // Cells (0,0) "\n", (0,1) "abcd\n", (1,0) missing, (1,1) "xy" (no line feed); then "tail".
    const AttributedString text =
        tableText(2, {{0, 0, "\n"}, {0, 1, "abcd\n"}, {1, 1, "xy"}}, QStringLiteral("tail"));
    const auto inside = RichTextTable::repairingIncompleteTables(text, TextRange{1 + 2, 0});
    // The rebuilt table: "\n" "abcd\n" "\n" "xy\n": the caret stays at offset 2 of cell (0,1).
    QCOMPARE(inside.text.string(), QStringLiteral("\nabcd\n\nxy\ntail"));
    QCOMPARE(inside.selection, (TextRange{3, 0}));

    const auto inLast = RichTextTable::repairingIncompleteTables(text, TextRange{6 + 1, 0});
    QCOMPARE(inLast.selection, (TextRange{8, 0})); // offset 1 of cell (1,1), which moved by one

    // The last two characters of "tail" go from 10 to 12: one line feed is added for the missing
    // cell and one to end "xy".
    const auto after = RichTextTable::repairingIncompleteTables(text, TextRange{text.length() - 2, 2});
    QCOMPARE(after.selection, (TextRange{inside.text.length() - 2, 2}));

    // Start and end are moved separately. The start stays at 0 and the end goes from 12 to 14, so
    // a selection of everything still covers everything.
    const auto spanning = RichTextTable::repairingIncompleteTables(text, TextRange{0, text.length()});
    QCOMPARE(spanning.selection, (TextRange{0, inside.text.length()}));
}

// Repairing the first table shifts the second, so offsets have to add up over both. One line feed
// is added after "a", one after "b" and one after "c", and the caret in "end" goes from 12 to 15.
void RichTextTableTests::repairOfTwoTables() {
    AttributedString text = tableText(1, {{0, 0, "a"}}, QStringLiteral("middle\n"));
    text.append(tableText(1, {{0, 0, "b"}, {1, 0, "c"}}, QStringLiteral("end")));
    const qint64 caret = text.length() - 1;
    const auto repaired = RichTextTable::repairingIncompleteTables(text, TextRange{caret, 0});
    QCOMPARE(repaired.text.string(), QStringLiteral("a\nmiddle\nb\nc\nend"));
    QCOMPARE(repaired.selection, (TextRange{caret + 3, 0}));
}

void RichTextTableTests::gridOfNewTable() {
    AttributedString text(QStringLiteral("x\n"), body());
    text.append(RichTextTable::make(2, 3));
    // The table starts behind "x\n", so its range begins at 2. It covers the six cells and leaves
    // out the normal paragraph after them.
    const auto grid = Grid::read(text, tableAt(text, 2));
    QVERIFY(grid);
    QCOMPARE(grid->range, (TextRange{2, 6}));
    QCOMPARE(rowTexts(*grid), (QStringList{"\n\n\n", "\n\n\n"}));
    QCOMPARE(grid->columnWidths, (QList<double>{120, 120, 120}));
    QVERIFY(!grid->needsRepair);

    AttributedString last = RichTextTable::make(2, 3);
    last.remove(TextRange{6, 1});
    // All six cells are there, but nothing follows the table, and that alone sets needsRepair. The
    // grid can still be read.
    QVERIFY(Grid::read(last, tableAt(last, 0))->needsRepair);
    QVERIFY(!Grid::read(text, nullptr));
}

// Each row breaks one condition of a grid: at most 20 columns, no spans, cells in ascending order,
// columns inside the table, and rows from 0 to 99. The position 10000 means row 100, column 0,
// which is one row too far.
void RichTextTableTests::noGrid_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rowSpan");
    QTest::addColumn<QList<int>>("positions"); // row * 100 + column of each cell, in text order
    QTest::newRow("21 columns") << 21 << 1 << QList<int>{0, 1};
    QTest::newRow("spanning cell") << 2 << 2 << QList<int>{0, 1};
    QTest::newRow("out of order") << 2 << 1 << QList<int>{1, 0};
    QTest::newRow("column outside the table") << 2 << 1 << QList<int>{0, 2};
    QTest::newRow("row 100") << 1 << 1 << QList<int>{0, 10000};
}

void RichTextTableTests::noGrid() {
    QFETCH(int, columns);
    QFETCH(int, rowSpan);
    QFETCH(QList<int>, positions);
    QList<std::tuple<int, int, QString>> cells;
    for (const int position : positions)
        cells.append({position / 100, position % 100, QStringLiteral("\n")});
    const AttributedString text = [&] {
        AttributedString built = tableText(columns, cells, QStringLiteral("after"), rowSpan);
        // newTable clamps; give the table the count under test.
        const_cast<TextTable*>(tableAt(built, 0))->numberOfColumns = columns;
        return built;
    }();
    QVERIFY(!Grid::read(text, tableAt(text, 0)));
}

void RichTextTableTests::gridOfIncompleteTables() {
    // Cells of one table separated by other text do not form a grid.
    AttributedString separated = tableText(2, {{0, 0, "a\n"}, {0, 1, "b\n"}}, QString());
    // Offset 2 lies between "a\n" and "b\n", so the normal paragraph splits the table into two
    // stretches.
    separated.replace(TextRange{2, 0}, AttributedString(QStringLiteral("gap\n"), body()));
    QVERIFY(!Grid::read(separated, tableAt(separated, 0)));

    // A nested block inside a cell.
    AttributedString nested = RichTextTable::make(1, 2);
    // The swap puts the plain block ahead of the cell's block. The cell is then no longer the
    // paragraph's sole block, so the text can't be taken for a simple grid.
    nested.modify(TextRange{0, 1}, [](TextAttributes& a) {
        a.paragraphStyle->textBlocks.append(std::make_shared<TextBlock>());
        std::swap(a.paragraphStyle->textBlocks[0], a.paragraphStyle->textBlocks[1]);
    });
    QVERIFY(!Grid::read(nested, tableAt(nested, 0)));

    // The cell at row 1, column 2 is absent. Reading still succeeds: an empty cell fills the gap
    // and needsRepair records it. The filler is not bold because it is outside the header row.
    const AttributedString missing =
        tableText(3, {{0, 0, "a\n"}, {0, 1, "b\n"}, {0, 2, "c\n"}, {1, 0, "d\n"}, {1, 1, "e\n"}},
                  QStringLiteral("after"));
    const auto grid = Grid::read(missing, tableAt(missing, 0));
    QVERIFY(grid);
    QVERIFY(grid->needsRepair);
    QCOMPARE(rowTexts(*grid), (QStringList{"a\nb\nc\n", "d\ne\n\n"}));
    QVERIFY(!grid->rows[1][2].attributesAt(0).font->bold);
    QVERIFY(grid->rows[0][0].attributesAt(0).font->bold == false); // the cell's own text kept its font
}

// An edit that can't be made returns false. Row 0 is the header by position: a row inserted there
// gets bold text, while the row it pushes down keeps its own fonts.
void RichTextTableTests::gridRowEdits() {
    const AttributedString text =
        tableText(1, {{0, 0, "A\n"}, {1, 0, "B\n"}, {2, 0, "C\n"}}, QStringLiteral("after"));
    Grid grid = *Grid::read(text, tableAt(text, 0));
    // The second number is the row's index after the move, so 2 is the last place of three and 3
    // is refused.
    QVERIFY(grid.apply(Grid::Edit::moveRow(0, 2)));
    QCOMPARE(rowTexts(grid), (QStringList{"B\n", "C\n", "A\n"}));
    QVERIFY(!grid.apply(Grid::Edit::moveRow(0, 3)));
    QVERIFY(!grid.apply(Grid::Edit::moveRow(-1, 0)));
    // Inserting at the row count appends a row. There are four rows afterwards, so 4 would still
    // be accepted and 5 is not.
    QVERIFY(grid.apply(Grid::Edit::insertRow(3)));
    QCOMPARE(rowTexts(grid).last(), QStringLiteral("\n"));
    QVERIFY(!grid.apply(Grid::Edit::insertRow(5)));
    QVERIFY(grid.apply(Grid::Edit::duplicateRow(0)));
    QCOMPARE(rowTexts(grid).mid(0, 2), (QStringList{"B\n", "B\n"}));
    QVERIFY(grid.apply(Grid::Edit::insertRow(0)));
    QVERIFY(grid.rows[0][0].attributesAt(0).font->bold);
    QVERIFY(!grid.rows[1][0].attributesAt(0).font->bold); // the former header keeps its fonts

    // The header background is set when the text is built, from the row's position: the new first
    // row has it and the former header at index 1 does not.
    const AttributedString rebuilt = grid.attributedString();
    QVERIFY(cellAt(rebuilt, 0)->geometry.backgroundColor);
    QVERIFY(!cellAt(rebuilt, 1)->geometry.backgroundColor);

    // A copy is filled up, so grid itself stays small for the deletion at the end. QVERIFY returns
    // from the test on failure, which also keeps the loop from running forever.
    Grid full = grid;
    while (full.rows.size() < 100)
        QVERIFY(full.apply(Grid::Edit::insertRow(0)));
    QVERIFY(!full.apply(Grid::Edit::insertRow(0)));
    QVERIFY(!full.apply(Grid::Edit::duplicateRow(0)));

    const AttributedString one = RichTextTable::make(1, 2);
    Grid single = *Grid::read(one, tableAt(one, 0));
    // A table keeps at least one row, so deleting the last one is refused.
    QVERIFY(!single.apply(Grid::Edit::deleteRow(0)));
    QVERIFY(grid.apply(Grid::Edit::deleteRow(0)));
}

void RichTextTableTests::gridColumnEdits() {
    const AttributedString text = RichTextTable::make(2, 2);
    Grid grid = *Grid::read(text, tableAt(text, 0));
    // Finite widths are brought into the range from 80 to 600 and accepted, so 50 becomes 80.
    // Infinity and NaN are refused instead.
    QVERIFY(grid.apply(Grid::Edit::resizeColumn(0, 50)));
    QVERIFY(grid.apply(Grid::Edit::resizeColumn(1, 1000)));
    QCOMPARE(grid.columnWidths, (QList<double>{80, 600}));
    QVERIFY(grid.apply(Grid::Edit::resizeColumn(1, 200)));
    QVERIFY(!grid.apply(Grid::Edit::resizeColumn(1, qInf())));
    QVERIFY(!grid.apply(Grid::Edit::resizeColumn(1, qQNaN())));
    QVERIFY(!grid.apply(Grid::Edit::resizeColumn(2, 100)));
    // The widths travel with their columns: a duplicate takes the width of its source, a moved
    // column keeps its own, and an inserted one starts at 120.
    QVERIFY(grid.apply(Grid::Edit::duplicateColumn(1)));
    QCOMPARE(grid.columnWidths, (QList<double>{80, 200, 200}));
    QVERIFY(grid.apply(Grid::Edit::moveColumn(0, 2)));
    QCOMPARE(grid.columnWidths, (QList<double>{200, 200, 80}));
    QVERIFY(grid.apply(Grid::Edit::insertColumn(3)));
    QCOMPARE(grid.columnWidths.last(), 120.0);
    QVERIFY(grid.rows[0][3].attributesAt(0).font->bold);
    QVERIFY(!grid.rows[1][3].attributesAt(0).font->bold);
    for (const auto& row : grid.rows)
        QCOMPARE(row.size(), grid.columnWidths.size());
    while (grid.columnWidths.size() < 20)
        QVERIFY(grid.apply(Grid::Edit::insertColumn(0)));
    QVERIFY(!grid.apply(Grid::Edit::insertColumn(0)));
    QVERIFY(!grid.apply(Grid::Edit::duplicateColumn(0)));
    while (grid.columnWidths.size() > 1)
        QVERIFY(grid.apply(Grid::Edit::deleteColumn(0)));
    QVERIFY(!grid.apply(Grid::Edit::deleteColumn(0)));
}

void RichTextTableTests::gridRebuildsWidths() {
    const AttributedString text = RichTextTable::make(1, 2);
    Grid grid = *Grid::read(text, tableAt(text, 0));
    QVERIFY(grid.apply(Grid::Edit::resizeColumn(0, 80)));
    QVERIFY(grid.apply(Grid::Edit::resizeColumn(1, 600)));
    // The text built from a grid holds the cells alone, so it is two line feeds here, without the
    // normal paragraph that make adds.
    const AttributedString rebuilt = grid.attributedString();
    QCOMPARE(rebuilt.string(), QStringLiteral("\n\n"));
    const TextTable* table = tableAt(rebuilt, 0);
    // Edited widths are stored as points: the table takes 80 + 600 = 680, and each cell its
    // column's width less 17 for padding and borders, which gives 63 and 583. Reading adds the 17
    // again, so the widths do not drift over repeated edits.
    QCOMPARE(table->contentWidth(), (BlockValue{680, BlockValueType::absolute}));
    QCOMPARE(cellAt(rebuilt, 0)->contentWidth(), (BlockValue{63, BlockValueType::absolute}));
    QCOMPARE(cellAt(rebuilt, 1)->contentWidth(), (BlockValue{583, BlockValueType::absolute}));
    QCOMPARE(RichTextTable::minimumWidth(rebuilt), 680.0);
    // Read back, the grid has the same widths.
    QCOMPARE(Grid::read(rebuilt, table)->columnWidths, (QList<double>{80, 600}));
}

// QTest finds the private slots through the meta-object. The class is declared in a source file,
// so the moc output has to be included after it.
VARNIK_TEST_MAIN(RichTextTableTests)
#include "tst_rich_text_table.moc"
