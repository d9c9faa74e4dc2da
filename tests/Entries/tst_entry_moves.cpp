/*
 * Checks the forms of moveEntry: to another board at an optional position, to another board by
 * ids, next to an anchor entry, and by an offset within a board. Moves between boards renumber
 * both boards, stamp the entry and can be undone; the reordering tests expect a new order and, for
 * the anchor form, no undo. Refused or failed moves must leave order, numbers and stamps as they
 * were. All forms work on active entries, with the completed ones numbered after them.
 */
#include "EntryFixtures.h"
#include "Support/TestSupport.h"

using namespace varnik;
using namespace varnik::test;

namespace {

const QStringList twoBoards{"a0 A todo 0", "a1 A todo 1", "a2 A text 2", "ac A todo 3 c 5",
                            "b0 B text 0", "b1 B text 1", "b2 B text 2", "b3 B text 3"};

} // namespace

// The overloads are told apart by their argument types: an entry or an id first, then a board, a
// second id or a qint64.
class EntryMoveTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The position counts among the target's active entries. Values outside are clamped: -3
    // becomes 0, and 40 becomes 4, the end of four entries. -100 stands for no position, since a
    // data column of type int can't hold "absent".
    void moveToPosition_data() {
        QTest::addColumn<int>("position"); // -100: absent
        QTest::addColumn<QStringList>("target");
        QTest::newRow("absent: the end") << -100 << QStringList{"b0", "b1", "b2", "b3", "a1"};
        QTest::newRow("second") << 1 << QStringList{"b0", "a1", "b1", "b2", "b3"};
        QTest::newRow("negative: first") << -3 << QStringList{"a1", "b0", "b1", "b2", "b3"};
        QTest::newRow("past the end") << 40 << QStringList{"b0", "b1", "b2", "b3", "a1"};
    }
    void moveToPosition() {
        QFETCH(int, position);
        QFETCH(QStringList, target);
        EntryStore store(twoBoards);
        ReloadCounter reloads;
        Entry* a1 = store["a1"];
        // 1000 is the time of the change, which ends up in updatedAt; the fixture's entries start
        // at 500.
        QVERIFY(store.service().moveEntry(*a1, *store.board("B"), 1000,
                                          position == -100 ? std::nullopt : std::optional<qint64>(position)));
        QCOMPARE(a1->board(), store.board("B"));
        QCOMPARE(a1->updatedAt(), 1000.0);
        QCOMPARE(store.active("A"), (QStringList{"a0", "a2"}));
        // Board A closes the gap a1 (1) left: a2 goes from 2 to 1, and the completed ac from 3 to
        // 2.
        QCOMPARE(store["a2"]->sortOrder(), 1);
        QCOMPARE(store["ac"]->sortOrder(), 2);
        QCOMPARE(store.active("B"), target);
        // On B the five entries must run from 0 to 4 without gaps. At position 1, for example, a1
        // gets 1 and b1 moves from 1 to 2.
        for (int i = 0; i < target.size(); ++i)
            QCOMPARE(store[target[i]]->sortOrder(), i);
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(store.scheduler->reconcileRequests().size(), 1u);
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Move to Board"));
        QVERIFY(!store.context->hasChanges());
    }

    // Deleting a text does ask for a reconcile, but moving one doesn't.
    void movingTextRequestsNothing() {
        EntryStore store(twoBoards);
        ReloadCounter reloads;
        QVERIFY(store.service().moveEntry(*store["a2"], *store.board("B"), 1000, std::nullopt));
        QCOMPARE(reloads.count(), 0);
        QVERIFY(store.scheduler->reconcileRequests().empty());
    }

    void refusalsAndNoOps() {
        // The second list describes the boards: C is archived and M is merged into A.
        EntryStore store(twoBoards, {"A 1 0", "B 2 1", "C 3 2 - - a", "M 4 3 - A"});
        // A move to the board the entry is already on succeeds but does nothing, even with a
        // position: no undo, and updatedAt stays at 500.
        QVERIFY(store.service().moveEntry(*store["a0"], *store.board("A"), 1000, 0));
        QVERIFY(!store.undo.canUndo());
        QCOMPARE(store["a0"]->updatedAt(), 500.0);
        QVERIFY(failedWith(store.service().moveEntry(*store["ac"], *store.board("B"), 1, std::nullopt),
                           EntryServiceError::entryUnavailable));
        // A merged board is refused as a target, whereas the archived C below is accepted.
        QVERIFY(failedWith(store.service().moveEntry(*store["a0"], *store.board("M"), 1, std::nullopt),
                           EntryServiceError::entryUnavailable));
        QVERIFY(store.service().moveEntry(*store["a0"], *store.board("C"), 1, std::nullopt)); // archived
        // A board change not saved yet refuses the move.
        store["a1"]->setBoard(store.board("B"));
        QVERIFY(failedWith(store.service().moveEntry(*store["a1"], *store.board("C"), 1, std::nullopt),
                           EntryServiceError::entryUnavailable));
        // Takes back the unsaved board change, so that the next refusal can only come from the
        // foreign context.
        store.context->rollback();
        // A record of another context.
        auto other = store.freshContext();
        QVERIFY(failedWith(store.service().moveEntry(*store.stored(other, store["a1"]->id()),
                                                     *store.board("B"), 1, std::nullopt),
                           EntryServiceError::entryUnavailable));
    }

    void failedSaveRestoresBothBoards() {
        EntryStore store(twoBoards);
        // A move to position 1 changes numbers on both boards before it saves, so both have to be
        // put back.
        failSaves(*store.container);
        ReloadCounter reloads;
        QVERIFY(!store.service().moveEntry(*store["a1"], *store.board("B"), 1000, 1));
        QCOMPARE(store["a1"]->board(), store.board("A"));
        QCOMPARE(store["a1"]->updatedAt(), 500.0);
        QCOMPARE(store.active("A"), (QStringList{"a0", "a1", "a2"}));
        QCOMPARE(store.active("B"), (QStringList{"b0", "b1", "b2", "b3"}));
        // The last character of the label gives the expected number, so b2 must have 2; ac is
        // handled apart because it has no digit.
        for (const QString label : {"a0", "a1", "a2", "ac", "b0", "b1", "b2", "b3"})
            QCOMPARE(store[label]->sortOrder(),
                     label == QLatin1String("ac") ? 3 : label.right(1).toLongLong());
        QCOMPARE(reloads.count(), 0);
        QVERIFY(store.scheduler->reconcileRequests().empty());
        QVERIFY(!store.undo.canUndo());
    }

    void undoAndRedo() {
        EntryStore store(twoBoards);
        Entry* a1 = store["a1"];
        // Position 2 is in the middle, so the redo below can show that it returns to that place
        // and not to the end.
        QVERIFY(store.service().moveEntry(*a1, *store.board("B"), 1000, 2));
        store.undo.undo();
        // The entry itself moves back, so a1 stays valid through undo and redo, unlike after the
        // undo of a deletion.
        QCOMPARE(a1->board(), store.board("A"));
        QCOMPARE(store.active("A"), (QStringList{"a0", "a1", "a2"}));
        QCOMPARE(store.undo.redoActionName(), QStringLiteral("Move to Board"));
        store.undo.redo();
        QCOMPARE(store.active("B"), (QStringList{"b0", "b1", "a1", "b2", "b3"}));
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Move to Board"));
        store.undo.undo();
        QCOMPARE(store.active("A"), (QStringList{"a0", "a1", "a2"}));
        // The former board merged away meanwhile: the undo fails, logged and reported.
        QVERIFY(store.service().moveEntry(*a1, *store.board("B"), 1000, 0));
        {
            // Marks A as merged through another context, so the undo finds its target unusable
            // only when it runs.
            auto other = store.freshContext();
            auto boards = *other->fetch(
                BoardFetch{BoardPredicate::equal(BoardField::id, store.board("A")->id()), {}, {}});
            boards.front()->setMergedIntoBoardID(store.board("B")->id());
            QVERIFY(other->save());
        }
        QSignalSpy failures(&store.undo, &UndoManager::actionFailed);
        store.undo.undo();
        QCOMPARE(failures.size(), 1);
        // The failed undo leaves the entry where the move had put it.
        QCOMPARE(a1->board(), store.board("B"));
    }

    // This form takes the entry's id and the board it is expected on. If it has left that board
    // meanwhile, the move is refused instead of taking it from its new place.
    void sidebarForm() {
        EntryStore store(twoBoards);
        const QUuid a0 = store["a0"]->id();
        QVERIFY(store.service().moveEntry(a0, store.board("A")->id(), *store.board("B")));
        // With no position given, the entry goes to the end of the active ones.
        QCOMPARE(store.active("B").back(), QStringLiteral("a0"));
        // Dragged from A, but it is on B by now.
        QVERIFY(failedWith(store.service().moveEntry(a0, store.board("A")->id(), *store.board("C")),
                           EntryServiceError::entryUnavailable));
        QVERIFY(failedWith(
            store.service().moveEntry(QUuid::createUuid(), store.board("A")->id(), *store.board("C")),
            EntryServiceError::entryUnavailable));
    }

    // --- Reordering within a board ---

    void reorderNextToAnchor_data() {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first after last") << "e0"
                                          << "e3" << true << QStringList{"e1", "e2", "e3", "e0"};
        QTest::newRow("last before first") << "e3"
                                           << "e0" << false << QStringList{"e3", "e0", "e1", "e2"};
        // e2 already stands right after e1. The call still succeeds and leaves the order as it is.
        QTest::newRow("after the one above") << "e2"
                                             << "e1" << true << QStringList{"e0", "e1", "e2", "e3"};
    }
    void reorderNextToAnchor() {
        QFETCH(QString, moved);
        QFETCH(QString, anchor);
        QFETCH(bool, after);
        QFETCH(QStringList, expected);
        // The completed c stays at 4 behind the four active entries, whatever their new order.
        EntryStore store({"e0 A text 0", "e1 A text 1", "e2 A text 2", "e3 A text 3", "c A todo 4 c 1"});
        QVERIFY(store.service().moveEntry(store[moved]->id(), store[anchor]->id(),
                                          after ? EntryPlacement::after : EntryPlacement::before,
                                          *store.board("A")));
        QCOMPARE(store.active("A"), expected);
        QCOMPARE(store["c"]->sortOrder(), 4);
        // Unlike a move between boards, reordering registers no undo.
        QVERIFY(!store.undo.canUndo());
    }

    // The anchor must be another active entry of the same board. All three rows give the same
    // error and the same log line.
    void reorderRejections_data() {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("itself") << "e0"
                                << "e0";
        QTest::newRow("completed anchor") << "e0"
                                          << "c";
        QTest::newRow("other board") << "e0"
                                     << "b";
    }
    void reorderRejections() {
        QFETCH(QString, moved);
        QFETCH(QString, anchor);
        EntryStore store({"e0 A text 0", "e1 A text 1", "c A todo 2 c 1", "b B text 0"});
        LogCapture log;
        QVERIFY(failedWith(store.service().moveEntry(store[moved]->id(), store[anchor]->id(),
                                                     EntryPlacement::after, *store.board("A")),
                           EntryServiceError::invalidReorder));
        QVERIFY(log.contains(
            QStringLiteral("Rejected reorder with missing, identical, completed, or cross-board entries")));
    }

    // The offset counts places among the active entries: e1 at 1 with +2 lands at 3, behind e2 and
    // e3. A target outside is not clamped as in moveToPosition: e2 with +9 would be at 11, so
    // nothing moves, and the call still succeeds.
    void reorderByOffset_data() {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("expected");
        const QStringList unchanged{"e0", "e1", "e2", "e3", "e4"};
        QTest::newRow("+2 from 1") << "e1" << 2 << QStringList{"e0", "e2", "e3", "e1", "e4"};
        QTest::newRow("-2 from 3") << "e3" << -2 << QStringList{"e0", "e3", "e1", "e2", "e4"};
        QTest::newRow("first up") << "e0" << -1 << unchanged;
        QTest::newRow("last down") << "e4" << 1 << unchanged;
        QTest::newRow("beyond the end") << "e2" << 9 << unchanged;
        QTest::newRow("zero") << "e2" << 0 << unchanged;
    }
    void reorderByOffset() {
        QFETCH(QString, moved);
        QFETCH(int, offset);
        QFETCH(QStringList, expected);
        EntryStore store({"e0 A text 0", "e1 A text 1", "e2 A text 2", "e3 A text 3", "e4 A text 4"});
        QVERIFY(store.service().moveEntry(store[moved]->id(), qint64(offset), *store.board("A")));
        QCOMPARE(store.active("A"), expected);
        // An unknown id is an error here, while an offset that leads too far is not.
        QVERIFY(failedWith(store.service().moveEntry(QUuid::createUuid(), qint64(1), *store.board("A")),
                           EntryServiceError::invalidReorder));
    }
};

VARNIK_TEST_MAIN(EntryMoveTests)
#include "tst_entry_moves.moc"
