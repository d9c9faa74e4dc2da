/*
 * Checks the undo manager through a counter whose every change registers the opposite change.
 * Undoing therefore runs the counter's own method again, and what that registers becomes the redo,
 * and the other way round. The tests follow the value and the action names through this cycle,
 * through a new change after an undo, and through the removal of one target's actions.
 */
#include "Platform/UndoManager.h"
#include "Support/TestSupport.h"

using namespace varnik;

namespace {
// A counter whose changes register their own inverse, as the services do.
struct Counter {
    UndoManager& undo;
    int value = 0;
    void add(int amount, const QString& name) {
        value += amount;
        // After add(5), undo calls add(-5), which brings the value back to 0 and registers add(5)
        // in turn. The action holds a pointer to the counter, so the counter must stay in place
        // while actions are registered.
        undo.registerUndo(this, [this, amount, name] { add(-amount, name); });
        undo.setActionName(name);
    }
};
} // namespace

class UndoManagerTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void undoRegistersRedoAndRedoRegistersUndo() {
        UndoManager manager;
        Counter counter{manager};
        counter.add(5, QStringLiteral("Complete Todo"));
        QCOMPARE(manager.undoActionName(), QStringLiteral("Complete Todo"));

        manager.undo();
        QCOMPARE(counter.value, 0);
        QVERIFY(!manager.canUndo());
        QCOMPARE(manager.redoActionName(), QStringLiteral("Complete Todo"));

        manager.redo();
        QCOMPARE(counter.value, 5);
        QCOMPARE(manager.undoActionName(), QStringLiteral("Complete Todo"));
        QVERIFY(!manager.canRedo());

        manager.undo();
        manager.redo();
        manager.undo();
        QCOMPARE(counter.value, 0);
    }

    void aNewChangeClearsRedo() {
        UndoManager manager;
        Counter counter{manager};
        counter.add(1, QStringLiteral("One"));
        counter.add(2, QStringLiteral("Two"));
        manager.undo();
        QVERIFY(manager.canRedo());
        counter.add(3, QStringLiteral("Three"));
        QVERIFY(!manager.canRedo());
        QCOMPARE(manager.undoActionName(), QStringLiteral("Three"));
        manager.undo();
        manager.undo();
        // The value goes 1, 3, back to 1, then 4 with "Three"; the two undos take off 3 and 1.
        QCOMPARE(counter.value, 0);
    }

    void removingByTargetLeavesOtherTargets() {
        UndoManager manager;
        Counter first{manager};
        Counter second{manager};
        first.add(1, QStringLiteral("First"));
        second.add(1, QStringLiteral("Second"));
        first.add(1, QStringLiteral("First again"));
        // Drops both actions of the first counter, around the second's, without running them: its
        // value stays 2.
        manager.removeAllActions(&first);
        QCOMPARE(manager.undoActionName(), QStringLiteral("Second"));
        manager.undo();
        QVERIFY(!manager.canUndo());
        QCOMPARE(second.value, 0);
        QCOMPARE(first.value, 2);
    }
};

VARNIK_TEST_MAIN(UndoManagerTests)
#include "tst_undo_manager.moc"
