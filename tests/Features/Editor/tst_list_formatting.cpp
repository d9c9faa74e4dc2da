/*
 * Checks what ListFormatting::marking() does to a text and to the selection in it. It is given
 * rich text, a range and a marker, and gives back the new text together with the range to select
 * afterwards; both are compared, because markers put in or taken out shift every offset behind
 * them. The rows write selections as strings rather than offsets, so a row shows directly what
 * stays selected. The remaining tests cover a bare caret, the panel's choice of markers and the
 * text of single markers.
 */
#include "Features/Editor/ListFormatting.h"
#include "RichText/RichTextSerializer.h"

#include <QTest>

using namespace varnik;

Q_DECLARE_METATYPE(varnik::ListMarker)

class TestListFormatting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Lines broken with Shift+Return (U+2028) are lines as much as paragraphs are.
    void listsActOnEveryLineTheSelectionTouches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected"); // the selection: the first place of this in the text
        QTest::addColumn<ListMarker>("marker");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("expectedSelection");
        const ListMarker bullet = ListMarker::bullet;

        const QString ls(QChar::LineSeparator);
        // The selection starts and ends inside a line, yet both lines get a whole marker. Its
        // start moves back to take in the first bullet, while its end stays behind "thr".
        QTest::newRow("paragraphs") << "one\ntwo\nthree"
                                    << "wo\nthr" << bullet << QString::fromUtf8("one\n• two\n• three")
                                    << QString::fromUtf8("• two\n• thr");
        QTest::newRow("line breaks") << "Seeds to buy:" + ls + "Tomatoes" + ls + "Basil"
                                     << "Tomatoes" + ls + "Basil" << bullet
                                     << QString::fromUtf8("Seeds to buy:") + ls +
                                            QString::fromUtf8("• Tomatoes") + ls +
                                            QString::fromUtf8("• Basil")
                                     << QString::fromUtf8("• Tomatoes") + ls + QString::fromUtf8("• Basil");
        // One selected letter is enough to mark its line, and the line separators on both sides
        // bound it: "one" and "three" stay as they are.
        QTest::newRow("inside one broken line")
            << "one" + ls + "two" + ls + "three"
            << "w" << bullet << "one" + ls + QString::fromUtf8("• two") + ls + "three"
            << QString::fromUtf8("• tw");
        QTest::newRow("both kinds") << "a" + ls + "b\nc\nd"
                                    << "a" + ls + "b\nc" << bullet
                                    << QString::fromUtf8("• a") + ls + QString::fromUtf8("• b\n• c\nd")
                                    << QString::fromUtf8("• a") + ls + QString::fromUtf8("• b\n• c");
        // The selection starts behind the first bullet, and that bullet still goes, since the
        // whole line is acted on.
        QTest::newRow("removed over line breaks")
            << QString::fromUtf8("Seeds to buy:") + ls + QString::fromUtf8("• Tomatoes") + ls +
                   QString::fromUtf8("• Basil")
            << "Tomatoes" + ls + QString::fromUtf8("• Bas") << ListMarker::none
            << "Seeds to buy:" + ls + "Tomatoes" + ls + "Basil"
            << "Tomatoes" + ls + "Bas";
        // The panel's other kinds: numbers and letters count the lines from the first one acted on, and a
        // line's old marker gives way to the new one.
        QTest::newRow("numbered") << "one\ntwo\nthree"
                                  << "one\ntwo\nthree" << ListMarker::numbered << "1. one\n2. two\n3. three"
                                  << "1. one\n2. two\n3. three";
        QTest::newRow("lettered") << "x\ny"
                                  << "x\ny" << ListMarker::lettered << "a. x\nb. y"
                                  << "a. x\nb. y";
        // The selection ends at the very start of the second line, and that line counts as
        // touched. Its end then lies behind the new "2. ".
        QTest::newRow("bullets become numbers") << QString::fromUtf8("• one\n• two") << "one\n"
                                                << ListMarker::numbered << "1. one\n2. two"
                                                << "1. one\n2. ";
        // Only the line acted on changes: its neighbours keep "1." and "3." although the number
        // between them is gone.
        QTest::newRow("numbers become circles")
            << "1. one\n2. two\n3. three"
            << "two" << ListMarker::circle << QString::fromUtf8("1. one\n◦ two\n3. three")
            << QString::fromUtf8("◦ two");
        // A line that already has the chosen marker keeps just one, neither losing it nor getting
        // a second.
        QTest::newRow("squares and dashes") << QString::fromUtf8("– a\n▪ b") << "a\n▪ b" << ListMarker::square
                                            << QString::fromUtf8("▪ a\n▪ b") << QString::fromUtf8("▪ a\n▪ b");
        // The selection ends inside the marker "10. ", which is removed, so its end falls back to
        // the start of that line. The markers are of different lengths, three and four characters.
        QTest::newRow("numbers taken away") << "9. nine\n10. ten"
                                            << "nine\n10" << ListMarker::none << "nine\nten"
                                            << "nine\n";
    }
    void listsActOnEveryLineTheSelectionTouches() {
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(ListMarker, marker);
        QFETCH(QString, expected);
        QFETCH(QString, expectedSelection);
        // indexOf takes the first place, so a row's `selected` has to occur first where it is
        // meant.
        const qsizetype at = text.indexOf(selected);
        QVERIFY(at >= 0);
        const auto outcome = ListFormatting::marking(RichTextSerializer::plainRichText(text),
                                                     TextRange{at, selected.size()}, marker);
        QCOMPARE(outcome.text.string(), expected);
        QCOMPARE(outcome.text.string().mid(outcome.selection.location, outcome.selection.length),
                 expectedSelection);
    }

    // With a caret, the caret's line takes the marker and the caret stays by the same character.
    void aCaretMarksItsLine() {
        const QString text = QStringLiteral("one\ntwo");
        // Offset 6 is before the "o" of "two". The marker "1. " adds three characters ahead of it,
        // which gives 9, and the count starts at 1 although the line is the text's second.
        const auto outcome = ListFormatting::marking(RichTextSerializer::plainRichText(text), TextRange{6, 0},
                                                     ListMarker::numbered);
        QCOMPARE(outcome.text.string(), QStringLiteral("one\n1. two"));
        QCOMPARE(outcome.selection.location, 9);
        QCOMPARE(outcome.selection.length, 0);
    }

    // The panel offers every kind, none last, each shown by the markers its first lines take.
    void thePanelOffersEveryKind() {
        QCOMPARE(ListFormatting::panelMarkers().size(), 7);
        QCOMPARE(ListFormatting::panelMarkers().last(), ListMarker::none);
        // The letters run out at 26 with "z", so 27 goes on with two of them. The space behind the
        // marker is part of its text.
        QCOMPARE(ListFormatting::markerText(ListMarker::lettered, 27), QStringLiteral("aa. "));
        QCOMPARE(ListFormatting::markerText(ListMarker::numbered, 12), QStringLiteral("12. "));
    }
};

QTEST_MAIN(TestListFormatting)
#include "tst_list_formatting.moc"
