/*
 * Tests headings, which are not stored as an attribute but recognised from the font: bold system
 * text at certain sizes. applyingHeading() sets that font and the space before the paragraph, and
 * headingLevel() reads the level back from the text. The tests cover both directions, then the
 * cases where headings meet code, table cells and storage. Since the font is the sole carrier of
 * the level, changing a size or the normalisation affects what counts as a heading in stored
 * texts.
 */
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "Support/TestSupport.h"

using namespace varnik;

namespace {

// Text in a single run with nothing but a font set, so that the font alone decides the level.
AttributedString textIn(const TextFont& font, const QString& string = QStringLiteral("Title")) {
    TextAttributes attributes;
    attributes.font = font;
    return AttributedString(string, attributes);
}

} // namespace

class HeadingsTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fontTest_data();
    void fontTest();
    void levelOfText();
    void rawValuesAndTitles();
    void applyingNoLevelKeepsItalicOnly();
    void applyingLevelToInlineCode();
    void headingInsideTableCell();
    void headingSurvivesStorage();
};

void HeadingsTests::fontTest_data() {
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    // QTest columns hold a plain int here, with 0 standing for no level; fontTest() turns it into
    // nullopt through headingLevelFromRawValue().
    QTest::addColumn<int>("level"); // 0: none
    // Both 22 and 20 points mean level one, but the 21 between them means none: the sizes are
    // compared with fixed values and not with ranges.
    QTest::newRow("bold 22") << 22.0 << true << 1;
    QTest::newRow("bold 20") << 20.0 << true << 1;
    QTest::newRow("bold 17") << 17.0 << true << 2;
    QTest::newRow("bold 15") << 15.0 << true << 3;
    QTest::newRow("regular 20") << 20.0 << false << 0;
    QTest::newRow("bold 21") << 21.0 << true << 0;
    QTest::newRow("bold 16") << 16.0 << true << 0;
    // Even a tiny deviation from 20 is no heading, so the comparison has no tolerance.
    QTest::newRow("bold 20.0001") << 20.0001 << true << 0;
    // Bold text at body size is plain emphasis and must not turn into a heading.
    QTest::newRow("bold body") << systemFontSize << true << 0;
}

void HeadingsTests::fontTest() {
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(int, level);
    const auto result = RichTextSerializer::headingLevelForFont(TextFont::system(size, bold));
    QCOMPARE(result, headingLevelFromRawValue(level));
    QCOMPARE(RichTextSerializer::headingLevelForFont(std::nullopt), std::nullopt);
}

void HeadingsTests::levelOfText() {
    QCOMPARE(RichTextSerializer::headingLevel(AttributedString()), std::nullopt);
    // "body" and the line break take 5 units, so the heading begins at index 5 and has 7 units.
    AttributedString text = textIn(TextFont::system(), QStringLiteral("body\n"));
    text.append(textIn(TextFont::system(17, true), QStringLiteral("Heading")));
    // A heading further down does not make the whole text one. Cutting out the range from 5 to 11
    // leaves just the heading, which is then recognised.
    QCOMPARE(RichTextSerializer::headingLevel(text), std::nullopt);
    QCOMPARE(RichTextSerializer::headingLevel(text.substring(TextRange{5, 7})),
             std::optional(HeadingLevel::two));
    QCOMPARE(RichTextSerializer::headingLevel(AttributedString(QStringLiteral("no font"))), std::nullopt);
}

void HeadingsTests::rawValuesAndTitles() {
    // Raw values run from 1 to 3, and the numbers on either side give nullopt instead of being
    // moved to the nearest level.
    QCOMPARE(headingLevelFromRawValue(0), std::nullopt);
    QCOMPARE(headingLevelFromRawValue(4), std::nullopt);
    QCOMPARE(headingLevelFromRawValue(3), std::optional(HeadingLevel::three));
    QCOMPARE(rawValue(HeadingLevel::two), 2);
    QCOMPARE(title(HeadingLevel::one), QStringLiteral("Heading 1"));
    QCOMPARE(title(HeadingLevel::three), QStringLiteral("Heading 3"));
    QCOMPARE(allHeadingLevels.front(), HeadingLevel::one);
}

void HeadingsTests::applyingNoLevelKeepsItalicOnly() {
    TextFont boldItalic = TextFont::system(20, true);
    boldItalic.italic = true;
    AttributedString text = textIn(boldItalic);
    ParagraphStyle spaced;
    spaced.paragraphSpacingBefore = 12;
    spaced.lineSpacing = 2;
    text.modify(text.wholeRange(), [&](TextAttributes& a) { a.paragraphStyle = spaced; });

    // Removing the level resets size and weight to those of body text and the space before the
    // paragraph from 12 to 0. Italic and the line spacing of 2 are not part of a heading and stay.
    const AttributedString body = RichTextSerializer::applyingHeading(std::nullopt, text);
    QCOMPARE(body.attributesAt(0).font,
             std::optional(TextFont{FontRole::system, systemFontSize, false, true}));
    QCOMPARE(body.attributesAt(0).paragraphStyleOrDefault().paragraphSpacingBefore, 0.0);
    QCOMPARE(body.attributesAt(0).paragraphStyleOrDefault().lineSpacing, 2.0);
    QCOMPARE(text.attributesAt(0).font, std::optional(boldItalic)); // the argument is unchanged
}

void HeadingsTests::applyingLevelToInlineCode() {
    const AttributedString code =
        CodeSyntax::applying(QStringLiteral("plaintext"), false, AttributedString(QStringLiteral("x = 1")));
    // A paragraph cannot be code and a heading at once. The language, the tint and the code colour
    // go, and the monospaced font gives way to the bold 17-point system font by which level two is
    // recognised.
    const AttributedString heading = RichTextSerializer::applyingHeading(HeadingLevel::two, code);
    const TextAttributes& a = heading.attributesAt(0);
    QVERIFY(!a.codeLanguage);
    QVERIFY(!a.codeBlock);
    QVERIFY(!a.backgroundColor);
    QVERIFY(!a.foregroundColor);
    QCOMPARE(a.font, std::optional(TextFont::system(17, true)));
    QCOMPARE(a.paragraphStyleOrDefault().paragraphSpacingBefore, 8.0);
    QCOMPARE(RichTextSerializer::headingLevel(heading), std::optional(HeadingLevel::two));
}

void HeadingsTests::headingInsideTableCell() {
    const AttributedString table = RichTextTable::make(1, 2);
    const AttributedString heading = RichTextSerializer::applyingHeading(HeadingLevel::one, table);
    const ParagraphStyle& style = heading.attributesAt(0).paragraphStyleOrDefault();
    // The text blocks tie the paragraph to its cell, so setting the heading's spacing must not
    // replace the rest of the paragraph style, or the text would fall out of the table.
    QCOMPARE(style.textBlocks, table.attributesAt(0).paragraphStyleOrDefault().textBlocks);
    QCOMPARE(style.paragraphSpacingBefore, 12.0);
    QCOMPARE(heading.attributesAt(0).font, std::optional(TextFont::system(20, true)));

    // Headings are not recognised inside cells: normalisation brings the paragraph back to body size.
    const AttributedString normal = RichTextSerializer::normalized(heading);
    // Just the size is reset. The text stays bold, which at body size no longer reads as a
    // heading.
    QCOMPARE(normal.attributesAt(0).font, std::optional(TextFont::system(systemFontSize, true)));
    // The paragraph after the table is a heading and stays one.
    QCOMPARE(normal.attributesAt(2).font, std::optional(TextFont::system(20, true)));
}

void HeadingsTests::headingSurvivesStorage() {
    for (const HeadingLevel level : allHeadingLevels) {
        // Runs through encoding and decoding, so the stored form has to keep both the size and the
        // spacing exactly enough for the level to be recognised again.
        const AttributedString heading =
            RichTextSerializer::applyingHeading(level, textIn(TextFont::system()));
        const auto decoded = RichTextSerializer::decode(RichTextSerializer::encode(heading).value());
        QVERIFY(decoded.ok());
        QCOMPARE(RichTextSerializer::headingLevel(*decoded), std::optional(level));
        QCOMPARE(decoded->attributesAt(0).paragraphStyleOrDefault().paragraphSpacingBefore,
                 headingSpacingBefore(level));
    }
    // The older 22-point size of level one is stored at 20 points.
    const auto old =
        RichTextSerializer::decode(RichTextSerializer::encode(textIn(TextFont::system(22, true))).value());
    // The level does not change by this, as 22 and 20 points both mean level one.
    QCOMPARE(old->attributesAt(0).font->pointSize, 20.0);
}

VARNIK_TEST_MAIN(HeadingsTests)
#include "tst_headings.moc"
