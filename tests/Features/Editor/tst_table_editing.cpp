/*
 * Exercises tables held inside attributed text: inserting them, editing rows and columns, moving
 * by cell, size limits, and the menus and copied text of row and column handles. The editing calls
 * take a text and a selection and give back an outcome with the new text and caret, or the kind of
 * refusal. Cells labelled with their original row and column let a test tell, after an edit, which
 * cell the caret landed in. The handle tests instead work on a grid taken out of the text.
 */
#include "Features/Editor/TableEditing.h"
#include "Features/Editor/TableHandleCommands.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"

#include <QTest>

Q_DECLARE_METATYPE(varnik::AttributedString)

using namespace varnik;
using Edit = RichTextTable::Grid::Edit;

namespace {

AttributedString body(const QString& text) {
    return RichTextSerializer::plainRichText(text);
}

// A table whose cells hold "r,c" texts.
AttributedString labelledTable(int rows, int columns) {
    AttributedString text = RichTextTable::make(rows, columns);
    // The text has one newline per cell and one more after the table. For 2 × 2 the length is 5,
    // so this starts at 4 and the first decrement in the loop lands on 3, the end of the last
    // cell.
    qsizetype cellEnd = text.length() - 1;
    // Runs from the last cell to the first, because each insertion shifts everything behind it;
    // the ends of the earlier cells stay one step apart.
    for (int index = rows * columns - 1; index >= 0; --index) {
        --cellEnd;
        const QString label = QStringLiteral("%1,%2").arg(index / columns).arg(index % columns);
        // The label goes in before the cell's closing newline and copies that newline's
        // attributes, which keeps the new characters inside the cell.
        text.replace(TextRange{cellEnd, 0}, AttributedString(label, text.attributesAt(cellEnd)));
    }
    return text;
}

// Returns the start of the first match, or -1 if no cell has that label.
qsizetype cellLocation(const AttributedString& text, int row, int column) {
    const QString label = QStringLiteral("%1,%2").arg(row).arg(column);
    return text.string().indexOf(label);
}

// Looks from position 0, so the table should start the text. The grid is returned by value, and
// changes to it do not reach the text.
RichTextTable::Grid gridOf(const AttributedString& text) {
    const auto grid = TableEditing::activeGrid(text, TextRange{0, 0});
    Q_ASSERT(grid);
    return *grid;
}

} // namespace

class TestTableEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void insertTable() {
        // The caret stands at the end of a line with text, so a line break comes first and the
        // first cell starts at 3 + 1 = 4.
        const auto after = TableEditing::insertTable(body("abc"), TextRange{3, 0}, 3, 3);
        QVERIFY(after.changed());
        QCOMPARE(after.text.string().left(4), QStringLiteral("abc\n"));
        QCOMPARE(after.caret, qsizetype(4));
        QVERIFY(TableEditing::currentCell(after.text, TextRange{after.caret, 0}));

        // On an empty line no extra break is added: the caret stays at 4 and the text gains five
        // newlines, four for the cells and one after the table.
        const auto onEmptyLine = TableEditing::insertTable(body("abc\n"), TextRange{4, 0}, 2, 2);
        QCOMPARE(onEmptyLine.caret, qsizetype(4));
        QCOMPARE(onEmptyLine.text.string(), QStringLiteral("abc\n") + QString(5, u'\n'));
    }

    void insertTableRefusals_data() {
        QTest::addColumn<AttributedString>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("typingInCodeBlock");
        // These three rows lie just outside the accepted sizes: 101 rows and 21 columns are each
        // one too many. The refusal is a silent one, not a beep.
        QTest::newRow("no rows") << body("a") << 0 << 3 << false;
        QTest::newRow("101 rows") << body("a") << 101 << 3 << false;
        QTest::newRow("21 columns") << body("a") << 3 << 21 << false;
        // Position 0 is in the first cell, and a table is not put inside another.
        QTest::newRow("inside a cell") << RichTextTable::make(2, 2) << 2 << 2 << false;
        QTest::newRow("code block") << CodeSyntax::applying("auto", true, body("x")) << 2 << 2 << false;
        // An empty text has no character that could carry code attributes, so the typing state has
        // to be passed in as a flag.
        QTest::newRow("code typing") << body("") << 2 << 2 << true;
    }
    void insertTableRefusals() {
        QFETCH(AttributedString, text);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, typingInCodeBlock);
        const auto outcome = TableEditing::insertTable(text, TextRange{0, 0}, rows, columns,
                                                       {.typingInCodeBlock = typingInCodeBlock});
        QCOMPARE(outcome.refusal, TableEditing::Refusal::ignored);
    }

    // Where the caret goes after each structural edit made with the caret in cell (1, 1) of a 3 × 3 table.
    void caretAfterEdits_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("caretCell"); // the label found at the caret
        using K = Edit::Kind;
        QTest::newRow("insert row") << int(K::insertRow) << 0 << 0 << ""; // a new empty row 0
        // The label "0,1" belongs to row 0 and to its copy; the caret moves to the duplicated
        // content and keeps its column.
        QTest::newRow("duplicate row") << int(K::duplicateRow) << 0 << 0 << "0,1";
        // The caret's row moves up by one, yet the caret stays with its text rather than at its
        // old row number.
        QTest::newRow("delete row") << int(K::deleteRow) << 0 << 0 << "1,1";
        QTest::newRow("delete last row") << int(K::deleteRow) << 2 << 0 << "1,1";
        QTest::newRow("move row") << int(K::moveRow) << 1 << 2 << "1,1";
        // Index 3 equals the column count, so the new column is appended, and the caret goes into
        // its empty cell.
        QTest::newRow("insert column") << int(K::insertColumn) << 3 << 0 << "";
        QTest::newRow("duplicate column") << int(K::duplicateColumn) << 0 << 0 << "1,0";
        // The caret's own column is deleted, so the caret goes to the cell that moves into its
        // place, the former "1,2".
        QTest::newRow("delete column") << int(K::deleteColumn) << 1 << 0 << "1,2";
        QTest::newRow("move column") << int(K::moveColumn) << 1 << 0 << "1,1";
        QTest::newRow("resize column") << int(K::resizeColumn) << 1 << 0 << "1,1";
    }
    void caretAfterEdits() {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(int, to);
        QFETCH(QString, caretCell);
        const AttributedString text = labelledTable(3, 3);
        // One initialiser serves every kind: the target index matters to the moves, and 200 is the
        // width for the resize row.
        Edit edit{Edit::Kind(kind), index, to, 200};
        const auto outcome = TableEditing::editTable(text, TextRange{cellLocation(text, 1, 1), 0}, edit);
        QVERIFY(outcome.changed());
        // Labels are three characters long. An empty cell has only its newline at the caret, so in
        // that case just the first character is compared.
        const QString atCaret = outcome.text.string().mid(outcome.caret, 3);
        if (caretCell.isEmpty())
            QCOMPARE(atCaret.left(1), QStringLiteral("\n"));
        else
            QCOMPARE(atCaret, caretCell);
    }

    void refusedEditsBeep() {
        const AttributedString one = labelledTable(1, 1);
        // The last remaining row cannot be deleted. This refusal and the one for a text without a
        // table are beeps, unlike the ignored ones above.
        QCOMPARE(TableEditing::editTable(one, TextRange{0, 0}, Edit::deleteRow(0)).refusal,
                 TableEditing::Refusal::beep);
        QCOMPARE(TableEditing::editTable(body("no table"), TextRange{0, 0}, Edit::insertRow(0)).refusal,
                 TableEditing::Refusal::beep);
    }

    void tabMovesThroughCells() {
        const AttributedString text = labelledTable(2, 2);
        const auto next = TableEditing::nextCell(text, TextRange{cellLocation(text, 0, 1), 0});
        // A plain move changes only the caret; the text is rewritten only when Tab has to add a
        // row.
        QVERIFY(!next.rewritesText);
        QCOMPARE(next.caret, cellLocation(text, 1, 0));
        const auto previous = TableEditing::previousCell(text, TextRange{cellLocation(text, 1, 0), 0});
        QCOMPARE(previous.caret, cellLocation(text, 0, 1));
        // There is no cell before the first one, and the key press is ignored without a beep.
        QCOMPARE(TableEditing::previousCell(text, TextRange{0, 0}).refusal, TableEditing::Refusal::ignored);
        // Tab in the last cell adds a row and moves into its first cell.
        const auto added = TableEditing::nextCell(text, TextRange{cellLocation(text, 1, 1), 0});
        QVERIFY(added.rewritesText);
        const auto cell = TableEditing::currentCell(added.text, TextRange{added.caret, 0});
        QVERIFY(cell);
        // Rows 0 and 1 existed, so the added row has index 2.
        QCOMPARE(cell->startingRow, 2);
        QCOMPARE(cell->startingColumn, 0);
    }

    void rowLimit() {
        const AttributedString text = RichTextTable::make(99, 1);
        // Each empty cell is a single newline, so in one column the position equals the row: 98 is
        // the last of 99 rows. Tab there adds the hundredth, and Tab from position 99 is then
        // refused.
        const auto hundredth = TableEditing::nextCell(text, TextRange{98, 0});
        QVERIFY(hundredth.changed());
        QCOMPARE(TableEditing::nextCell(hundredth.text, TextRange{99, 0}).refusal,
                 TableEditing::Refusal::beep);
    }

    void nearestTableOutsideCells() {
        const AttributedString text = [] {
            AttributedString t = labelledTable(2, 2);
            t.append(body("after"));
            return t;
        }();
        // The caret is behind the table, in no cell. Commands that need a table still find the
        // nearest one through the active cell, while currentCell reports none.
        const TextRange caret{text.length(), 0};
        QVERIFY(!TableEditing::currentCell(text, caret));
        QVERIFY(TableEditing::activeCell(text, caret));
        const auto appended = TableEditing::appendRow(text, caret);
        QVERIFY(appended.changed());
        // A new row of two empty cells adds two newlines.
        QCOMPARE(appended.text.length(), text.length() + 2);
        const auto deleted = TableEditing::deleteTable(text, caret);
        // The newline that followed the table stays, so the text after it is not pulled into what
        // came before.
        QCOMPARE(deleted.text.string(), QStringLiteral("\nafter"));
    }

    void handleMenuEnabling_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("rowMenu");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("disabled");
        // At the row limit the commands that add a row are off, while moving and deleting still
        // work from row 5.
        QTest::newRow("100 rows") << 100 << 2 << true << 5
                                  << QStringList{"Insert Row Above", "Insert Row Below", "Duplicate Row"};
        QTest::newRow("one row") << 1 << 2 << true << 0
                                 << QStringList{"Move Row Up", "Move Row Down", "Delete Row"};
        QTest::newRow("middle row") << 3 << 2 << true << 1 << QStringList{};
        // Index 19 is the last of 20 columns, so moving right is off in addition to the commands
        // that add a column.
        QTest::newRow("20 columns") << 2 << 20 << false << 19
                                    << QStringList{"Insert Column Left", "Insert Column Right",
                                                   "Duplicate Column", "Move Column Right"};
        QTest::newRow("one column") << 2 << 1 << false << 0
                                    << QStringList{"Move Column Left", "Move Column Right", "Delete Column"};
    }
    void handleMenuEnabling() {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, rowMenu);
        QFETCH(int, index);
        QFETCH(QStringList, disabled);
        const auto grid = gridOf(RichTextTable::make(rows, columns));
        const auto items = rowMenu ? TableHandleCommands::rowItems(grid, index)
                                   : TableHandleCommands::columnItems(grid, index);
        // Titles are gathered in menu order, and the expected lists must follow it.
        QStringList actual;
        for (const auto& item : items) {
            if (!item.enabled)
                actual << item.title;
        }
        QCOMPARE(actual, disabled);
    }

    void columnWidthItems() {
        auto grid = gridOf(RichTextTable::make(1, 2));
        // 80 and 600 are the ends of the width range: item 4 is off at the lower end and item 5 at
        // the upper.
        grid.columnWidths[0] = 80;
        grid.columnWidths[1] = 600;
        const auto narrow = TableHandleCommands::columnItems(grid, 0);
        QCOMPARE(narrow[4].title, QStringLiteral("Narrower Column"));
        QVERIFY(!narrow[4].enabled);
        QVERIFY(!TableHandleCommands::columnItems(grid, 1)[5].enabled);
        grid.columnWidths[0] = 90;
        const auto edit = TableHandleCommands::columnItems(grid, 0)[4].command.edit;
        // The command carries the raw step, 90 - 20 = 70, and applying it to the grid raises the
        // result to the minimum of 80. Both halves are checked, as the limit is kept by the grid
        // and not by the menu.
        QCOMPARE(edit.width, 70.0);
        QVERIFY(grid.apply(edit));
        QCOMPARE(grid.columnWidths[0], 80.0);
    }

    void copyRowAndColumn() {
        auto grid = gridOf(RichTextTable::make(3, 3));
        // A cell's text includes its closing newline, which copying drops. Cells of a row are then
        // joined by tabs and cells of a column by newlines.
        grid.rows[0][0] = AttributedString(QStringLiteral("a\n"));
        grid.rows[0][2] = AttributedString(QStringLiteral("b\n"));
        grid.rows[0][1] = AttributedString(QStringLiteral("x\n"));
        grid.rows[1][1] = AttributedString(QStringLiteral("y\n"));
        grid.rows[2][1] = AttributedString(QStringLiteral("z\n"));
        QCOMPARE(*TableHandleCommands::rowText(grid, 0), QStringLiteral("a\tx\tb"));
        // An empty cell keeps its place as two tabs in a row, so later cells do not slip into the
        // wrong column when pasted.
        grid.rows[0][1] = AttributedString(QStringLiteral("\n"));
        QCOMPARE(*TableHandleCommands::rowText(grid, 0), QStringLiteral("a\t\tb"));
        grid.rows[0][1] = AttributedString(QStringLiteral("x\n"));
        QCOMPARE(*TableHandleCommands::columnText(grid, 1), QStringLiteral("x\ny\nz"));
        // An index outside the grid, one past the end or negative, gives no text instead of an
        // empty string.
        QVERIFY(!TableHandleCommands::rowText(grid, 3));
        QVERIFY(!TableHandleCommands::columnText(grid, -1));
    }
};

QTEST_MAIN(TestTableEditing)
#include "tst_table_editing.moc"
