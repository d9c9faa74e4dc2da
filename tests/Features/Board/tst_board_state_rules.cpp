/*
 * Checks the rules that decide a board page's state without building any widget: what survives
 * when the entries or the board change, where the composer stands, and what follows when a text
 * entry is split in two. The cases are written as short strings in which a letter stands for an
 * entry, and the helpers at the top turn these into ids, sets and editing states. Each data
 * function fills a table, and the test of the same name builds the input from a row, calls the
 * rule and compares the result through the same helpers. No state is shared between rows.
 */
#include "Features/Board/BoardStateRules.h"
#include "Features/Board/ComposerPlacement.h"
#include "Features/Board/TextSplitOutcome.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "Support/TestSupport.h"

using namespace varnik;

// QTest::addColumn() and QFETCH need a metatype for their column types, such as the anchor and
// slot of composerPlacement_data(). The macro has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(std::optional<varnik::BoardEditing>)
Q_DECLARE_METATYPE(std::optional<QUuid>)
Q_DECLARE_METATYPE(std::optional<qsizetype>)

namespace {

// Entries named by a letter; "-" or an empty name is none.
QUuid id(QChar letter) {
    // The letter's code fills the first group as eight hex digits: 'A' is 0x41 and gives
    // 00000041-0000-4000-8000-000000000000. The same letter thus gives the same id in input and
    // expectation.
    return QUuid(
        QStringLiteral("%1-0000-4000-8000-000000000000").arg(letter.unicode(), 8, 16, QLatin1Char('0')));
}
std::optional<QUuid> opt(const QString& name) {
    // Reads the first character alone, so a longer name such as "AB" would give A.
    return name.isEmpty() || name == QLatin1String("-") ? std::nullopt : std::optional<QUuid>(id(name.at(0)));
}
// Keeps the order of the letters, which matters for the entry lists. A "-" isn't special here and
// would become an id of its own, so callers pass an empty string for none.
QList<QUuid> ids(const QString& letters) {
    QList<QUuid> result;
    for (const QChar letter : letters)
        result.append(id(letter));
    return result;
}
QSet<QUuid> idSet(const QString& letters) {
    const QList<QUuid> list = ids(letters);
    return QSet<QUuid>(list.begin(), list.end());
}
// "e:X" edits X inline; "n:AB" composes after A and before B ('-' for none).
std::optional<BoardEditing> editing(const QString& text) {
    // An empty string means nothing is being edited. Any other text that doesn't start with "e:"
    // is read as a composer.
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(QLatin1String("e:")))
        return BoardEditing::entry(id(text.at(2)));
    // "n:-C" has '-' at position 2 and C at position 3, so it composes before C with no entry
    // after which to stand. A missing character counts as none, like '-'.
    return BoardEditing::composer(EntryType::text, opt(text.mid(2, 1)), opt(text.mid(3, 1)));
}

} // namespace

class BoardStateRulesTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // given: "old new completed selected checked editing dragged";
    // expected: "selected checked editing dragged"; '-' for empty.
    void reconciliation_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        // D takes the selection because it followed C in the old order.
        QTest::newRow("third of five deleted") << "ABCDE ABDE - C - - -"
                                               << "D - - -";
        // Nothing follows E, so the selection falls back to D, the entry before it.
        QTest::newRow("last of five deleted") << "ABCDE ABCD - E - - -"
                                              << "D - - -";
        QTest::newRow("only entry deleted") << "A - - A - - -"
                                            << "- - - -";
        // B leaves the active list because it was completed, so the selection ends instead of
        // moving on. The next row has the same lists without the completion, and there C takes
        // over.
        QTest::newRow("selected todo completed") << "ABC AC B B - - -"
                                                 << "- - - -";
        QTest::newRow("moved away takes neighbour") << "ABC AC - B - - -"
                                                    << "C - - -";
        // X is in neither list and so has no neighbour to hand the selection to.
        QTest::newRow("unknown selection goes to first") << "AB B - X - - -"
                                                         << "B - - -";
        // C is gone, so it leaves the checked set, while A and B stay checked.
        QTest::newRow("checked cut to active") << "ABCD ABD - - ABC - -"
                                               << "- AB - -";
        QTest::newRow("inline edit ends") << "AB A - - - e:B -"
                                          << "- - - -";
        // The order changed but B is still there, so a move alone must not end the edit.
        QTest::newRow("inline edit stays") << "AB BA - - - e:B -"
                                           << "- - e:B -";
        // B is gone, so the composer lets go of it and stays after A.
        QTest::newRow("composer loses before") << "ABC AC - - - n:AB -"
                                               << "- - n:A- -";
        // The composer keeps A as the entry it follows even though A is gone. Where it then
        // appears is up to ComposerPlacement; see the row "after an inactive entry: end".
        QTest::newRow("composer keeps after") << "ABC BC - - - n:A- -"
                                              << "- - n:A- -";
        QTest::newRow("drag ends") << "AB A - - - - B"
                                   << "- - - -";
        QTest::newRow("drag stays") << "AB AB - - - - B"
                                    << "- - - B";
    }
    void reconciliation() {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        // Cuts out the i-th word, counted from 0, and turns "-" into an empty string, which opt(),
        // idSet() and editing() each read as nothing.
        const auto field = [](const QString& text, int i) {
            const QString value = text.section(QLatin1Char(' '), i, i);
            return value == QLatin1String("-") ? QString() : value;
        };

        BoardState state;
        state.selectedEntryID = opt(field(given, 3));
        state.selectedEntryIDs = idSet(field(given, 4));
        state.editing = editing(field(given, 5));
        state.draggedEntryID = opt(field(given, 6));
        // The landing line always points at A, which is in the new list of both drag rows. If the
        // line goes, it is because the drag ended and not because its target vanished.
        if (state.draggedEntryID)
            state.dropIndicator = EntryDropIndicator{id('A'), EntryPlacement::after};

        // The first three words are the old order, the new order and the completed entries. The
        // two lists have the same type, so swapping them would compile and reverse the meaning of
        // each case.
        const BoardState next = BoardStateRules::reconciled(state, ids(field(given, 0)), ids(field(given, 1)),
                                                            idSet(field(given, 2)));
        QCOMPARE(next.selectedEntryID, opt(field(expected, 0)));
        QCOMPARE(next.selectedEntryIDs, idSet(field(expected, 1)));
        QCOMPARE(next.editing, editing(field(expected, 2)));
        QCOMPARE(next.draggedEntryID, opt(field(expected, 3)));
        // The landing line goes exactly when the drag does.
        QCOMPARE(next.dropIndicator.has_value(), next.draggedEntryID.has_value());
    }

    // Every part that must be reset is given a value first, since a default state would pass these
    // checks without any reset taking place.
    void boardChangeDropsEverythingButTheAlert() {
        BoardState state;
        state.selectedEntryID = id('A');
        state.selectedEntryIDs = idSet("AB");
        state.editing = editing("n:A-");
        state.draggedEntryID = id('B');
        state.dropIndicator = EntryDropIndicator{id('A'), EntryPlacement::before};
        state.newTextContent = RichTextSerializer::plainRichText(QStringLiteral("draft"));
        state.isBoardFocused = true;
        state.errorMessage = QStringLiteral("shown");
        state.isShowingError = true;
        const QUuid command = state.commandID;

        const BoardState next = BoardStateRules::afterBoardChanged(state);
        // The board change must bring a new commandID, while newEntryID, compared at the end, must
        // stay as it was.
        QVERIFY(next.commandID != command);
        QVERIFY(!next.selectedEntryID && next.selectedEntryIDs.isEmpty() && !next.editing);
        QVERIFY(!next.draggedEntryID && !next.dropIndicator);
        QVERIFY(next.newTextContent.isEmpty());
        QVERIFY(!next.isBoardFocused);
        QVERIFY(next.isShowingError);
        QCOMPARE(next.newEntryID, state.newEntryID);
    }

    // The anchor is the entry that a new one goes after, and the slot is the composer's index
    // among the displayed rows. No anchor can mean the first place or the end, as in "before
    // first" and "nothing composed"; the slot, 0 or 3, tells them apart.
    void composerPlacement_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("displayed");
        QTest::addColumn<std::optional<QUuid>>("anchor");
        QTest::addColumn<std::optional<qsizetype>>("slot");
        const std::optional<qsizetype> noSlot;
        QTest::newRow("nothing composed: line at the end")
            << ""
            << "ABC"
            << "ABC" << std::optional<QUuid>() << std::optional<qsizetype>(3);
        QTest::newRow("empty board") << ""
                                     << ""
                                     << "" << std::optional<QUuid>() << std::optional<qsizetype>(0);
        QTest::newRow("after A") << "n:A-"
                                 << "ABC"
                                 << "ABC" << opt("A") << std::optional<qsizetype>(1);
        QTest::newRow("before first") << "n:-A"
                                      << "ABC"
                                      << "ABC" << std::optional<QUuid>() << std::optional<qsizetype>(0);
        // The anchor is B, the entry just ahead of C, and the slot is C's own index, 2.
        QTest::newRow("before C") << "n:-C"
                                  << "ABC"
                                  << "ABC" << opt("B") << std::optional<qsizetype>(2);
        QTest::newRow("after an inactive entry: end")
            << "n:X-"
            << "ABC"
            << "ABC" << std::optional<QUuid>() << std::optional<qsizetype>(3);
        // The two results part here: the anchor falls back to A, but there is no slot at all.
        QTest::newRow("inactive before falls back to after") << "n:AX"
                                                             << "ABC"
                                                             << "ABC" << opt("A") << noSlot;
        // B is still displayed but no longer active, so it can't be an anchor. The composer goes
        // to the end at 3, not to 2 right below B.
        QTest::newRow("after a lingering completed row")
            << "n:B-"
            << "AC"
            << "ABC" << std::optional<QUuid>() << std::optional<qsizetype>(3);
        QTest::newRow("inline edit: line at the end")
            << "e:A"
            << "AB"
            << "AB" << std::optional<QUuid>() << std::optional<qsizetype>(2);
    }
    void composerPlacement() {
        QFETCH(QString, edit);
        QFETCH(QString, active);
        QFETCH(QString, displayed);
        QFETCH(std::optional<QUuid>, anchor);
        QFETCH(std::optional<qsizetype>, slot);
        QCOMPARE(ComposerPlacement::insertionAnchor(editing(edit), ids(active)), anchor);
        // slotIndex() takes the displayed list before the active one. Only the lingering row has
        // lists that differ, so it alone would notice the two being swapped.
        QCOMPARE(ComposerPlacement::slotIndex(editing(edit), ids(displayed), ids(active)), slot);
    }

    // "selected" matters only where changesSelection is true, and "created" is the id of the entry
    // made for the second half, empty when there is none.
    void splitOutcome_data() {
        QTest::addColumn<bool>("beforeBlank");
        QTest::addColumn<bool>("afterBlank");
        QTest::addColumn<QString>("created");
        QTest::addColumn<bool>("changesSelection");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("composer");
        // The split entry is B between A and C; N is a new entry.
        QTest::newRow("both halves") << false << false << "N" << true << "N"
                                     << "e:N" << false;
        // The text all stays in B, so the composer opens between A and B and the selection is left
        // alone.
        QTest::newRow("return at the start") << true << false << "" << false << "-"
                                             << "n:AB" << true;
        QTest::newRow("return at the end") << false << true << "" << true << "B"
                                           << "n:B-" << true;
        // Nothing is left of B, so the composer takes its place between A and C and the selection
        // goes to A.
        QTest::newRow("both blank") << true << true << "" << true << "A"
                                    << "n:AC" << true;
    }
    void splitOutcome() {
        QFETCH(bool, beforeBlank);
        QFETCH(bool, afterBlank);
        QFETCH(QString, created);
        QFETCH(bool, changesSelection);
        QFETCH(QString, selected);
        QFETCH(QString, edit);
        QFETCH(bool, composer);
        // The first argument holds the split entry, then the one before it and the one after it.
        const TextSplitOutcome outcome =
            TextSplitOutcome::decide({id('B'), id('A'), id('C')}, beforeBlank, afterBlank, opt(created));
        QCOMPARE(outcome.changesSelection, changesSelection);
        // Without a change of selection the outcome's selectedEntryID carries no meaning, so it
        // isn't compared.
        if (changesSelection)
            QCOMPARE(outcome.selectedEntryID, opt(selected));
        QCOMPARE(std::optional(outcome.editing), editing(edit));
        QCOMPARE(outcome.opensComposer, composer);
    }

    // A is the first entry, so there is none before it to take the selection, and the composer has
    // just B to stand before.
    void firstEntryDeletedWhenBothBlankLeavesNoSelection() {
        const TextSplitOutcome outcome =
            TextSplitOutcome::decide({id('A'), std::nullopt, id('B')}, true, true, {});
        QCOMPARE(outcome.selectedEntryID, std::optional<QUuid>());
        QCOMPARE(outcome.editing, BoardEditing::composer(EntryType::text, std::nullopt, id('B')));
    }

    void blankHalves_data() {
        QTest::addColumn<bool>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << false << "" << true;
        // U+2028, the Unicode line separator, has to count as white space just like a newline or a
        // tab.
        QTest::newRow("spaces and newlines") << false << " \n\t\u2028 " << true;
        QTest::newRow("a word") << false << " a " << false;
        // The text column is empty because a table is built in its place. A half that holds a
        // table is content, even with nothing typed into its cells.
        QTest::newRow("only a table") << true << "" << false;
    }
    void blankHalves() {
        QFETCH(bool, table);
        QFETCH(QString, text);
        QFETCH(bool, blank);
        const AttributedString half =
            table ? RichTextTable::make(2, 2) : RichTextSerializer::plainRichText(text);
        QCOMPARE(TextSplitOutcome::isBlank(half), blank);
    }
};

VARNIK_TEST_MAIN(BoardStateRulesTests)
#include "tst_board_state_rules.moc"
