/*
 * Drives the board controller with key actions and checks both what its state reports (selection,
 * focus, editing, errors) and which entries the fixture then lists as stored. A typical test
 * builds a board from short entry lines, selects or checks some entries, sends one action and
 * compares. The primary selection, set by select(), and the check marks, set by toggleChecked(),
 * are separate, and the bulk tests depend on the check marks coming first. Undo goes through the
 * store's undo stack, and where the selection changes after a single entry is deleted or
 * completed, it is compared only after settle().
 */
#include "BoardControllerFixture.h"
#include "RichText/RichTextSerializer.h"
#include "Support/TestSupport.h"

using namespace varnik;
using namespace varnik::test;

using Action = BoardKeyboardAction;
// Lets navigation_data() use an Action as a column; unlike the key table test, the column holds a
// plain Action, as there is one in each row.
Q_DECLARE_METATYPE(varnik::BoardKeyboardAction)

namespace {

const QStringList fiveEntries{"a A todo 0", "b A text 1", "c A todo 2",
                              "d A text 3", "e A todo 4", "done A todo 5 c 9"};

} // namespace

class BoardKeyboardHandlingTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void navigation_data() {
        QTest::addColumn<QString>("selected"); // a label, "-" for none, "done" for the completed todo
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("expected");
        // With nothing selected, Down enters the list at the top and Up at the bottom. At either
        // end the selection stays where it is and the key still counts as handled, so it does not
        // wrap round.
        QTest::newRow("down from nothing") << "-" << Action::navigate(1) << true << "a";
        QTest::newRow("up from nothing") << "-" << Action::navigate(-1) << true << "e";
        QTest::newRow("down on the last") << "e" << Action::navigate(1) << true << "e";
        QTest::newRow("up on the first") << "a" << Action::navigate(-1) << true << "a";
        QTest::newRow("down") << "b" << Action::navigate(1) << true << "c";
        // A selected entry that is not in the active order has no neighbours, so Down starts from
        // the top as if nothing were selected.
        QTest::newRow("selection not active") << "done" << Action::navigate(1) << true << "a";
        QTest::newRow("escape") << "c" << Action::clearSelection() << true << "-";
        QTest::newRow("escape with nothing") << "-" << Action::clearSelection() << true << "-";
        // These three are refused because there is nothing they can act on: no entry to edit or
        // move, and a text cannot be completed. Escape differs, being handled even with nothing to
        // clear.
        QTest::newRow("return without selection") << "-" << Action::edit() << false << "-";
        QTest::newRow("ctrl return on text") << "b" << Action::complete() << false << "b";
        QTest::newRow("move without selection") << "-" << Action::move(1) << false << "-";
    }
    void navigation() {
        QFETCH(QString, selected);
        QFETCH(Action, action);
        QFETCH(bool, handled);
        QFETCH(QString, expected);
        BoardFixture f(fiveEntries);
        if (selected != QLatin1String("-"))
            f.controller.select(f.id(selected), false);
        QCOMPARE(f.controller.handleKey(action), handled);
        QCOMPARE(f.selectedLabel(), expected);
        // No row here may change the entries or their order, refused actions included, and a
        // refusal is not an error to show.
        QCOMPARE(f.stored(), (QStringList{"a", "b", "c", "d", "e"}));
        QVERIFY(!f.controller.state().isShowingError);
    }

    // The arrows read the board's order as it stands, also right after a change made in the same turn,
    // before any notice of it went out, and after the order was read once before the change.
    void arrowsFollowAChangeAtOnce_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected"); // what Down from "b" selects
        QTest::newRow("nothing") << "none"
                                 << "c";
        QTest::newRow("an entry added below") << "add"
                                              << "new";
        QTest::newRow("the next entry completed") << "complete"
                                                  << "d";
        QTest::newRow("the next entry deleted") << "delete"
                                                << "d";
        QTest::newRow("the next entry moved to another board") << "move away"
                                                               << "d";
        // Moving e by -2 turns a b c d e into a b e c d, so the entry below b is now e.
        QTest::newRow("an entry moved up") << "reorder"
                                           << "e";
        QTest::newRow("a change rolled back") << "roll back"
                                              << "c";
    }
    void arrowsFollowAChangeAtOnce() {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        BoardFixture f(fiveEntries);
        f.controller.select(f.id("b"), false);
        // With a b c d e already read, a controller that went on using that order would select c
        // in each row, which is wrong for all but the first and the last.
        QVERIFY(f.controller.canSelectAll()); // reads the order
        const EntryService service = f.store.service();
        Board& board = *f.store.board("A");
        // Later than e's last update, so the change carries a newer time than that entry.
        const Timestamp now = f.store["e"]->updatedAt() + 60;
        if (change == QLatin1String("add")) {
            QVERIFY(service.createText(AttributedString(QStringLiteral("new")), board, f.id("b"),
                                       std::nullopt, now));
        } else if (change == QLatin1String("complete")) {
            QVERIFY(service.completeTodo(*f.store["c"], now, std::nullopt, true));
        } else if (change == QLatin1String("delete")) {
            QVERIFY(service.deleteEntry(*f.store["c"]));
        } else if (change == QLatin1String("move away")) {
            QVERIFY(service.moveEntry(*f.store["c"], *f.store.board("B"), now, std::nullopt));
        } else if (change == QLatin1String("reorder")) {
            QVERIFY(service.moveEntry(f.id("e"), -2, board));
        } else if (change == QLatin1String("roll back")) {
            // Here the order is read twice: once with c and once, after it is completed but not
            // saved, without it. The rollback must make the second reading out of date too, or
            // Down would select d.
            f.store["c"]->setIsCompleted(true);
            QVERIFY(f.controller.canSelectAll()); // reads the order without "c"
            f.store.context->rollback();
        }
        // Pressed with no settle() after the change, since the arrow must not depend on a notice
        // arriving first.
        QVERIFY(f.controller.handleKey(Action::navigate(1)));
        QCOMPARE(f.selectedLabel(), expected);
    }

    void arrowsOnAnEmptyBoardAreNotHandled() {
        // The only entry is completed, so for the arrows and for select all the board counts as
        // empty.
        BoardFixture f({"done A todo 0 c 9"});
        QVERIFY(!f.controller.handleKey(Action::navigate(1)));
        QVERIFY(!f.controller.canSelectAll());
        QVERIFY(!f.controller.handleKeyEquivalent(BoardKeyEquivalent::selectAll));
    }

    void returnStartsEditingAndTheBoardStandsAside() {
        BoardFixture f(fiveEntries);
        f.controller.select(f.id("b"), false);
        QVERIFY(f.controller.handleKey(Action::edit()));
        QCOMPARE(f.controller.state().editing, std::optional(BoardEditing::entry(f.id("b"))));
        QVERIFY(!f.controller.keyViewWantsFocus());
        // While an entry is being edited, the board must refuse even keys it would otherwise take.
        // Delete matters most: if it were handled, a key meant for the text would remove the
        // entry, which the count of five below rules out.
        for (const Action action : {Action::navigate(1), Action::remove(), Action::clearSelection()})
            QVERIFY(!f.controller.handleKey(action));
        QVERIFY(!f.controller.blankClick());
        QCOMPARE(f.stored().size(), 5);
    }

    void ctrlReturnCompletesTheTodoAtOnce() {
        BoardFixture f(fiveEntries);
        f.controller.select(f.id("c"), false);
        QVERIFY(f.controller.handleKey(Action::complete()));
        QCOMPARE(f.stored(), (QStringList{"a", "b", "d", "e"}));
        QVERIFY(f.controller.state().isBoardFocused);
        f.settle();
        QCOMPARE(f.selectedLabel(), QStringLiteral("-")); // a completed selection is cleared, not moved
    }

    // One key deletes with no question asked, and Ctrl+Z brings the entry back.
    void deleteKeyIsUndoable() {
        BoardFixture f(fiveEntries);
        f.controller.select(f.id("c"), false);
        QVERIFY(f.controller.handleKey(Action::remove()));
        QCOMPARE(f.stored(), (QStringList{"a", "b", "d", "e"}));
        f.settle();
        QCOMPARE(f.selectedLabel(), QStringLiteral("d")); // the entry that took its place
        QVERIFY(f.controller.state().isBoardFocused);
        QCOMPARE(f.store.undo.undoActionName(), QStringLiteral("Delete Entry"));
        f.store.undo.undo();
        QCOMPARE(f.stored(), (QStringList{"a", "b", "c", "d", "e"}));
    }

    void bulkDeleteIsOneUndo() {
        BoardFixture f(fiveEntries);
        for (const char* label : {"a", "c", "e"})
            f.controller.toggleChecked(f.id(QLatin1String(label)));
        // The primary selection is put on d, which is not checked, to show which of the two Delete
        // acts on: a, c and e go and d stays. The primary selection is cleared all the same.
        f.controller.select(f.id("d"), false);
        QVERIFY(f.controller.handleKey(Action::remove()));
        QCOMPARE(f.stored(), (QStringList{"b", "d"}));
        QVERIFY(f.controller.state().selectedEntryIDs.isEmpty());
        QCOMPARE(f.selectedLabel(), QStringLiteral("-"));
        QVERIFY(f.controller.state().isBoardFocused);

        // Named for the three entries it brings back.
        QCOMPARE(f.store.undo.undoActionName(), QStringLiteral("Delete Entries"));
        f.store.undo.undo();
        QCOMPARE(f.stored(), (QStringList{"a", "b", "c", "d", "e"}));
        // One undo has brought back all three entries and nothing is left to undo, so the deletion
        // was a single step and not three. Redo and a second undo then show that the step can be
        // repeated both ways.
        QVERIFY(!f.store.undo.canUndo());
        QCOMPARE(f.store.undo.redoActionName(), QStringLiteral("Delete Entries"));
        f.store.undo.redo();
        QCOMPARE(f.stored(), (QStringList{"b", "d"}));
        f.store.undo.undo();
        QCOMPARE(f.stored(), (QStringList{"a", "b", "c", "d", "e"}));
    }

    // Deleting the checked entries is one save, and so is its Undo; a save that fails changes nothing.
    void bulkDeleteSavesOnceAllOrNothing_data() {
        // A save is counted for the deletion and another for its undo. With 1 allowed, the
        // deletion is written and the undo is refused, so b and d remain and one transaction is
        // written in all; with 0, the deletion fails and there is nothing to undo.
        QTest::addColumn<int>("savesAllowed"); // saves that succeed before the store refuses; -1: all
        QTest::addColumn<QStringList>("afterDelete");
        QTest::addColumn<QStringList>("afterUndo");
        QTest::addColumn<int>("saved"); // transactions written in all
        const QStringList all{"a", "b", "c", "d", "e"};
        const QStringList kept{"b", "d"};
        QTest::newRow("saves") << -1 << kept << all << 2;
        QTest::newRow("deletion refused") << 0 << all << all << 0;
        QTest::newRow("undo refused") << 1 << kept << kept << 1;
    }
    void bulkDeleteSavesOnceAllOrNothing() {
        QFETCH(int, savesAllowed);
        QFETCH(QStringList, afterDelete);
        QFETCH(QStringList, afterUndo);
        QFETCH(int, saved);
        int saves = 0; // outlives the fixture, whose store holds the hook
        BoardFixture f(fiveEntries);
        for (const char* label : {"a", "c", "e"})
            f.controller.toggleChecked(f.id(QLatin1String(label)));
        // Returning an error refuses the save and returning nullopt lets it go on. The hook is set
        // after the fixture and the check marks are in place, so only later saves are counted:
        // with savesAllowed at 1, the first finds saves at 0 and passes, the second finds 1 and is
        // refused.
        f.store.container->setSaveFailureHookForTesting([&](const ModelContext&) -> std::optional<Error> {
            if (savesAllowed >= 0 && saves >= savesAllowed)
                return PersistenceError::engine;
            ++saves;
            return std::nullopt;
        });
        // Later tokens are compared with this one, since building the fixture may already have
        // written history. Each transaction is expected to raise the token by one.
        const qint64 before = f.store.container->currentHistoryToken().value();
        QVERIFY(f.controller.handleKey(Action::remove()));
        QCOMPARE(f.stored(), afterDelete);
        // Derived from the expected list: two entries left means the deletion went through, five
        // means it was refused. A refused deletion must show the error, keep the three check marks
        // and leave no undo step.
        const bool deleted = afterDelete.size() < 5;
        QCOMPARE(f.store.container->currentHistoryToken().value(), before + (deleted ? 1 : 0));
        QCOMPARE(f.controller.state().isShowingError, !deleted);
        QCOMPARE(f.controller.state().selectedEntryIDs.size(), deleted ? 0 : 3); // still checked
        QCOMPARE(f.store.undo.canUndo(), deleted);
        // Called in the refused row as well, where the undo stack is empty and the entries must
        // stay as they are.
        f.store.undo.undo();
        QCOMPARE(f.stored(), afterUndo);
        QCOMPARE(f.store.container->currentHistoryToken().value(), before + saved);
    }

    void selectAllThenDeleteIsUndoable() {
        BoardFixture f(fiveEntries);
        QVERIFY(f.controller.handleKeyEquivalent(BoardKeyEquivalent::selectAll));
        QVERIFY(f.controller.allEntriesSelected());
        // The arrow moves only the primary selection. Were the check marks lost here, the Delete
        // below would remove one entry instead of all five.
        QVERIFY(f.controller.handleKey(Action::navigate(1))); // the check marks stay
        QVERIFY(f.controller.allEntriesSelected());
        QVERIFY(f.controller.handleKey(Action::remove()));
        QVERIFY(f.stored().isEmpty());
        f.store.undo.undo();
        QCOMPARE(f.stored(), (QStringList{"a", "b", "c", "d", "e"}));
    }

    void emptyingATextEntryIsUndoable() {
        BoardFixture f(fiveEntries);
        // Text of nothing but white space counts as empty, and saving it deletes the entry under
        // the same undo name as the Delete key.
        QVERIFY(f.controller.updateText(f.id("b"), RichTextSerializer::plainRichText(QStringLiteral(" \n"))));
        QCOMPARE(f.stored(), (QStringList{"a", "c", "d", "e"}));
        QCOMPARE(f.store.undo.undoActionName(), QStringLiteral("Delete Entry"));
        f.store.undo.undo();
        QCOMPARE(f.stored(), (QStringList{"a", "b", "c", "d", "e"}));
    }

    void bulkComplete_data() {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<int>("stillChecked");
        QTest::addColumn<bool>("canComplete");
        QTest::newRow("todo and text")
            << QStringList{"a", "b"} << QStringList{"b", "c", "d", "e"} << 1 << true;
        QTest::newRow("only text") << QStringList{"b", "d"} << QStringList{"a", "b", "c", "d", "e"} << 2
                                   << false;
    }
    void bulkComplete() {
        QFETCH(QStringList, checked);
        QFETCH(QStringList, remaining);
        QFETCH(int, stillChecked);
        QFETCH(bool, canComplete);
        BoardFixture f(fiveEntries);
        for (const QString& label : checked)
            f.controller.toggleChecked(f.id(label));
        f.controller.select(f.id("e"), false);
        QCOMPARE(f.controller.canCompleteSelected(), canComplete);
        // Handled even when only texts are checked, unlike Ctrl+Return on a single selected text,
        // which is refused. Afterwards only texts can still be checked, so canCompleteSelected()
        // is false in both rows.
        QVERIFY(f.controller.handleKey(Action::complete()));
        QCOMPARE(f.stored(), remaining);
        QCOMPARE(f.controller.state().selectedEntryIDs.size(), stillChecked);
        QCOMPARE(f.selectedLabel(), QStringLiteral("-"));
        QVERIFY(f.controller.state().isBoardFocused);
        QVERIFY(!f.controller.canCompleteSelected());
    }

    void movesStayInTheList_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("expected");
        // A move past either end is handled but changes nothing and shows no error. An inner move
        // swaps neighbours: c down gives a b d c e, and the selection stays with c.
        QTest::newRow("first up") << "a" << -1 << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("last down") << "e" << 1 << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("c down") << "c" << 1 << QStringList{"a", "b", "d", "c", "e"};
    }
    void movesStayInTheList() {
        QFETCH(QString, selected);
        QFETCH(int, offset);
        QFETCH(QStringList, expected);
        BoardFixture f(fiveEntries);
        f.controller.select(f.id(selected), false);
        QVERIFY(f.controller.handleKey(Action::move(offset)));
        QCOMPARE(f.stored(), expected);
        QCOMPARE(f.selectedLabel(), selected);
        QVERIFY(!f.controller.state().isShowingError);
    }

    void blankClickClearsOnlyThePrimarySelection() {
        BoardFixture f(fiveEntries);
        f.controller.toggleChecked(f.id("a"));
        f.controller.select(f.id("b"), true);
        // Handled here because nothing is being edited. It drops the selection of b and the
        // board's focus but keeps the check mark on a.
        QVERIFY(f.controller.blankClick());
        QCOMPARE(f.selectedLabel(), QStringLiteral("-"));
        QCOMPARE(f.controller.state().selectedEntryIDs.size(), 1);
        QVERIFY(!f.controller.state().isBoardFocused);
    }

    void newEntryKeysOpenTheComposerBelowTheSelection() {
        BoardFixture f(fiveEntries);
        f.controller.select(f.id("b"), false);
        // Editing begins on d after b was selected, and the composer below is expected to open
        // after d, so the entry last worked on decides the place.
        f.controller.beginEditing(f.id("d"));
        QVERIFY(f.controller.handleKeyEquivalent(BoardKeyEquivalent::newTodo));
        QCOMPARE(f.controller.state().editing,
                 std::optional(BoardEditing::composer(EntryType::todo, f.id("d"), std::nullopt)));
        // With the composer open, a second new-entry key is refused, so it cannot replace the
        // entry being written.
        QVERIFY(!f.controller.isNewEntryCommandEnabled());
        QVERIFY(!f.controller.handleKeyEquivalent(BoardKeyEquivalent::newText));
    }

    void failedDeleteShowsTheAlertAndStillFocuses() {
        BoardFixture f(fiveEntries);
        f.controller.select(f.id("c"), false);
        {
            // A second context deletes c and saves, so the controller's own deletion then meets an
            // entry that is already gone from the store. The block ends that context before the
            // key is pressed.
            auto other = f.store.freshContext();
            other->remove(f.store.stored(other, f.id("c")));
            QVERIFY(other->save());
        }
        // The key counts as handled although the deletion fails: the user gets an alert with a
        // message, and the board still takes the focus.
        QVERIFY(f.controller.handleKey(Action::remove()));
        QVERIFY(f.controller.state().isShowingError);
        QVERIFY(!f.controller.state().errorMessage.isEmpty());
        QVERIFY(f.controller.state().isBoardFocused);
    }
};

VARNIK_TEST_MAIN(BoardKeyboardHandlingTests)
#include "tst_board_keyboard_handling.moc"
