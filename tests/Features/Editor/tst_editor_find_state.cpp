/*
 * Checks how EditorFindState finds a query in a text and how it steps through what it found. The
 * matching is tested through the static matches(), one table row for each case, with ranges given
 * as location and length in QString's UTF-16 units. The stepping is tested on one state object
 * whose calls build on each other: update() gives it a text, a query and a caret, next() and
 * previous() move the current match, and countText() tells its place, counted from one.
 */
#include "Features/Editor/EditorFindState.h"

#include <QTest>

using namespace varnik;

Q_DECLARE_METATYPE(QList<TextRange>)

class EditorFindStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesIgnoreCaseAndDiacritics_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<TextRange>>("expected");
        QTest::newRow("case") << "Beta and BETA"
                              << "beta" << QList<TextRange>{{0, 4}, {9, 4}};
        QTest::newRow("accent in the text") << "Café cafe"
                                            << "cafe" << QList<TextRange>{{0, 4}, {5, 4}};
        QTest::newRow("accent in the query") << "resume"
                                             << "résumé" << QList<TextRange>{{0, 6}};
        // A decomposed accent belongs to the letter before it: the match covers it.
        QTest::newRow("decomposed accent")
            << QString::fromUtf8("cafe\u0301 au lait") << "café" << QList<TextRange>{{0, 5}};
        QTest::newRow("capital accented letters")
            << QString::fromUtf8("Un ÉTÉ") << "été" << QList<TextRange>{{3, 3}};
        // A letter that folds to two covers both of them, and the match maps back to the letters typed.
        QTest::newRow("sharp s in the text")
            << QString::fromUtf8("die Straße") << "STRASSE" << QList<TextRange>{{4, 6}};
        QTest::newRow("sharp s in the query")
            << "STRASSE" << QString::fromUtf8("straße") << QList<TextRange>{{0, 7}};
        // The emoji lies outside the basic plane and takes two QChars, so with the space after it
        // "note" starts at 3, not 2.
        QTest::newRow("after a surrogate pair")
            << QString::fromUtf8("😀 note") << "note" << QList<TextRange>{{3, 4}};
        // The search goes on behind a match, not one letter further: 0 and 2 are found, 1 is not.
        QTest::newRow("apart, never overlapping") << "aaaa"
                                                  << "aa" << QList<TextRange>{{0, 2}, {2, 2}};
        QTest::newRow("inside a word") << "notebook"
                                       << "book" << QList<TextRange>{{4, 4}};
        // An empty query matches nothing, rather than an empty range at every place.
        QTest::newRow("empty query") << "anything"
                                     << "" << QList<TextRange>{};
        QTest::newRow("nowhere") << "anything"
                                 << "zebra" << QList<TextRange>{};
    }
    void matchesIgnoreCaseAndDiacritics() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QList<TextRange>, expected);
        QCOMPARE(EditorFindState::matches(text, query), expected);
    }

    void nextAndPreviousWrapAround() {
        EditorFindState state;
        // "one" starts at 0, 8 and 16, so a caret at 5 makes the second match current: index 1,
        // shown as "2 of 3".
        const QString text = QStringLiteral("one two one two one");
        // The first match at or after the caret is current.
        state.update(text, QStringLiteral("one"), 5);
        QCOMPARE(state.current(), std::optional<qsizetype>(1));
        QCOMPARE(state.countText(), QStringLiteral("2 of 3"));
        // From index 1 the first step reaches 2, the last match, and the second wraps to 0.
        state.next();
        state.next();
        QCOMPARE(state.countText(), QStringLiteral("1 of 3"));
        state.previous();
        QCOMPARE(state.countText(), QStringLiteral("3 of 3"));
        // Past the last match the caret wraps to the first.
        state.update(text, QStringLiteral("two"), 19);
        QCOMPARE(state.current(), std::optional<qsizetype>(0));
        // Without matches there is no current one, and next() must leave it so.
        state.update(text, QStringLiteral("three"));
        QCOMPARE(state.current(), std::nullopt);
        QCOMPARE(state.countText(), QStringLiteral("0 of 0"));
        state.next();
        QCOMPARE(state.current(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(EditorFindStateTest)
#include "tst_editor_find_state.moc"
