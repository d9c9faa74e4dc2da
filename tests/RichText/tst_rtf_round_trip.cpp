/*
 * Checks the way of rich text to RTF bytes and back at two levels. RtfWriter and RtfReader alone
 * must return the text exactly, while RichTextSerializer normalizes the text and enforces size
 * limits, so its results are compared with the normalized text. Other tests feed in RTF from other
 * programs, malformed bytes and table definitions with extreme numbers. Reading creates new block
 * objects, so tables and quotes are compared by structure and not by pointer.
 */
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "RichText/RichTextTestSupport.h"
#include "RichText/RtfDialect.h"
#include "RichText/RtfReader.h"
#include "RichText/RtfWriter.h"
#include "Support/TestSupport.h"

#include <QUrl>

using namespace varnik;

namespace {

TextAttributes body(bool bold = false, bool italic = false) {
    TextAttributes attributes;
    attributes.font = TextFont::system();
    attributes.font->bold = bold;
    attributes.font->italic = italic;
    return attributes;
}

// What the writer and reader must agree on exactly: the text as the reader gives it back.
AttributedString readBack(const AttributedString& text) {
    auto read = RtfReader::read(RtfWriter::write(text));
    if (!read.ok())
        return AttributedString(QStringLiteral("<read failed>"));
    return *read;
}

} // namespace

class RtfRoundTripTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainStringSurvivesExactly_data();
    void plainStringSurvivesExactly();
    void attributesSurvive();
    void tablesSurviveWithTheirIdentity();
    void encodeDecodeGivesTheNormalizedText();
    void readsOtherWritersRtf();
    void readsStandardTables();
    void keepsListMarkers_data();
    void keepsListMarkers();
    void refusesBadInput_data();
    void refusesBadInput();
    void readsNumbersOfBlockDefinitions_data();
    void readsNumbersOfBlockDefinitions();
    void tablesStayWithinTheirBounds_data();
    void tablesStayWithinTheirBounds();
    void standardTablesStayWithinTheirColumns();
    void sizeLimitsOfStoredBytes();
    void encodingOverTheByteLimitFails();
    void richTextFallsBack();
    void normalization();
    void canOpenLink_data();
    void canOpenLink();
};

void RtfRoundTripTests::plainStringSurvivesExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("Hello, world.");
    QTest::newRow("line feeds") << QStringLiteral("one\ntwo\n\nthree\n");
    // The three kinds of line ending must stay distinct: none may be turned into a plain line feed
    // on the way.
    QTest::newRow("carriage returns") << QStringLiteral("a\rb\r\nc\n\r");
    QTest::newRow("separators") << QString::fromUtf16(u"a\u2028b\u2029c");
    QTest::newRow("surrogate pairs") << QString::fromUtf16(u"\U0001F600 flag \U0001F1E9\U0001F1EA");
    // A letter stands between the two halves, so they form no pair. They are built from QChar
    // because they are not valid text on their own, and a detour through UTF-8 would replace them.
    QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00);
    // Text that looks like RTF must be escaped by the writer; otherwise the reader would take it
    // for groups and control words.
    QTest::newRow("braces and backslashes")
        << QStringLiteral("{\\rtf1 \\par} \\u123 \\'41 {\\*\\varnikcode x}");
    QTest::newRow("nul and controls") << QString::fromUtf16(u"a\u0000b\u0001\u001F\u007F\t");
    // Without an attachment attribute U+FFFC is an ordinary character and stays. Normalization
    // removes the one that carries the attribute.
    QTest::newRow("attachment character") << QString::fromUtf16(u"before\uFFFCafter");
    QTest::newRow("non latin") << QString::fromUtf16(u"Grüße, Привет, こんにちは, مرحبا, é\u0301");
    // RTF swallows one space after a control word, so a leading space is lost unless the writer
    // separates it from the word before.
    QTest::newRow("spaces") << QStringLiteral("  leading and trailing  ");
    QTest::newRow("quotes") << QStringLiteral("\"quoted\" 'single' ;semicolon;");
}

void RtfRoundTripTests::plainStringSurvivesExactly() {
    QFETCH(QString, text);
    const AttributedString original(text, body());
    const AttributedString back = readBack(original);
    QCOMPARE(back.string(), text);
    QCOMPARE(test::describeRuns(back), test::describeRuns(original));
    QVERIFY(back == original);

    // Through the stored form too, with a code run on part of it.
    AttributedString withCode = original;
    // The code run covers the one unit at index 1. In the surrogate pair row that is the second
    // half of the first emoji, so the run boundary splits a pair and the text must still come back
    // whole.
    if (text.size() > 2)
        withCode = [&] {
            AttributedString copy = original;
            copy.replace(TextRange{1, 1}, CodeSyntax::applying(QStringLiteral("plaintext"), false,
                                                               original.substring(TextRange{1, 1})));
            return copy;
        }();
    const auto stored = RichTextSerializer::encode(withCode);
    QVERIFY(stored.ok());
    const auto decoded = RichTextSerializer::decode(*stored);
    QVERIFY(decoded.ok());
    QCOMPARE(decoded->string(), text);
    // Encoding stores the normalized text, so the decoded runs are compared with that and not with
    // withCode itself.
    QCOMPARE(test::describeRuns(*decoded), test::describeRuns(RichTextSerializer::normalized(withCode)));
}

void RtfRoundTripTests::attributesSurvive() {
    AttributedString text;
    text.append(QStringLiteral("Bold italic "), body(true, true));
    TextAttributes decorated = body();
    decorated.underline = true;
    decorated.strikethrough = true;
    // An RTF colour table has entries for red, green and blue. The alpha value here and the
    // semantic colour below need more than that to survive.
    decorated.foregroundColor = TextColor::rgba(0x12, 0x34, 0x56, 0x78);
    decorated.backgroundColor = TextColor::semantic(SemanticColor::quaternaryLabel);
    text.append(QStringLiteral("decorated "), decorated);
    TextAttributes link = body();
    // Quotes end a field's address, and braces and backslashes are RTF syntax, so the address must
    // be escaped in both respects.
    link.link = QString::fromUtf16(u"https://example.com/a \"b\" {c} \\d ü");
    text.append(QStringLiteral("a link"), link);
    TextAttributes heading;
    heading.font = TextFont::system(20, true);
    ParagraphStyle spaced;
    spaced.paragraphSpacingBefore = 12;
    spaced.lineSpacing = 3;
    heading.paragraphStyle = spaced;
    text.append(QStringLiteral("\nHeading\n"), heading);
    TextAttributes mono;
    mono.font = TextFont::monospaced();
    text.append(QStringLiteral("let x = 1"), mono);
    // A run without a font must come back without one, not with the default font filled in.
    TextAttributes noFont;
    text.append(QStringLiteral(" no font"), noFont);
    TextAttributes quoted = body();
    ParagraphStyle inQuote;
    inQuote.textBlocks = {std::make_shared<TextBlock>()};
    quoted.paragraphStyle = inQuote;
    text.append(QStringLiteral("\nquote\n"), quoted);

    const AttributedString back = readBack(text);
    QCOMPARE(test::describeRuns(back), test::describeRuns(text));
    // The quote's block is a new object after reading, so equality by pointer would fail although
    // the text is the same.
    QVERIFY(test::sameUpToBlockIdentity(back, text));
}

void RtfRoundTripTests::tablesSurviveWithTheirIdentity() {
    AttributedString text(QStringLiteral("Before\n"), body());
    text.append(RichTextTable::make(2, 3));
    text.append(QStringLiteral("Between\n"), body());
    text.append(RichTextTable::make(1, 2));
    // Content in a cell of the first table, over two paragraphs.
    const auto cells = RichTextTable::cells(
        text, asTableCell(text.attributesAt(7).paragraphStyle->textBlocks.front())->table.get());
    QCOMPARE(cells.size(), 6);
    AttributedString cellText(QStringLiteral("x\ny"), text.attributesAt(cells[4].range.location));
    // Inserting before the line feed of cells[4], which is row 1, column 1, makes "x\ny\n": two
    // paragraphs that must still count as one cell after reading.
    text.replace(TextRange{cells[4].range.location, 0}, cellText);

    const AttributedString back = readBack(text);
    QVERIFY(test::sameUpToBlockIdentity(back, text));
    const auto table = asTableCell(back.attributesAt(7).paragraphStyle->textBlocks.front())->table;
    // Six cells show that both paragraphs again share a block and that the second table was not
    // merged in. The minimum width is that of the wider table, 3 * 120 = 360.
    QCOMPARE(RichTextTable::cells(back, table.get()).size(), 6);
    QCOMPARE(RichTextTable::minimumWidth(back), 360.0);
}

// Mixes a code paragraph, code within a line and a table, because normalization and the writer
// have to work together on all of them.
void RtfRoundTripTests::encodeDecodeGivesTheNormalizedText() {
    AttributedString text(QStringLiteral("Intro\n"), body());
    text.append(CodeSyntax::applying(QStringLiteral("javascript"), true,
                                     AttributedString(QStringLiteral("const a = 1; // note\n"))));
    text.append(QStringLiteral("and "), body());
    text.append(
        CodeSyntax::applying(QStringLiteral("plaintext"), false, AttributedString(QStringLiteral("x+y"))));
    text.append(RichTextTable::make(2, 2));

    const auto stored = RichTextSerializer::encode(text);
    QVERIFY(stored.ok());
    const auto decoded = RichTextSerializer::decode(*stored);
    QVERIFY(decoded.ok());
    const AttributedString expected = RichTextSerializer::normalized(text);
    QCOMPARE(test::describeRuns(*decoded), test::describeRuns(expected));
    QVERIFY(test::sameUpToBlockIdentity(*decoded, expected));
    // Writing again gives the same bytes: the writer is deterministic and normalisation idempotent.
    QCOMPARE(RichTextSerializer::encode(*decoded).value(), stored.value());
}

void RtfRoundTripTests::readsOtherWritersRtf() {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2761\n"
        "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fnil\\fcharset0 Menlo-Regular;}\n"
        "{\\colortbl;\\red255\\green255\\blue255;\\red200\\green0\\blue0;}\n"
        "{\\*\\expandedcolortbl;;\\csgenericrgb\\c100000;}\n"
        "{\\info{\\title Ignored}{\\author Someone}}\n"
        "{\\*\\unknowndestination with {nested} text}\n"
        "\\pard\\tx560\\pardirnatural\\partightenfactor0\n"
        "\\f0\\fs24 \\cf2 Caf\\'e9 \\b bold\\b0  \\uc1\\u8212\\'97 dash \\uc2\\u8364 xx euro\\\n"
        "{\\field{\\*\\fldinst{HYPERLINK \"https://example.com\"}}{\\fldrslt link}}\n"
        "\\f1 code\\par\n"
        "{\\pict\\pngblip 89504e47}"
        "tail\\line end}";
    const auto read = RtfReader::read(rtf);
    QVERIFY(read.ok());
    QCOMPARE(read->string(),
             QString::fromUtf16(u"Café bold \u2014 dash \u20AC euro\nlinkcode\ntail\u2028end"));
    // The colour table starts with an empty entry for the automatic colour, so \cf2 names the
    // second colour written out: 200, 0, 0.
    QCOMPARE(read->attributesAt(0).foregroundColor, std::optional(TextColor::rgba(200, 0, 0)));
    QVERIFY(read->attributesAt(5).font->bold);
    const qsizetype linkAt = read->string().indexOf(QStringLiteral("link"));
    QCOMPARE(read->attributesAt(linkAt).link, std::optional(QStringLiteral("https://example.com")));
    // The character right after "link" is the "c" of "code". The link must end with its field's
    // group.
    QVERIFY(!read->attributesAt(linkAt + 4).link);
    // Menlo is declared as \fnil, which names no family, so the font's name has to show that it is
    // monospaced.
    QVERIFY(read->attributesAt(read->string().indexOf(QStringLiteral("code"))).font->isFixedPitch());

    // After decoding, the monospaced run becomes code of language "auto".
    const auto decoded = RichTextSerializer::decode(rtf);
    QVERIFY(decoded.ok());
    QCOMPARE(CodeSyntax::language(*decoded, decoded->string().indexOf(QStringLiteral("code"))),
             std::optional(QStringLiteral("auto")));
}

void RtfRoundTripTests::keepsListMarkers_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // The item's marker is in a group of its own before the item's text.
    QTest::newRow("bullets, this desktop's writer")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\n"
                      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext "
                      "\\'01\\uc0\\u8226 ;}}}}\n"
                      "\\pard\\ls1\\ilvl0 {\\listtext\t\\uc0\\u8226 \t}one\\\n"
                      "{\\listtext\t\\uc0\\u8226 \t}two\\\n"
                      "\\ilvl1 {\\listtext\t\\uc0\\u8259 \t}nested}")
        << QString::fromUtf8("\t•\tone\n\t•\ttwo\n\t⁃\tnested");
    // The marker's group ends with \tab, which becomes the tab between the number and the item.
    QTest::newRow("numbers")
        << QByteArray("{\\rtf1\\ansi\\pard{\\listtext 1.\\tab}first\\par{\\listtext 2.\\tab}second}")
        << QStringLiteral("1.\tfirst\n2.\tsecond");
    // Word writes its bullet in the Symbol font's private character, with a byte for older readers.
    QTest::newRow("symbol-font bullet")
        << QByteArray("{\\rtf1\\ansi\\uc1{\\listtext\\pard\\plain\\f3\\fs20 \\u61623\\'b7\\tab}item\\par"
                      "{\\pntext\\f1\\'b7\\tab}old item}")
        << QString::fromUtf8("•\titem\n•\told item");
}

void RtfRoundTripTests::keepsListMarkers() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    const auto read = RtfReader::read(rtf);
    QVERIFY(read.ok());
    QCOMPARE(read->string(), expected);
}

void RtfRoundTripTests::readsStandardTables() {
    // \cell ends a cell and \par starts a new paragraph inside it, so "B" and "more" belong to one
    // cell. The two rows are defined separately and must be joined into one table, which makes D
    // the cell at row 1, column 1.
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\n"
                           "\\trowd\\cellx2000\\cellx4000\n"
                           "\\pard\\intbl A\\cell B\\par more\\cell\\row\n"
                           "\\trowd\\cellx2000\\cellx4000\n"
                           "\\pard\\intbl C\\cell D\\cell\\row\n"
                           "\\pard After\\par}";
    const auto read = RtfReader::read(rtf);
    QVERIFY(read.ok());
    QCOMPARE(read->string(), QStringLiteral("A\nB\nmore\nC\nD\nAfter\n"));
    QVERIFY(RichTextSerializer::containsTable(*read));
    const auto cell = read->attributesAt(0).paragraphStyle->lastTableCell();
    QCOMPARE(cell->table->numberOfColumns, 2);
    const auto cells = RichTextTable::cells(*read, cell->table.get());
    QCOMPARE(cells.size(), 4);
    QCOMPARE(cells[1].range.length, 7); // "B\nmore\n"
    QCOMPARE(cells[3].block->startingRow, 1);
    QCOMPARE(cells[3].block->startingColumn, 1);
    // \pard without \intbl leaves the table, so the last paragraph must not carry a cell block.
    QVERIFY(!read->attributesAt(read->string().indexOf(QStringLiteral("After")))
                 .paragraphStyleOrDefault()
                 .hasTableCell());
    // 2000 twips = 100 points wide: 83 points of content.
    QCOMPARE(cells[0].block->contentWidth().value, 83.0);
}

// The rows go from no RTF at all to RTF that breaks off. In the last one the braces are balanced,
// so it is the depth that gets refused; a reader that calls itself for each group would run out of
// stack.
void RtfRoundTripTests::refusesBadInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not rtf") << QByteArray("Hello, world");
    QTest::newRow("json") << QByteArray("{\"rtf\": 1}");
    QTest::newRow("truncated") << QByteArray("{\\rtf1\\ansi Hello {\\b world");
    QTest::newRow("only opening") << QByteArray("{\\rtf");
    QTest::newRow("deep nesting") << QByteArray("{\\rtf1 ") + QByteArray(100'000, '{') +
                                         QByteArray(100'000, '}') + '}';
}

void RtfRoundTripTests::refusesBadInput() {
    QFETCH(QByteArray, bytes);
    const auto decoded = RichTextSerializer::decode(bytes);
    QVERIFY(!decoded.ok());
    // The error comes from the reader, unlike the one for too many bytes. Showing the same bytes
    // must not fail: richText gives the fallback text.
    QVERIFY(decoded.error().isDomain<RtfReaderError>());
    const AttributedString shown = RichTextSerializer::richText(bytes, QStringLiteral("fallback"));
    QCOMPARE(shown.string(), QStringLiteral("fallback"));
}

void RtfRoundTripTests::readsNumbersOfBlockDefinitions_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("row");         // -1: the key is ignored and the default (0) stays
    QTest::addColumn<double>("width");    // the cell's "w"; NaN: ignored
    QTest::addColumn<bool>("percentage"); // whether "w" is a percentage
    const double ignored = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("as written") << "row=3;w=82.5" << 3 << 82.5 << false;
    QTest::newRow("percentage") << "row=0;w=100%" << 0 << 100.0 << true;
    QTest::newRow("sign and exponent") << "row=+2;w=-1.5e1" << 2 << -15.0 << false;
    // Spaces around a number are dropped, while anything else before or after it, as in "5x",
    // makes the key ignored.
    QTest::newRow("spaces around") << "row= 4 ;w= 7 " << 4 << 7.0 << false;
    QTest::newRow("two signs") << "row=+-2;w=+-1" << -1 << ignored << false;
    QTest::newRow("not numbers") << "row=two;w=wide" << -1 << ignored << false;
    QTest::newRow("empty") << "row=;w=%" << -1 << ignored << false;
    QTest::newRow("trailing text") << "row=5x;w=5pt" << -1 << ignored << false;
    // U+0663 is a decimal digit in Unicode, so a test for digits in general would accept it. Only
    // ASCII digits may count.
    const QString arabicThree(QChar(0x663));
    QTest::newRow("other digits") << "row=" + arabicThree + ";w=" + arabicThree << -1 << ignored << false;
    // The row does not fit into an int, and 1e999 overflows a double to infinity. Both are
    // ignored, not cut to the largest value.
    QTest::newRow("out of range") << "row=99999999999;w=1e999" << -1 << ignored << false;
}

void RtfRoundTripTests::readsNumbersOfBlockDefinitions() {
    QFETCH(QString, keys);
    QFETCH(int, row);
    QFETCH(double, width);
    QFETCH(bool, percentage);
    // The cell's key table=0 is an index into the blocks parsed so far, so the table has to come
    // first in this list.
    const QList<std::shared_ptr<TextBlock>> blocks{
        RtfDialect::parseBlockDefinition(QStringLiteral("table;cols=2"), {})};
    QVERIFY(blocks.front());
    const auto block = RtfDialect::parseBlockDefinition(QStringLiteral("cell;table=0;") + keys, blocks);
    QVERIFY(block);
    QCOMPARE(block->kind(), TextBlock::Kind::tableCell);
    // The marker -1 turns into 0 here, the starting row that stays when the key is ignored.
    QCOMPARE(static_cast<const TableCellBlock&>(*block).startingRow, std::max(row, 0));
    const BlockValue stored = block->geometry.dimensions[int(BlockDimension::width)];
    // NaN is not equal to itself, so it has to be detected this way and can't be compared with the
    // stored width.
    if (std::isnan(width)) {
        QCOMPARE(stored, BlockValue());
    } else {
        QCOMPARE(stored.value, width);
        QCOMPARE(stored.type == BlockValueType::percentage, percentage);
    }
}

// Stored bytes name a table's columns and its cells' spans: whatever they say, a table has at most 20
// columns and a span stops at 100 rows and 20 columns.
void RtfRoundTripTests::tablesStayWithinTheirBounds_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rowSpan");
    QTest::addColumn<int>("columnSpan");
    QTest::newRow("as written") << "cols=3"
                                << "row=1;rowSpan=2;col=1;colSpan=2" << 3 << 2 << 2;
    QTest::newRow("the whole grid") << "cols=20"
                                    << "row=0;rowSpan=100;col=0;colSpan=20" << 20 << 100 << 20;
    // The span's limit is the largest grid, not this table: with one column the column span still
    // becomes 20.
    QTest::newRow("spans of 2,147,483,647")
        << "cols=1"
        << "row=0;rowSpan=2147483647;col=0;colSpan=2147483647" << 1 << 100 << 20;
    // A span also ends at the grid's edge: from row 90 there are 100 - 90 = 10 rows left, and from
    // column 15 there are 20 - 15 = 5 columns.
    QTest::newRow("spans past the grid's edge")
        << "cols=20"
        << "row=90;rowSpan=65535;col=15;colSpan=65535" << 20 << 10 << 5;
    // Row 150 leaves no rows at all, and 100 - 150 would be negative; the span stays at 1.
    QTest::newRow("a cell past the last row") << "cols=2"
                                              << "row=150;rowSpan=3;col=1;colSpan=1" << 2 << 1 << 1;
    QTest::newRow("spans under 1") << "cols=2"
                                   << "row=0;rowSpan=0;col=0;colSpan=-4" << 2 << 1 << 1;
    QTest::newRow("65535 columns") << "cols=65535"
                                   << "row=0;col=0" << 20 << 1 << 1;
    QTest::newRow("no columns") << "cols=-3"
                                << "row=0;col=0" << 1 << 1 << 1;
}

void RtfRoundTripTests::tablesStayWithinTheirBounds() {
    QFETCH(QString, table);
    QFETCH(QString, cell);
    QFETCH(int, columns);
    QFETCH(int, rowSpan);
    QFETCH(int, columnSpan);
    // The first definition is the table at index 0 and the second the cell at index 1, so
    // \varnikblk1 puts the paragraph into the cell. \pard takes "End" out of it again.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fswiss sans-serif;}\n"
        "{\\*\\varnikblocks{\\varnikblock table;" +
        table.toLatin1() + "}{\\varnikblock cell;table=0;" + cell.toLatin1() +
        "}}\n\\pard\\varnikblk1\n\\plain\\f0\\fs26 Cell\\par\n\\pard\n\\plain\\f0\\fs26 End}";
    const auto read = RtfReader::read(rtf);
    QVERIFY(read.ok());
    QCOMPARE(read->string(), QStringLiteral("Cell\nEnd"));
    const auto block = read->attributesAt(0).paragraphStyleOrDefault().lastTableCell();
    QVERIFY(block);
    QCOMPARE(block->table->numberOfColumns, columns);
    QCOMPARE(block->rowSpan, rowSpan);
    QCOMPARE(block->columnSpan, columnSpan);
}

void RtfRoundTripTests::standardTablesStayWithinTheirColumns() {
    // There is no \cellx, so the number of columns has to come from the 30 cells themselves. The
    // table stops at the maximum of 20 columns.
    QByteArray row = "\\trowd\\pard\\intbl";
    for (int column = 0; column < 30; ++column)
        row += " c" + QByteArray::number(column) + "\\cell";
    const auto read =
        RtfReader::read("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\n" + row + "\\row\n\\pard After\\par}");
    QVERIFY(read.ok());
    QVERIFY(read->string().startsWith(QStringLiteral("c0\nc1\n")));
    const auto cell = read->attributesAt(0).paragraphStyleOrDefault().lastTableCell();
    QVERIFY(cell);
    QCOMPARE(cell->table->numberOfColumns, RichTextTable::maximumColumns);
}

void RtfRoundTripTests::sizeLimitsOfStoredBytes() {
    // The filler sits in an unknown starred group, which the reader skips. The text remains
    // "Hello" whatever the size, so the number of bytes alone decides.
    const QByteArray head = "{\\rtf1 Hello{\\*\\padding ";
    const QByteArray tail = "}}";
    QByteArray exact =
        head + QByteArray(EntryContentLimit::maximumEncodedSize - head.size() - tail.size(), 'x') + tail;
    QCOMPARE(exact.size(), EntryContentLimit::maximumEncodedSize);
    const auto decoded = RichTextSerializer::decode(exact);
    QVERIFY(decoded.ok());
    QCOMPARE(decoded->string(), QStringLiteral("Hello"));

    // One byte more than the limit is refused, and with another error than the reader's.
    const QByteArray over =
        head + QByteArray(EntryContentLimit::maximumEncodedSize - head.size() - tail.size() + 1, 'x') + tail;
    const auto refused = RichTextSerializer::decode(over);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error().domain(), QStringLiteral("EntryServiceError"));
    // Shown as the fallback without an attempt to decode.
    QCOMPARE(RichTextSerializer::richText(over, QStringLiteral("plain")).string(), QStringLiteral("plain"));
}

void RtfRoundTripTests::encodingOverTheByteLimitFails() {
    // 10,000 characters, each a letter with 20 combining marks: within the text limits (410,000 UTF-8
    // bytes), but every mark costs 6 bytes of RTF.
    QString character = QStringLiteral("a");
    for (int mark = 0; mark < 20; ++mark)
        character += QChar(0x0301);
    // A letter and its marks count as one character, which gives 10,000 characters of 1 + 20 * 2 =
    // 41 bytes in UTF-8. As RTF the 200,000 marks take 1,200,000 bytes, so the limit can be
    // checked only after writing.
    const QString text = character.repeated(10'000);
    QVERIFY(EntryContentLimit::isWithinLimits(text));
    const auto stored = RichTextSerializer::encode(AttributedString(text, body()));
    QVERIFY(!stored.ok());
    QCOMPARE(stored.error().domain(), QStringLiteral("EntryServiceError"));

    // One character over the text limit of 10,000 is refused too, although its RTF would be short.
    const auto tooLong = RichTextSerializer::encode(AttributedString(QString(10'001, u'x'), body()));
    QVERIFY(!tooLong.ok());
    QCOMPARE(tooLong.error().domain(), QStringLiteral("EntryServiceError"));
}

void RtfRoundTripTests::richTextFallsBack() {
    // Without stored bytes the plain text is shown in the system font and with no paragraph style.
    const AttributedString plain = RichTextSerializer::richText(std::nullopt, QStringLiteral("short"));
    QCOMPARE(plain.string(), QStringLiteral("short"));
    QCOMPARE(plain.attributesAt(0).font, std::optional(TextFont::system()));
    QVERIFY(!plain.attributesAt(0).paragraphStyle);

    const QByteArray stored =
        RichTextSerializer::encode(AttributedString(QStringLiteral("stored"), body())).value();
    QCOMPARE(RichTextSerializer::richText(stored, QStringLiteral("ignored")).string(),
             QStringLiteral("stored"));

    // The plain text is over the limit of 10,000, so the stored bytes are left aside although they
    // are valid. What appears is its first 500 characters and an ellipsis.
    const QString longText(10'001, u'y');
    const AttributedString preview = RichTextSerializer::richText(stored, longText);
    QCOMPARE(preview.string(), QString(500, u'y') + QChar(0x2026));

    QCOMPARE(RichTextSerializer::richText(QByteArray("garbage"), QStringLiteral("fallback")).string(),
             QStringLiteral("fallback"));
}

void RtfRoundTripTests::normalization() {
    QVERIFY(RichTextSerializer::normalized(AttributedString()).isEmpty());

    // The attachment's character is removed with its attribute, so "a" and "b" become neighbours.
    AttributedString attached(QStringLiteral("a"), body());
    TextAttributes attachment = body();
    attachment.attachment = QStringLiteral("file");
    attached.append(QString(QChar(0xFFFC)), attachment);
    attached.append(QStringLiteral("b"), body());
    QCOMPARE(RichTextSerializer::normalized(attached).string(), QStringLiteral("ab"));

    // Outside a table a size of 22 becomes 20, the size a heading has, and the text colour is
    // dropped. Bold and italic stay.
    TextAttributes old;
    old.font = TextFont{FontRole::system, 22, true, true};
    old.foregroundColor = TextColor::rgba(1, 2, 3);
    const AttributedString outside =
        RichTextSerializer::normalized(AttributedString(QStringLiteral("Title"), old));
    QCOMPARE(outside.attributesAt(0).font, std::optional(TextFont{FontRole::system, 20, true, true}));
    QVERIFY(!outside.attributesAt(0).foregroundColor);

    // The same font inside a cell goes back to the system size: a cell has no headings.
    AttributedString table = RichTextTable::make(1, 1);
    table.modify(TextRange{0, 1}, [&](TextAttributes& a) { a.font = old.font; });
    const AttributedString inside = RichTextSerializer::normalized(table);
    QCOMPARE(inside.attributesAt(0).font,
             std::optional(TextFont{FontRole::system, systemFontSize, true, true}));
}

// The value may be a string or a QUrl, and anything else, such as a number, is refused. The scheme
// is compared without regard to case, and text without one is refused, not completed.
void RtfRoundTripTests::canOpenLink_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("https capitals") << QVariant(QStringLiteral("HTTPS://example.com")) << true;
    QTest::newRow("http url") << QVariant(QUrl(QStringLiteral("http://example.com"))) << true;
    QTest::newRow("mailto") << QVariant(QStringLiteral("mailto:someone@example.com")) << true;
    QTest::newRow("ftp") << QVariant(QStringLiteral("ftp://example.com")) << false;
    QTest::newRow("no scheme") << QVariant(QStringLiteral("example.com/page")) << false;
    QTest::newRow("number") << QVariant(42) << false;
    QTest::newRow("javascript") << QVariant(QStringLiteral("javascript:alert(1)")) << false;
}

void RtfRoundTripTests::canOpenLink() {
    QFETCH(QVariant, value);
    QFETCH(bool, expected);
    QCOMPARE(RichTextSerializer::canOpenLink(value), expected);
}

VARNIK_TEST_MAIN(RtfRoundTripTests)
#include "tst_rtf_round_trip.moc"
