/*
 * Checks that styled text written into a QTextDocument reads back unchanged, and that text offsets
 * and document positions can be mapped onto each other. Small builders assemble attributed strings
 * with fonts, links, tables and paragraph styles; each test writes one with a fixed appearance and
 * then reads the document whole, with a position map, or one paragraph at a time. The paragraph
 * test edits the document through a cursor, patches the earlier reading with the one paragraph,
 * and compares text and map with a fresh whole read. The last tests feed oversized tables and
 * check the grid limits and that the text survives.
 */
#include "Features/Editor/DocumentConversion.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "RichText/RichTextTestSupport.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <limits>
#include <optional>

// Lets the QTest data table store this type in a column and QFETCH take it out again. The macro
// has to stand at global scope, hence its place before the using directive and the unnamed
// namespace.
Q_DECLARE_METATYPE(varnik::AttributedString)

using namespace varnik;

namespace {

// Builds a single run with one set of attributes. The system font is set before the callback runs,
// because callbacks such as the bold one write through a.font-> and need a font to be there.
AttributedString styled(const QString& text, const std::function<void(TextAttributes&)>& change) {
    TextAttributes attributes;
    attributes.font = TextFont::system();
    change(attributes);
    return AttributedString(text, attributes);
}

// Takes its attributes from the serializer, unlike the bare AttributedString constructor used by
// the "no attributes" row, so the two cover different input.
AttributedString plain(const QString& text) {
    return RichTextSerializer::plainRichText(text);
}

AttributedString concat(std::initializer_list<AttributedString> parts) {
    AttributedString result;
    for (const auto& part : parts)
        result.append(part);
    return result;
}

// A table whose cells hold the given texts, row by row.
AttributedString table(int rows, int columns, const QStringList& texts) {
    // The code below relies on one line feed per cell, row by row, then one for the paragraph
    // after the table: table(1, 2, {"a", "b"}) starts with three line feeds and ends as
    // "a\nb\n\n".
    AttributedString result = RichTextTable::make(rows, columns);
    // Fill from the back so earlier offsets stay valid.
    qsizetype cellEnd = result.length() - 1; // the normal paragraph's line feed
    for (int index = rows * columns - 1; index >= 0; --index) {
        // Steps onto the line feed that ends this cell. For a 1 by 2 table cellEnd starts at 2, so
        // "b" goes in at 1 and "a" at 0; text inserted at or after cellEnd never moves the cells
        // still to come.
        --cellEnd;
        // Cells without a matching text stay empty, holding just their line feed.
        const QString& content = index < texts.size() ? texts[index] : QString();
        // The inserted text takes the attributes found at the cell's own line feed, which keeps it
        // in that cell; with other attributes it would fall outside the table. A text such as
        // "one\ntwo" thus becomes two paragraphs of one cell.
        if (!content.isEmpty())
            result.replace(TextRange{cellEnd, 0}, AttributedString(content, result.attributesAt(cellEnd)));
    }
    return result;
}

// Given to every write, but not to the reads: those get only the document. The values are
// constants, so the tests do not take theme or font names from the desktop they run on.
DocumentConversion::Appearance appearance() {
    return {.dark = false,
            .systemFamily = QStringLiteral("Sans"),
            .monospacedFamily = QStringLiteral("Monospace")};
}

} // namespace

// QTest runs a slot once for each row filled in by the slot of the same name ending in _data. Each
// run builds its own document, so no state carries over from one row to the next.
class TestDocumentConversion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data() {
        QTest::addColumn<AttributedString>("text");
        QTest::newRow("empty") << AttributedString();
        QTest::newRow("plain") << plain(QStringLiteral("Hello world"));
        QTest::newRow("trailing line feed") << plain(QStringLiteral("one\ntwo\n"));
        QTest::newRow("no attributes") << AttributedString(QStringLiteral("bare\ntext"));
        QTest::newRow("bold italic") << concat({plain("a "),
                                                styled("bold", [](auto& a) { a.font->bold = true; }),
                                                styled(" it", [](auto& a) { a.font->italic = true; })});
        QTest::newRow("underline strike")
            << concat({styled("under", [](auto& a) { a.underline = true; }), plain(" "),
                       styled("gone", [](auto& a) { a.strikethrough = true; })});
        QTest::newRow("inline code") << concat(
            {plain("run "), AttributedString("ls -l", CodeSyntax::attributes("auto", false)), plain(" now")});
        QTest::newRow("link") << concat({plain("see "), styled("here", [](auto& a) {
                                             a.link = QStringLiteral("https://example.org/a?b=c");
                                         })});
        QTest::newRow("heading") << RichTextSerializer::applyingHeading(HeadingLevel::two, plain("Title"));
        // The bullets, numbers and tabs are ordinary characters of the string here, so they must
        // come back as text.
        QTest::newRow("list") << plain(QStringLiteral("\t•\tone\n\t•\ttwo\n\t1.\tthree"));
        QTest::newRow("code block") << CodeSyntax::applying("plaintext", true, plain("let x = 1\nprint(x)"));
        // These characters take two or more UTF-16 units each, which both QString and
        // QTextDocument count singly; the bold run also starts right after such a sequence.
        QTest::newRow("emoji and surrogates")
            << concat({plain(QStringLiteral("😀 𝒳 ")),
                       styled(QStringLiteral("👍🏽🇩🇪"), [](auto& a) { a.font->bold = true; })});
        QTest::newRow("table alone") << table(2, 2, {"a", "b", "c", "d"});
        QTest::newRow("text table text")
            << concat({plain("before\n"), table(2, 3, {"h1", "h2", "h3", "x", "", "z"}), plain("after")});
        QTest::newRow("empty line before table") << concat({plain("\n"), table(1, 1, {"only"})});
        // The first table's closing paragraph is all that separates the two: "a\nb\n", then an
        // empty line, then "c\n\n".
        QTest::newRow("two tables") << concat({table(1, 2, {"a", "b"}), table(1, 1, {"c"})});
        QTest::newRow("cell of two paragraphs") << table(1, 2, {"one\ntwo", "b"});
        QTest::newRow("spacing and line spacing") << styled("spaced", [](auto& a) {
            a.paragraphStyle = ParagraphStyle{.paragraphSpacingBefore = 8, .lineSpacing = 3};
        });
    }
    void roundTrip() {
        QFETCH(AttributedString, text);
        QTextDocument document;
        DocumentConversion::write(text, document, appearance());
        const AttributedString back = DocumentConversion::read(document);
        // This looser comparison runs first because its message shows both run lists, and the
        // percent encoding makes line feeds and other invisible characters readable. The strict
        // equality after it would only report that something differs.
        QVERIFY2(test::sameUpToBlockIdentity(back, text),
                 qPrintable(test::describeRuns(back) + QStringLiteral("\n  vs\n") + test::describeRuns(text) +
                            QStringLiteral("\n") + back.string().toUtf8().toPercentEncoding() +
                            QStringLiteral(" vs ") + text.string().toUtf8().toPercentEncoding()));
        // The block objects come back as the same objects, so the texts are equal outright.
        QVERIFY(back == text);
    }

    // Qt's line separator, from Shift+Return or a pasted line break, reads as the line feed the text stores,
    // and positions still map one to one.
    void aLineSeparatorReadsAsALineFeed() {
        QTextDocument document;
        DocumentConversion::write(plain(QStringLiteral("one\u2028two")), document, appearance());
        const auto reading = DocumentConversion::readWithPositions(document);
        QCOMPARE(reading.text.string(), QStringLiteral("one\ntwo"));
        // Offset 4 is the "t" after three letters and the separator, so the separator must count
        // as one character on both sides.
        QCOMPARE(reading.map.position(4), 4);
    }

    void positionsFollowTheText() {
        QTextDocument document;
        const AttributedString text = concat({plain("ab\n"), table(1, 2, {"c", "d"}), plain("e")});
        DocumentConversion::write(text, document, appearance());
        const auto reading = DocumentConversion::readWithPositions(document);
        QCOMPARE(reading.text.string(), text.string());
        for (qsizetype offset = 0; offset < text.length(); ++offset) {
            const int position = reading.map.position(offset);
            // Going from offset to position and back must land on the same offset, so no two
            // offsets may share a position.
            QCOMPARE(reading.map.offset(position), offset);
            // Line feeds are left out since the document holds paragraph separators or table cell
            // markers in their place.
            if (text.string()[offset] != u'\n')
                QCOMPARE(document.characterAt(position), text.string()[offset]);
        }
    }

    // An edit inside one paragraph (of a cell, or with text outside tables) is read from that paragraph
    // alone, giving what a whole read gives; any other edit asks for the whole read.
    void aParagraphReadAloneMatchesTheWholeRead_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("alone");
        // "before\n" [table a b | c d] "after\nend": the cells' text at 7, 9, 11 and 13, "after" at 16.
        QTest::newRow("typing before a table") << 3 << 0 << "xy" << false << true;
        QTest::newRow("typing at a paragraph's end") << 6 << 0 << "!" << false << true;
        // Positions 17 and 18 are the "ft" of "after", which starts at 16.
        QTest::newRow("deleting after a table") << 17 << 2 << "" << false << true;
        QTest::newRow("replacing in the last paragraph") << 23 << 2 << "NEW" << false << true;
        QTest::newRow("bold inside a paragraph") << 1 << 3 << "" << true << true;
        QTest::newRow("typing in a cell") << 7 << 0 << "z" << false << true;
        // The emptied cell still has its line feed, so its paragraph stays in the text and can be
        // read alone.
        QTest::newRow("emptying a cell") << 11 << 1 << "" << false << true;
        QTest::newRow("from a cell into the next") << 7 << 3 << "" << false << false;
        QTest::newRow("breaking a paragraph") << 2 << 0 << "\n" << false << false;
        // Position 21 is the separator between "after" (16 to 20) and "end" (22 to 24); removing
        // it merges two paragraphs.
        QTest::newRow("joining paragraphs") << 21 << 1 << "" << false << false;
        // "end" is the last paragraph and has no line feed, so deleting it leaves nothing of it in
        // the text. Unlike the emptied cell, this is expected to need the whole read.
        QTest::newRow("emptying a paragraph") << 22 << 3 << "" << false << false;
    }
    void aParagraphReadAloneMatchesTheWholeRead() {
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(bool, bold);
        QFETCH(bool, alone);
        QTextDocument document;
        const AttributedString text =
            concat({plain("before\n"), table(2, 2, {"a", "b", "c", "d"}), plain("after\nend")});
        DocumentConversion::write(text, document, appearance());
        auto reading = DocumentConversion::readWithPositions(document);
        // Guards the positions hard-coded in the rows: if the table took up a different number of
        // characters, the edits would hit other text than their names say.
        QCOMPARE(document.toRawText().mid(16, 5), QStringLiteral("after"));

        // A document reports where it changed once it has a layout, as the editor's has.
        document.documentLayout();
        // Connected after the write, so it records the edit alone. The pair is a start and an end
        // in the edited document: typing "xy" at 3 gives 3 and 5.
        std::optional<std::pair<int, int>> changed;
        connect(&document, &QTextDocument::contentsChange, this,
                [&](int from, int, int added) { changed = std::make_pair(from, from + added); });
        QTextCursor cursor(&document);
        // The edit block joins the removal and the insertion into one reported change. Without it
        // a replacement could arrive in pieces, and the lambda keeps only the latest range.
        cursor.beginEditBlock();
        cursor.setPosition(position);
        cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
        if (bold) {
            QTextCharFormat format;
            format.setFontWeight(QFont::Bold);
            cursor.mergeCharFormat(format);
        } else {
            // Inserting also removes the selection first, so an empty string makes this a plain
            // deletion.
            cursor.insertText(inserted);
        }
        cursor.endEditBlock();
        QVERIFY(changed);

        // The text and map passed in still describe the document before the edit, while the
        // document and the changed range are already the new ones.
        const auto paragraph = DocumentConversion::readParagraph(document, changed->first, changed->second,
                                                                 reading.text, reading.map);
        QCOMPARE(paragraph.has_value(), alone);
        // No value means the edit needs a whole read, so there is nothing to patch or compare.
        if (!paragraph)
            return;
        reading.text.replace(paragraph->replaced, paragraph->text);
        // Later segments have to shift along with the resized one. After "xy" is typed at 3, the
        // first cell's text moves from 7 to 9 and "after" from 16 to 18. The character count is
        // that of the edited document.
        reading.map.resizeSegment(paragraph->segment, paragraph->text.length(), document.characterCount());
        const auto whole = DocumentConversion::readWithPositions(document);
        QVERIFY(reading.text == whole.text);
        QCOMPARE(reading.map.segments().size(), whole.map.segments().size());
        for (qsizetype index = 0; index < whole.map.segments().size(); ++index) {
            const auto& read = reading.map.segments()[index];
            const auto& expected = whole.map.segments()[index];
            QCOMPARE(read.position, expected.position);
            QCOMPARE(read.offset, expected.offset);
            QCOMPARE(read.length, expected.length);
            QCOMPARE(read.endsWithLineFeed, expected.endsWithLineFeed);
        }
        QCOMPARE(reading.map.characterCount(), document.characterCount());
        // Includes the offset just past the last character, where a cursor at the end of the text
        // stands.
        for (qsizetype offset = 0; offset <= whole.text.length(); ++offset)
            QCOMPARE(reading.map.position(offset), whole.map.position(offset));
        for (int at = 0; at < document.characterCount(); ++at)
            QCOMPARE(reading.map.offset(at), whole.map.offset(at));
    }

    // A stored table is shown with at most 100 rows and 20 columns, whatever its cells say: a span stops at
    // them, a cell past them shows the table as plain paragraphs. Its text stays either way.
    void tablesAreShownWithinTheirBounds_data() {
        QTest::addColumn<int>("columns");      // the table's own column count
        QTest::addColumn<QList<int>>("cells"); // row, row span, column, column span of each cell
        QTest::newRow("a cell spanning 2,147,483,647")
            << 1 << QList<int>{0, std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max()};
        QTest::newRow("a cell spanning 1000 by 100") << 1 << QList<int>{0, 1000, 0, 100};
        QTest::newRow("a cell spanning 100 by 20") << 1 << QList<int>{0, 100, 0, 20};
        // The second cell starts at row 90, column 15, inside the 100 by 20 bounds, but its spans
        // run far beyond them; only 10 rows and 5 columns are left for it.
        QTest::newRow("spans past the grid's edge") << 2 << QList<int>{0, 1, 0, 1, 90, 65535, 15, 65535};
        QTest::newRow("a table of 65535 columns") << 65535 << QList<int>{0, 1, 0, 1};
        QList<int> tall;
        // Rows 100 to 149 start past the row limit, so this covers cells outside the bounds rather
        // than long spans.
        for (int row = 0; row < 150; ++row)
            tall << row << 1 << 0 << 1;
        QTest::newRow("150 rows") << 1 << tall;
        QList<int> wide;
        for (int column = 0; column < 30; ++column)
            wide << 0 << 1 << column << 1;
        QTest::newRow("30 columns") << 30 << wide;
    }
    void tablesAreShownWithinTheirBounds() {
        QFETCH(int, columns);
        QFETCH(QList<int>, cells);
        // All cells share this one owner, which makes them cells of a single table. Its column
        // count is then overwritten with the row's value, independently of where the cells lie.
        auto owner = RichTextTable::newTable(1);
        owner->numberOfColumns = columns;
        AttributedString text;
        // Each cell takes four numbers from the flat list. The texts are numbered x0, x1 and so
        // on, so a lost or reordered cell shows up in the final comparison.
        for (qsizetype index = 0; index + 3 < cells.size(); index += 4) {
            auto cell = RichTextTable::newCellBlock(owner, cells[index], cells[index + 2]);
            cell->rowSpan = cells[index + 1];
            cell->columnSpan = cells[index + 3];
            TextAttributes attributes;
            attributes.paragraphStyle = ParagraphStyle{.textBlocks = {cell}};
            text.append(AttributedString(QStringLiteral("x%1\n").arg(index / 4), attributes));
        }
        QTextDocument document;
        DocumentConversion::write(text, document, appearance());
        // A table shown as plain paragraphs has no table frame and passes through this loop
        // unchecked; the text comparison below still applies to it.
        for (QTextFrame* frame : document.rootFrame()->childFrames()) {
            if (const auto* table = qobject_cast<QTextTable*>(frame)) {
                QVERIFY2(table->rows() <= RichTextTable::maximumRows,
                         qPrintable(QString::number(table->rows())));
                QVERIFY2(table->columns() <= RichTextTable::maximumColumns,
                         qPrintable(QString::number(table->columns())));
            }
        }
        // Every cell's text, in order; a table shown adds the empty cells its grid has beyond them.
        QCOMPARE(QString(DocumentConversion::read(document).string()).remove(u'\n'),
                 QString(text.string()).remove(u'\n'));
    }

    void hugeTableBoundsAreShownAsParagraphs() {
        auto owner = RichTextTable::newTable(3);
        // Row 5,000,000 is far past the row limit although the table has a single cell, so a grid
        // sized by the row number would be enormous.
        auto cell = RichTextTable::newCellBlock(owner, 5'000'000, 0);
        TextAttributes attributes;
        attributes.paragraphStyle = ParagraphStyle{.textBlocks = {cell}};
        const AttributedString text(QStringLiteral("x\n"), attributes);
        QTextDocument document;
        DocumentConversion::write(text, document, appearance());
        // Compared with line feeds included, since paragraphs add no empty cells that would bring
        // extra ones.
        QCOMPARE(DocumentConversion::read(document).string(), text.string());
    }
};

// Supplies main() with the application object that fonts and document layout need. The moc output
// is included after it because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestDocumentConversion)
#include "tst_document_conversion.moc"
