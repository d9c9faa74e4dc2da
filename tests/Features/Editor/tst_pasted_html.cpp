// Pasted or dropped HTML of any shape is read in a moment and keeps its text: nesting past what pages reach
// and lists, tables and lines past what an entry holds lose their structure, never their words. Without the
// bounds, the deep rows below hold Qt's reader for minutes (the test then runs into its time limit).
#include "Features/Editor/PastedHtml.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"

#include <QTest>

#include <algorithm>

using namespace varnik;

namespace {

// The words in this order, whatever lies between them.
bool holdsInOrder(const QString& text, const QStringList& words) {
    // Each search starts behind the word found before, so no stretch of text counts twice. For
    // "first", "a", "last" in "first last", the "a" is found inside "last", and "last" itself is
    // then missing: a lost "a" is noticed.
    qsizetype from = 0;
    for (const QString& word : words) {
        from = text.indexOf(word, from);
        if (from < 0)
            return false;
        from += word.size();
    }
    return true;
}

// The most rows and columns any table of the text reaches, spans included.
std::pair<int, int> largestTable(const AttributedString& text) {
    // Both stay 0 when the text holds no table, which passes any upper bound.
    int rows = 0;
    int columns = 0;
    const auto tables = RichTextTable::cellsByTable(text);
    for (auto table = tables.cbegin(); table != tables.cend(); ++table) {
        // The width the table declares counts too, even where no cell reaches it.
        columns = std::max(columns, table.key()->numberOfColumns);
        for (const RichTextTable::Cell& cell : *table) {
            // A cell reaches its start plus its span: one that starts in row 2 and spans 3 reaches
            // 5 rows.
            rows = std::max<qint64>(rows, qint64(cell.block->startingRow) + cell.block->rowSpan);
            columns = std::max<qint64>(columns, qint64(cell.block->startingColumn) + cell.block->columnSpan);
        }
    }
    return {rows, columns};
}

// The text in reading order: each table cell that holds text as "T<table> <text>@<row>,<column>", with
// "+<rows>x<columns>" when it spans and its lines joined by "/", the tables numbered in the order they start,
// and each line outside tables as it reads.
QStringList layout(const AttributedString& text) {
    // Cells and outside lines are gathered separately, each with its offset in the text; sorting
    // by that offset at the end merges them into reading order.
    QList<std::pair<qsizetype, QString>> parts;
    QList<TextRange> cellRanges;
    const auto tables = RichTextTable::cellsByTable(text);
    // The entries point into `tables`, which must stay alive and unchanged while they are used.
    // Sorting them by the start of each table's first cell gives the numbers T0, T1 and so on.
    QList<std::pair<qsizetype, const QList<RichTextTable::Cell>*>> byStart;
    for (auto table = tables.cbegin(); table != tables.cend(); ++table)
        byStart.append({table->first().range.location, &*table});
    std::sort(byStart.begin(), byStart.end());
    for (qsizetype number = 0; number < byStart.size(); ++number) {
        for (const RichTextTable::Cell& cell : *byStart[number].second) {
            cellRanges.append(cell.range);
            // Trimming drops the line feed that ends the cell, so only those between its lines
            // become "/": "in" and "after" on two lines read "in/after".
            const QString content =
                text.string().mid(cell.range.location, cell.range.length).trimmed().replace(u'\n', u'/');
            if (content.isEmpty())
                continue; // the cells Qt adds to fill a row
            const auto& block = *cell.block;
            QString part = QStringLiteral("T%1 %2@%3,%4")
                               .arg(number)
                               .arg(content)
                               .arg(block.startingRow)
                               .arg(block.startingColumn);
            // Rows come first, as in the position: "+2x19" spans two rows and nineteen columns.
            if (block.rowSpan > 1 || block.columnSpan > 1)
                part += QStringLiteral("+%1x%2").arg(block.rowSpan).arg(block.columnSpan);
            parts.append({cell.range.location, part});
        }
    }
    qsizetype start = 0;
    for (const QString& line : text.string().split(u'\n')) {
        // A line belongs to a cell when its start lies in the cell's range. The range's end is
        // left out, since the text behind the cell begins there.
        const bool inCell = std::any_of(cellRanges.cbegin(), cellRanges.cend(), [&](const TextRange& range) {
            return start >= range.location && start < range.location + range.length;
        });
        if (!inCell && !line.trimmed().isEmpty())
            parts.append({start, line.trimmed()});
        // The one added is the line feed that split() took away; without it each later line would
        // be looked up too early.
        start += line.size() + 1;
    }
    // Only the offsets are compared, so parts with the same offset stay in the order they were
    // added.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    QStringList result;
    for (const auto& part : parts)
        result.append(part.second);
    return result;
}

// "first", a table of `rows` rows of `columns` cells reading "r<row>c<column>", then "last".
QString pastedTable(int rows, int columns) {
    // The cells' texts name their own row and column, counted from zero, so a cell that lands in
    // the wrong place shows in the comparison.
    QString html = QStringLiteral("first<table>");
    for (int row = 0; row < rows; ++row) {
        html += QStringLiteral("<tr>");
        for (int column = 0; column < columns; ++column)
            html += QStringLiteral("<td>r%1c%2</td>").arg(row).arg(column);
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>last");
}

// What that table reads as: its cells within the bounds in the table, the others after it in their order.
QStringList tableLayout(int rows, int columns) {
    QStringList inTable{QStringLiteral("first")};
    QStringList after;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QString cell = QStringLiteral("r%1c%2").arg(row).arg(column);
            // A cell has to lie within both bounds to stay. Of 120 x 25 cells, 100 x 20 = 2,000
            // stay and 1,000 follow the table, r0c20 as the first of them and r100c0 only after
            // the rows above it.
            if (row < RichTextTable::maximumRows && column < RichTextTable::maximumColumns)
                inTable.append(QStringLiteral("T0 %1@%2,%3").arg(cell).arg(row).arg(column));
            else
                after.append(cell);
        }
    }
    // The cells left out come between the table and "last", so the text behind the table must not
    // move ahead of them.
    return inTable + after + QStringList{QStringLiteral("last")};
}

// `columns` cells of a row, each `cell` (a table and a text), as layout() gives them.
QStringList rowOf(const QString& cell, int row, int columns) {
    // rowOf("T0 a", 0, 2) gives "T0 a@0,0" and "T0 a@0,1". It fits only cells that span nothing,
    // as it writes no span.
    QStringList cells;
    for (int column = 0; column < columns; ++column)
        cells.append(QStringLiteral("%1@%2,%3").arg(cell).arg(row).arg(column));
    return cells;
}

} // namespace

// The tests check at three levels of detail. For huge input holdsInOrder() asks only that the
// words survive in order, for wild spans largestTable() also measures the grid, and where the
// exact place of each cell matters layout() turns the result into a list of strings to compare.
class PastedHtmlTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "top", then `open` n times, "deep", `close` n times and "end": nested n deep, or left unclosed.
    void nestedShapesKeepTheirText_data() {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("depth");
        const QList<std::pair<const char*, std::pair<QString, QString>>> shapes{
            {"bold italic", {QStringLiteral("<b><i>"), QStringLiteral("</i></b>")}},
            {"div", {QStringLiteral("<div>"), QStringLiteral("</div>")}},
            {"table", {QStringLiteral("<table><tr><td>"), QStringLiteral("</td></tr></table>")}},
            {"list", {QStringLiteral("<ul><li>"), QStringLiteral("</li></ul>")}},
            {"blockquote", {QStringLiteral("<blockquote>"), QStringLiteral("</blockquote>")}},
            {"font", {QStringLiteral("<font color=red size=4>"), QStringLiteral("</font>")}},
            {"unclosed table, list and blockquote", {QStringLiteral("<table><ul><blockquote>"), QString()}},
            {"unclosed unknown tags", {QStringLiteral("<input><x-y>"), QString()}},
        };
        // Within a 1 MiB paste, 60,000 is the deepest a six-character pair of tags goes.
        for (const auto& [name, tags] : shapes) {
            // Each shape is read at an ordinary depth, at a moderately excessive one and at the
            // extreme, and the depth in the row's name keeps the three apart.
            for (const int depth : {3, 200, 60'000})
                QTest::addRow("%s, %d deep", name, depth) << tags.first << tags.second << depth;
        }
    }
    void nestedShapesKeepTheirText() {
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(int, depth);
        // For the unclosed shapes `close` is empty, and repeating it adds nothing, so "end" is
        // then still inside all the open elements.
        const QString html = QStringLiteral("top ") + open.repeated(depth) + QStringLiteral(" deep ") +
                             close.repeated(depth) + QStringLiteral(" end");
        const AttributedString read = PastedHtml::read(html);
        // The message shows only the first 200 characters, as the text read can be very long.
        QVERIFY2(holdsInOrder(read.string(), {"top", "deep", "end"}), qPrintable(read.string().left(200)));
    }

    // Structure within the bounds stays as it was pasted.
    void shallowStructureStays() {
        const AttributedString bold = PastedHtml::read(QStringLiteral("<b><i>both</i></b>"));
        QVERIFY(bold.attributesAt(0).font && bold.attributesAt(0).font->bold);
        // The font is known to be set here: QVERIFY leaves the test when it fails, so the check
        // above guards this access.
        QVERIFY(bold.attributesAt(0).font->italic);
        QVERIFY(RichTextSerializer::containsTable(PastedHtml::read(
            QStringLiteral("<table><tr><td><table><tr><td>a</td></tr></table></td></tr></table>"))));
        // An item reads as its marker, a tab and its text, and the nested item has one more tab in
        // front.
        QCOMPARE(PastedHtml::read(QStringLiteral("<ul><li>a<ul><li>b</li></ul></li></ul>")).string(),
                 QStringLiteral("•\ta\n\t•\tb"));
    }

    // Many items, cells, lines, paragraphs, attributes or stray end tags side by side: the first and the last
    // keep their text.
    void wideShapesKeepTheirText_data() {
        QTest::addColumn<QString>("html");
        // The return type is spelled out because with QT_USE_STRINGBUILDER the sum would otherwise
        // be deduced as a string builder instead of a QString.
        const auto repeated = [](const QString& first, const QString& each, const QString& last,
                                 int count) -> QString { return first + each.repeated(count) + last; };
        QTest::newRow("list of 50,000 items")
            << repeated(QStringLiteral("<ol><li>first</li>"), QStringLiteral("<li>a</li>"),
                        QStringLiteral("<li>last</li></ol>"), 50'000);
        // No list surrounds these items and none is closed; each new <li> has to end the one
        // before it.
        QTest::newRow("unclosed items") << repeated(QStringLiteral("<li>first"), QStringLiteral("<li>a"),
                                                    QStringLiteral("<li>last"), 100'000);
        QTest::newRow("table of 40,000 rows") << repeated(
            QStringLiteral("<table><tr><td>first</td></tr>"), QStringLiteral("<tr><td>a</td></tr>"),
            QStringLiteral("<tr><td>last</td></tr></table>"), 40'000);
        // All the cells fall into a single row, 100,002 of them, so nearly all of the text lies
        // past the last column.
        QTest::newRow("unclosed cells")
            << repeated(QStringLiteral("<table><tr><td>first"), QStringLiteral("<td>a"),
                        QStringLiteral("<td>last"), 100'000);
        QTest::newRow("150,000 line breaks") << repeated(QStringLiteral("first"), QStringLiteral("<br>a"),
                                                         QStringLiteral("<br>last"), 150'000);
        // The attributes all sit in one tag. The "a" looked for is the tag's content, not one of
        // the attribute names.
        QTest::newRow("200,000 attributes") << repeated(QStringLiteral("first<b"), QStringLiteral(" a=1"),
                                                        QStringLiteral(">a</b>last"), 200'000);
        // The 128 open <b> matter: each stray </x> comes while all of them are open, so looking
        // for its partner finds nothing among many.
        QTest::newRow("140,000 end tags that close nothing")
            << repeated(QStringLiteral("<b>").repeated(128) + QStringLiteral("first a"),
                        QStringLiteral("</x>"), QStringLiteral("last"), 140'000);
        QTest::newRow("200,000 paragraphs") << repeated(QStringLiteral("<p>first"), QStringLiteral("<p>a"),
                                                        QStringLiteral("<p>last"), 200'000);
    }
    void wideShapesKeepTheirText() {
        QFETCH(QString, html);
        const QString read = PastedHtml::read(html).string();
        // The end of the text is shown on failure, since "last" should stand there.
        QVERIFY2(holdsInOrder(read, {"first", "a", "last"}), qPrintable(read.right(200)));
    }

    // However its cells span, a table holds at most 100 rows and 20 columns, and its text stays: the cells
    // past them come after the table. Without the bounds Qt lays out the spans: a table thousands of columns
    // wide, or one that fills the memory.
    void tablesStayWithinTheirBounds_data() {
        QTest::addColumn<QString>("html");
        // `cells` is the inside of one row. The row holding "first" comes on top, so the table has
        // `count` + 1 rows.
        const auto rows = [](const QString& cells, int count) -> QString {
            return QStringLiteral("<table><tr><td>first</td></tr>") +
                   QString(QStringLiteral("<tr>") + cells + QStringLiteral("</tr>")).repeated(count) +
                   QStringLiteral("</table>last");
        };
        // Unbounded, each row's cell would start to the right of those still spanning down from
        // above: 20 cells of 1,000 columns make a grid 20,000 wide.
        QTest::newRow("20 rows of a cell spanning 1000 by 1000")
            << rows(QStringLiteral("<td colspan=\"1000\" rowspan=\"1000\">a</td>"), 20);
        QTest::newRow("200 rows of a cell spanning 65535 by 65535")
            << rows(QStringLiteral("<td colspan=\"65535\" rowspan=\"65535\">a</td>"), 200);
        // This is the largest value of a 32-bit int, so adding any start above zero to such a span
        // no longer fits in one.
        QTest::newRow("one cell spanning 2,147,483,647")
            << QStringLiteral("first<table><tr><td colspan=\"2147483647\" rowspan=\"2147483647\">a</td>"
                              "</tr></table>last");
        // Fifteen cells take columns 0 to 14, so the wide one starts at 15 and would reach column
        // 24, past the 20 allowed, while its 150 rows go far below the table's four.
        QTest::newRow("spans past the grid's edge") << rows(
            QStringLiteral("<td>a</td>").repeated(15) + QStringLiteral("<td colspan=9 rowspan=150>a</td>"),
            3);
        // Ten of each row's 30 cells lie past the last column, 50 in all.
        QTest::newRow("cells past the last column") << rows(QStringLiteral("<td>a</td>").repeated(30), 5);
        QTest::newRow("rows past the last row") << rows(QStringLiteral("<td>a</td><td>a</td>"), 150);
        // Each spanning cell blocks its column for all rows below, so the next row starts one
        // column further right: column 0 in the second row, 1 in the third. The table thus
        // outgrows its columns as well as its rows.
        QTest::newRow("rows under a span past the last row")
            << rows(QStringLiteral("<td rowspan=\"500\">a</td><td>a</td>"), 120);
        // Attribute names count in any case, and values in single quotes or none; a span missed
        // for its spelling would go past the bounds.
        QTest::newRow("spans in capitals and quoted every way")
            << rows(QStringLiteral("<TD COLSPAN='65535' RowSpan=65535>a</TD>"), 30);
        // Cells can come without any table around them, and their spans need the same limits. If
        // no table results, largestTable() gives zeros and only the text is checked.
        QTest::newRow("cells without a table")
            << QStringLiteral("first") + QStringLiteral("<td colspan=\"65535\">a</td>").repeated(200) +
                   QStringLiteral("last");
        QTest::newRow("rows without a table")
            << QStringLiteral("first") +
                   QStringLiteral("<tr><td colspan=\"65535\" rowspan=\"3\">a</td></tr>").repeated(200) +
                   QStringLiteral("last");
    }
    void tablesStayWithinTheirBounds() {
        QFETCH(QString, html);
        const AttributedString read = PastedHtml::read(html);
        QVERIFY2(holdsInOrder(read.string(), {"first", "a", "last"}), qPrintable(read.string().right(200)));
        // Spans are included in this measure, so a cell that starts within the grid but spans out
        // of it fails too.
        const auto [rows, columns] = largestTable(read);
        QVERIFY2(rows <= RichTextTable::maximumRows, qPrintable(QStringLiteral("%1 rows").arg(rows)));
        QVERIFY2(columns <= RichTextTable::maximumColumns,
                 qPrintable(QStringLiteral("%1 columns").arg(columns)));
    }

    // A table past 100 rows or 20 columns keeps the rows and columns within them as its rows and cells; the
    // cells past them follow the table, a line each, in the order they were read.
    void tablesPastTheirBoundsKeepTheirRows_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("expected");
        // Columns 20 to 39 of each row are past the bound, so 60 cells follow the table, row by
        // row.
        QTest::newRow("3 x 40") << pastedTable(3, 40) << tableLayout(3, 40);
        QTest::newRow("120 x 3") << pastedTable(120, 3) << tableLayout(120, 3);
        QTest::newRow("120 x 25") << pastedTable(120, 25) << tableLayout(120, 25);
        // Nothing may follow the table here but "last"; a bound that is off by one would push out
        // the last column.
        QTest::newRow("3 x 20, the bounds exactly") << pastedTable(3, 20) << tableLayout(3, 20);
        QTest::newRow("100 x 20, the bounds exactly") << pastedTable(100, 20) << tableLayout(100, 20);
        const QString secondRow = QStringLiteral("<tr><td>a</td><td>b</td></tr></table>last");
        // The span is 20 columns wide and fits, but its 100 rows shrink to the two the table has.
        // It covers the second row completely, so "a" and "b" find no free column and follow the
        // table.
        QTest::newRow("one cell spanning 20 by 100")
            << QStringLiteral("<table><tr><td colspan=\"20\" rowspan=\"100\">x</td></tr>") + secondRow
            << QStringList{"T0 x@0,0+2x20", "a", "b", "last"};
        // From column 1 there is room for 19 columns, and the table has two rows, hence "+2x19".
        // In the second row only column 0 is free: "a" takes it and "b" goes behind the table.
        QTest::newRow("a span of 2,147,483,647")
            << QStringLiteral("<table><tr><td>a</td><td colspan=2147483647 rowspan=2147483647>x</td></tr>") +
                   secondRow
            << QStringList{"T0 a@0,0", "T0 x@0,1+2x19", "T0 a@1,0", "b", "last"};
        // The first cell is cut to 20 columns and to the table's 20 rows. That fills the grid, so
        // the other 19 cells follow as lines.
        QTest::newRow("rows of cells spanning 1000 by 1000")
            << QStringLiteral("<table>") +
                   QStringLiteral("<tr><td colspan=1000 rowspan=1000>x</td></tr>").repeated(20) +
                   QStringLiteral("</table>last")
            << QStringList{"T0 x@0,0+20x20"} + QStringList(19, QStringLiteral("x")) + QStringList{"last"};
        // With columns 0 to 17 taken, "x" keeps two of its nine columns and two of its 150 rows.
        // "y" has no column left, while "b" starts the second row and so comes before "y" in the
        // result.
        QTest::newRow("spans past the grid's edge")
            << QStringLiteral("<table><tr>") + QStringLiteral("<td>a</td>").repeated(18) +
                   QStringLiteral("<td colspan=9 rowspan=150>x</td><td>y</td></tr><tr><td>b</td></tr>"
                                  "</table>last")
            << rowOf("T0 a", 0, 18) + QStringList{"T0 x@0,18+2x2", "T0 b@1,0", "y", "last"};
        // The cell pushed out is the 21st. Its text follows the table, and the table inside it
        // stays a table of its own, numbered T1 because it starts after T0 has ended.
        QTest::newRow("a table in a cell past the last column")
            << QStringLiteral("<table><tr>") + QStringLiteral("<td>a</td>").repeated(20) +
                   QStringLiteral("<td><b>past</b><table><tr><td>inner</td><td>cell</td></tr></table>"
                                  "</td></tr><tr><td>b</td></tr></table>last")
            << rowOf("T0 a", 0, 20) + QStringList{"T0 b@1,0", "past", "T1 inner@0,0", "T1 cell@0,1", "last"};
        // The inner table's 21st cell leaves only the inner table and stays in the outer cell, as
        // a line ahead of "after". The outer cell is listed behind the inner ones because its own
        // text starts after them.
        QTest::newRow("a table past its last column in a cell")
            << QStringLiteral("<table><tr><td>out</td><td><table><tr>") +
                   QStringLiteral("<td>in</td>").repeated(21) +
                   QStringLiteral("</tr></table>after</td><td>z</td></tr></table>last")
            << QStringList{"T0 out@0,0"} + rowOf("T1 in", 0, 20) +
                   QStringList{"T0 in/after@0,1", "T0 z@0,2", "last"};
        // Each <td> or <tr> ends what was open before it, and the end of the input closes the
        // table. The 21st "a" was pasted before "b" and "c" but is read after them, as it has to
        // wait for the table's end.
        QTest::newRow("unclosed cells and rows past the bounds")
            << QStringLiteral("<table><tr>") + QStringLiteral("<td>a").repeated(21) +
                   QStringLiteral("<tr><td>b<td>c")
            << rowOf("T0 a", 0, 20) + QStringList{"T0 b@1,0", "T0 c@1,1", "a"};
    }
    void tablesPastTheirBoundsKeepTheirRows() {
        QFETCH(QString, html);
        QFETCH(QStringList, expected);
        QCOMPARE(layout(PastedHtml::read(html)), expected);
    }

    // Spans within the bounds stay as pasted.
    void spansWithinTheBoundsStay() {
        // In the first row "a" covers columns 0 and 1, which puts "b" in column 2. "c" covers
        // column 0 in both rows below, so "f" and "g" start at column 1.
        const AttributedString read = PastedHtml::read(QStringLiteral(
            "<table><tr><td colspan=2>a</td><td>b</td></tr>"
            "<tr><td rowspan=2>c</td><td>d</td><td>e</td></tr><tr><td>f</td><td>g</td></tr></table>"));
        QStringList cells;
        const auto tables = RichTextTable::cellsByTable(read);
        // This must pass before the first table is used: with none, cbegin() would have nothing to
        // give.
        QCOMPARE(tables.size(), 1);
        for (const RichTextTable::Cell& cell : *tables.cbegin()) {
            const auto& block = *cell.block;
            cells << QStringLiteral("%1 at %2,%3 spans %4x%5")
                         .arg(read.string().mid(cell.range.location, cell.range.length).trimmed())
                         .arg(block.startingRow)
                         .arg(block.startingColumn)
                         .arg(block.rowSpan)
                         .arg(block.columnSpan);
        }
        QCOMPARE(cells, QStringList({"a at 0,0 spans 1x2", "b at 0,2 spans 1x1", "c at 1,0 spans 2x1",
                                     "d at 1,1 spans 1x1", "e at 1,2 spans 1x1", "f at 2,1 spans 1x1",
                                     "g at 2,2 spans 1x1"}));
    }

    // A paste with more list items, cells or lines than an entry holds characters is refused as it is read,
    // without building its document; one within them is read.
    void pastesPastTheEntryLimitsAreRefusedUnread_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a list of 10,000 items")
            << QStringLiteral("<ol>") + QStringLiteral("<li>a</li>").repeated(10'000) +
                   QStringLiteral("</ol>")
            << true;
        // Two cells in each of 6,000 rows make 12,000; the rows alone would be half of that.
        QTest::newRow("a table of 12,000 cells")
            << QStringLiteral("<table>") + QStringLiteral("<tr><td>a</td><td>b</td></tr>").repeated(6'000) +
                   QStringLiteral("</table>")
            << true;
        QTest::newRow("12,000 line breaks") << QStringLiteral("a<br>").repeated(12'000) << true;
        // Nearly all of these cells lie outside the grid and would become lines after the table,
        // and they count towards the limit all the same.
        QTest::newRow("15,000 rows under a span past the bounds")
            << QStringLiteral("<table>") +
                   QStringLiteral("<tr><td colspan=\"65535\" rowspan=\"65535\">x</td></tr>")
                       .repeated(15'000) +
                   QStringLiteral("</table>")
            << true;
        // The one row that is accepted shows that a long list alone is no reason to refuse.
        QTest::newRow("a list of 3,000 items")
            << QStringLiteral("<ol>") + QStringLiteral("<li>a</li>").repeated(3'000) + QStringLiteral("</ol>")
            << false;
    }
    void pastesPastTheEntryLimitsAreRefusedUnread() {
        QFETCH(QString, html);
        QFETCH(bool, refused);
        const auto read = PastedHtml::readForEntry(html);
        // An empty result means refused. A paste that is accepted must then read just as it does
        // through read(), so the limit check changes nothing in the text.
        QCOMPARE(!read.has_value(), refused);
        if (read)
            QCOMPARE(read->string(), PastedHtml::read(html).string());
    }

    // The markup is written afresh before Qt reads it; what it meant stays.
    void markupKeepsItsMeaning_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        // A space follows the "<", so it is text and not a tag, and so is the lone ">". Both must
        // still read as themselves after the markup is rewritten.
        QTest::newRow("a < that opens no tag")
            << QStringLiteral("1 < 2 and 3 > 2") << QStringLiteral("1 < 2 and 3 > 2") << QString();
        // The <b> inside the comment opens nothing, and a comment that is never closed swallows
        // the rest of the input.
        QTest::newRow("comment") << QStringLiteral("<!-- <b> -->kept<!-- unclosed") << QStringLiteral("kept")
                                 << QString();
        QTest::newRow("declarations") << QStringLiteral("<!DOCTYPE html><?xml version=\"1.0\"?>kept")
                                      << QStringLiteral("kept") << QString();
        // The entity is decoded exactly once: decoded twice or not at all, the link would differ.
        QTest::newRow("entities in a double-quoted value")
            << QStringLiteral("<a href=\"https://example.org/?a=1&amp;b=2\">link</a>")
            << QStringLiteral("link") << QStringLiteral("https://example.org/?a=1&b=2");
        // The double quotes inside the single-quoted title must not end the value when it is
        // written again, or the href after it would be lost.
        QTest::newRow("single-quoted value with quotes")
            << QStringLiteral("<a title='say \"hi\"' href='https://example.org/x'>link</a>")
            << QStringLiteral("link") << QStringLiteral("https://example.org/x");
        // Without quotes the value runs up to the ">", and the slashes in it belong to the
        // address.
        QTest::newRow("unquoted value") << QStringLiteral("<a href=https://example.org/y>link</a>")
                                        << QStringLiteral("link") << QStringLiteral("https://example.org/y");
        // The input ends inside a quoted value. The whole unfinished tag is dropped, and none of
        // it shows up as text.
        QTest::newRow("tag cut off by the end")
            << QStringLiteral("kept<b title=\"x") << QStringLiteral("kept") << QString();
    }
    void markupKeepsItsMeaning() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(QString, link);
        const AttributedString read = PastedHtml::read(html);
        QCOMPARE(read.string(), text);
        // Rows with an empty `link` check the text alone. Where a link is expected but missing,
        // value_or() gives an empty string, and the comparison fails instead of reading an unset
        // value.
        if (!link.isEmpty())
            QCOMPARE(read.attributesAt(0).link.value_or(QString()), link);
    }
};

QTEST_MAIN(PastedHtmlTest)
#include "tst_pasted_html.moc"
