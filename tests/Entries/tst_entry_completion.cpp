#include "EntryFixtures.h"
#include "Shared/UuidText.h"
#include "Support/TestSupport.h"

using namespace varnik;
using namespace varnik::test;

namespace {

// Five open todos numbered 0…4 on A, one completed todo after them, one todo on B.
const QStringList fiveTodos{"t0 A todo 0", "t1 A todo 1",       "t2 A todo 2", "t3 A todo 3",
                            "t4 A todo 4", "c5 A todo 5 c 100", "b0 B todo 0"};

// The identifier depends on the entry's id alone, so a test can work out the expected value
// without asking the scheduler.
QString requestOf(const Entry* entry) {
    return reminderRequestIdentifier(entry->id());
}

} // namespace

// A slot whose name ends in _data supplies the rows that the slot of the same name reads with
// QFETCH. Nothing is kept in the class, so the slots can run in any order.
class EntryCompletionTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void completionCompactsAndFollowsUp() {
        EntryStore store(fiveTodos);
        ReloadCounter reloads;
        LogCapture log;
        Entry* t2 = store["t2"];
        QVERIFY(store.service().completeTodo(*t2, 1000, std::nullopt, true));
        QVERIFY(t2->isCompleted());
        // No completion time was passed, so the moment of the call, 1000, is used for both times.
        QCOMPARE(t2->completedAt(), std::optional<Timestamp>(1000));
        QCOMPARE(t2->updatedAt(), 1000.0);
        // The newly completed todo keeps its former number among the completed ones (2 < 5).
        QCOMPARE(store.active("A"), (QStringList{"t0", "t1", "t3", "t4"}));
        QCOMPARE(t2->sortOrder(), 4);
        QCOMPARE(store["c5"]->sortOrder(), 5);
        // The service saves by itself; a caller has no pending change left to write.
        QVERIFY(!store.context->hasChanges());
        // The outer list holds the calls and the inner one the identifiers of a call: one call
        // that withdraws one request.
        QCOMPARE(store.scheduler->cancelledRequests(), std::vector<QStringList>{{requestOf(t2)}});
        QCOMPARE(store.scheduler->reconcileRequests().size(), 1u);
        QCOMPARE(reloads.count(), 1);
        QVERIFY(log.contains(QStringLiteral("Completed todo with identifier")));
        // Log lines name the event but must not contain the entry's id.
        QVERIFY(!log.contains(uuidText(t2->id())));
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Complete Todo"));
    }

    void completionWithoutCompactionOrWithGivenTime() {
        EntryStore store(fiveTodos);
        Entry* t1 = store["t1"];
        QVERIFY(store.service().completeTodo(*t1, 1000, Timestamp(77), false));
        QCOMPARE(t1->completedAt(), std::optional<Timestamp>(77));
        QCOMPARE(t1->updatedAt(), 1000.0);
        // The last digit of a label is its starting sort order, so t3 must still have 3 and c5
        // must still have 5.
        for (const char* label : {"t0", "t1", "t2", "t3", "t4", "c5"})
            QCOMPARE(store[label]->sortOrder(), QString(label).right(1).toLongLong());
    }

    // With no active entry left, numbering starts at 0 with the completed ones, in the order of
    // their former numbers: c had 1 and t had 3, so they become 0 and 1.
    void completingTheOnlyActiveEntry() {
        EntryStore store({"t A todo 3", "c A todo 1 c 100"});
        QVERIFY(store.service().completeTodo(*store["t"], 1000, std::nullopt, true));
        QCOMPARE(store["c"]->sortOrder(), 0);
        QCOMPARE(store["t"]->sortOrder(), 1);
    }

    void completedElsewhereKeepsStoredTime() {
        EntryStore store(fiveTodos);
        {
            // Saving through a second context changes the store without touching the object that
            // the service will be given.
            auto other = store.freshContext();
            Entry* copy = store.stored(other, store["t2"]->id());
            copy->setIsCompleted(true);
            copy->setCompletedAt(Timestamp(300));
            copy->setUpdatedAt(800);
            QVERIFY(other->save());
        }
        ReloadCounter reloads;
        Entry* t2 = store["t2"];
        QVERIFY(!t2->isCompleted()); // this context has not seen it yet
        QVERIFY(store.service().completeTodo(*t2, 1000, std::nullopt, true));
        QCOMPARE(t2->completedAt(), std::optional<Timestamp>(300));
        QCOMPARE(t2->updatedAt(), 800.0);
        QCOMPARE(t2->sortOrder(), 2); // no compaction
        QCOMPARE(store.scheduler->cancelledRequests().size(), 1u);
        QCOMPARE(store.scheduler->reconcileRequests().size(), 1u);
        QCOMPARE(reloads.count(), 0);
        QVERIFY(!store.undo.canUndo());
    }

    // Here this context knows about the completion too. The request is withdrawn once more, but
    // unlike in the case above there is no reconcile request, and the old time 100 is not
    // overwritten by 1000.
    void alreadyCompletedOnlyWithdraws() {
        EntryStore store(fiveTodos);
        ReloadCounter reloads;
        QVERIFY(store.service().completeTodo(*store["c5"], 1000, std::nullopt, true));
        QCOMPARE(store.scheduler->cancelledRequests().size(), 1u);
        QVERIFY(store.scheduler->reconcileRequests().empty());
        QCOMPARE(reloads.count(), 0);
        QVERIFY(!store.undo.canUndo());
        QCOMPARE(store["c5"]->completedAt(), std::optional<Timestamp>(100));
    }

    // Entries that cannot be completed are refused with the same error, whether they are text,
    // belong to another context or no longer exist in the store.
    void refusals() {
        EntryStore store({"x A text 0", "t A todo 1"});
        QVERIFY(failedWith(store.service().completeTodo(*store["x"], 1, std::nullopt, true),
                           EntryServiceError::entryUnavailable));
        // A record of another context, and one deleted from the store by another context.
        auto other = store.freshContext();
        Entry* foreign = store.stored(other, store["t"]->id());
        QVERIFY(failedWith(store.service().completeTodo(*foreign, 1, std::nullopt, true),
                           EntryServiceError::entryUnavailable));
        // The foreign object serves a second purpose: it deletes the row behind t. The object in
        // the service's own context remains, so the next call shows that the store is consulted
        // and not just the object in memory.
        other->remove(foreign);
        QVERIFY(other->save());
        QVERIFY(failedWith(store.service().completeTodo(*store["t"], 1, std::nullopt, true),
                           EntryServiceError::entryUnavailable));
        // The refusals come before any change or withdrawal, so t is still open and its reminder
        // request untouched.
        QVERIFY(!store["t"]->isCompleted());
        QVERIFY(store.scheduler->cancelledRequests().empty());
    }

    // A service made without the store's own scheduler may use the shared one, but just when that
    // scheduler belongs to the same container. Otherwise the completion succeeds and the shared
    // scheduler hears nothing of it.
    void sharedSchedulerOfAnotherContainerIsNotUsed() {
        EntryStore store(fiveTodos);
        SharedSchedulerScope shared(memoryContainer());
        QVERIFY(store.plainService().completeTodo(*store["t0"], 1000, std::nullopt, true));
        QVERIFY(shared.scheduler().cancelledRequests().empty());
        QVERIFY(shared.scheduler().reconcileRequests().empty());
        SharedSchedulerScope same(store.container);
        QVERIFY(store.plainService().completeTodo(*store["t1"], 1000, std::nullopt, true));
        QCOMPARE(same.scheduler().cancelledRequests().size(), 1u);
        QCOMPARE(same.scheduler().reconcileRequests().size(), 1u);
    }

    // The rows differ in the service call, except for "completeElsewhere", which makes the same
    // call as "complete" after the store has been changed by another context.
    void failedSaveStopsEverything_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("complete") << "complete";
        QTest::newRow("complete stored elsewhere") << "completeElsewhere";
        QTest::newRow("complete several") << "completeTodos";
        QTest::newRow("restore") << "restore";
    }
    // A failed save must leave nothing behind: no changed entry, no scheduler request, no reload,
    // no success line in the log and no undo action. This means the follow-ups may start only
    // after the save has succeeded.
    void failedSaveStopsEverything() {
        QFETCH(QString, operation);
        EntryStore store(fiveTodos);
        if (operation == QLatin1String("completeElsewhere")) {
            auto other = store.freshContext();
            Entry* copy = store.stored(other, store["t2"]->id());
            copy->setIsCompleted(true);
            copy->setCompletedAt(Timestamp(300));
            QVERIFY(other->save());
        }
        // Saves must start to fail here and not earlier, because the setup above depends on a save
        // that works.
        failSaves(*store.container);
        ReloadCounter reloads;
        LogCapture log;
        Status status;
        if (operation == QLatin1String("restore"))
            status = store.service().restoreTodo(*store["c5"], 1000, 0);
        else if (operation == QLatin1String("completeTodos"))
            status = store.service().completeTodos({store["t2"], store["t4"]}, *store.board("A"), 1000);
        else
            status = store.service().completeTodo(*store["t2"], 1000, std::nullopt, true);
        QVERIFY(!status);
        QVERIFY(log.contains(QStringLiteral("Entry persistence failed; rolled back")));
        QVERIFY(!log.contains(QStringLiteral("Completed todo")));
        QVERIFY(!log.contains(QStringLiteral("Restored todo")));
        QVERIFY(store.scheduler->cancelledRequests().empty());
        QVERIFY(store.scheduler->reconcileRequests().empty());
        QCOMPARE(reloads.count(), 0);
        QVERIFY(!store.undo.canUndo());
        // This holds for the "completeElsewhere" row too. The store has t2 as completed there, but
        // the rollback also drops the values taken over from it, so the object is open as before
        // the call.
        QVERIFY(!store["t2"]->isCompleted());
        QVERIFY(store["c5"]->isCompleted());
        // Compaction may already have renumbered entries when the save fails; the starting numbers
        // show that this was undone as well.
        for (const char* label : {"t0", "t1", "t2", "t3", "t4", "c5"})
            QCOMPARE(store[label]->sortOrder(), QString(label).right(1).toLongLong());
        QVERIFY(!store.context->hasChanges());
    }

    // --- Several todos at once ---

    void completeSeveral() {
        // Completes a mixed batch: t0 is open, x1 is a text entry and is passed over, and t3 was
        // completed elsewhere at 300 and keeps that time. Afterwards the active x1 and t2 take 0
        // and 1, and the completed t0 and t3 follow with 2 and 3.
        EntryStore store({"t0 A todo 0", "x1 A text 1", "t2 A todo 2", "t3 A todo 3", "b0 B todo 0"});
        {
            auto other = store.freshContext();
            Entry* copy = store.stored(other, store["t3"]->id());
            copy->setIsCompleted(true);
            copy->setCompletedAt(Timestamp(300));
            QVERIFY(other->save());
        }
        ReloadCounter reloads;
        QVERIFY(
            store.service().completeTodos({store["t3"], store["x1"], store["t0"]}, *store.board("A"), 1000));
        QCOMPARE(store["t0"]->completedAt(), std::optional<Timestamp>(1000));
        QCOMPARE(store["t3"]->completedAt(), std::optional<Timestamp>(300));
        QVERIFY(!store["x1"]->isCompleted());
        QCOMPARE(store.active("A"), (QStringList{"x1", "t2"}));
        QCOMPARE(store["x1"]->sortOrder(), 0);
        QCOMPARE(store["t2"]->sortOrder(), 1);
        QCOMPARE(store["t0"]->sortOrder(), 2);
        QCOMPARE(store["t3"]->sortOrder(), 3);
        QCOMPARE(store.scheduler->cancelledRequests().size(), 2u);
        QCOMPARE(store.scheduler->cancelledRequests().front(), QStringList{requestOf(store["t3"])});
        QCOMPARE(store.scheduler->reconcileRequests().size(), 1u);
        QCOMPARE(reloads.count(), 1);
        // Unlike completeTodo, the batch registers no undo action, although t0 was newly
        // completed.
        QVERIFY(!store.undo.canUndo());
    }

    void completeSeveralRefusals() {
        EntryStore store({"t0 A todo 0", "t1 A todo 1", "b0 B todo 0", "x A text 2"});
        QVERIFY(failedWith(store.service().completeTodos({store["t0"], store["b0"]}, *store.board("A"), 1),
                           EntryServiceError::entryUnavailable));
        QVERIFY(!store["t0"]->isCompleted());
        // Moved to B in the store but not yet here.
        {
            auto other = store.freshContext();
            auto boards = *other->fetch(
                BoardFetch{BoardPredicate::equal(BoardField::id, store.board("B")->id()), {}, {}});
            // The board has to be fetched through the same context as the entry before the two can
            // be linked.
            store.stored(other, store["t1"]->id())->setBoard(boards.front());
            QVERIFY(other->save());
        }
        // In this context t1 still appears to be on A; the refusal comes from its board in the
        // store.
        QVERIFY(failedWith(store.service().completeTodos({store["t0"], store["t1"]}, *store.board("A"), 1),
                           EntryServiceError::entryUnavailable));
        QVERIFY(!store.context->hasChanges());
        // Nothing to complete: no check at all, even on a board of another context.
        auto other = store.freshContext();
        auto foreignBoards = *other->fetch(BoardFetch{});
        QVERIFY(store.service().completeTodos({}, *foreignBoards.front(), 1));
        // x is a text entry, so once it is passed over this list is as empty as the one before.
        QVERIFY(store.service().completeTodos({store["x"]}, *foreignBoards.front(), 1));
    }

    // --- Restoration ---

    void restorePositions_data() {
        // An int column cannot express an absent value, hence the marker. It must differ from -3,
        // which is tested as a real negative position.
        QTest::addColumn<int>("position"); // -100: absent
        QTest::addColumn<QStringList>("active");
        QTest::newRow("absent: the end") << -100 << QStringList{"t0", "t1", "t2", "c"};
        QTest::newRow("first") << 0 << QStringList{"c", "t0", "t1", "t2"};
        QTest::newRow("middle") << 2 << QStringList{"t0", "t1", "c", "t2"};
        QTest::newRow("negative") << -3 << QStringList{"c", "t0", "t1", "t2"};
        QTest::newRow("past the end") << 9 << QStringList{"t0", "t1", "t2", "c"};
    }
    void restorePositions() {
        QFETCH(int, position);
        QFETCH(QStringList, active);
        // d stays completed behind c, so the test also sees the numbering past the active entries:
        // four active ones take 0 to 3 and d remains at 4.
        EntryStore store(
            {"t0 A todo 0", "t1 A todo 1", "t2 A todo 2", "c A todo 3 c 100", "d A todo 4 c 50"});
        ReloadCounter reloads;
        LogCapture log;
        Entry* c = store["c"];
        QVERIFY(store.service().restoreTodo(
            *c, 1000, position == -100 ? std::nullopt : std::optional<qint64>(position)));
        QVERIFY(!c->isCompleted());
        QVERIFY(!c->completedAt());
        QCOMPARE(c->updatedAt(), 1000.0);
        QCOMPARE(store.active("A"), active);
        for (int i = 0; i < active.size(); ++i)
            QCOMPARE(store[active[i]]->sortOrder(), i);
        QCOMPARE(store["d"]->sortOrder(), 4);
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(store.scheduler->reconcileRequests().size(), 1u);
        QVERIFY(store.scheduler->cancelledRequests().empty());
        QVERIFY(log.contains(QStringLiteral("Restored todo with identifier")));
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Restore Todo"));
    }

    // Separates refusals, which return an error, from calls that succeed without doing anything.
    // The stored state decides whether there is something to restore.
    void restoreRefusalsAndNoOps() {
        EntryStore store({"t A todo 0", "x A text 1", "c A todo 2 c 100"});
        QVERIFY(failedWith(store.service().restoreTodo(*store["x"], 1, std::nullopt),
                           EntryServiceError::entryUnavailable));
        // Not completed in the store: left alone.
        QVERIFY(store.service().restoreTodo(*store["t"], 1, std::nullopt));
        QVERIFY(!store.undo.canUndo());
        // Completed here but never saved: the store says open, so nothing happens.
        store["t"]->setIsCompleted(true);
        QVERIFY(store.service().restoreTodo(*store["t"], 1, std::nullopt));
        // The pending change survives, so the call neither saved nor rolled back the context.
        QVERIFY(store["t"]->isCompleted());
        // Drops the unsaved flag, so that the next check begins from the stored state.
        store.context->rollback();
        // Without a board.
        store["c"]->setBoard(nullptr);
        QVERIFY(failedWith(store.service().restoreTodo(*store["c"], 1, std::nullopt),
                           EntryServiceError::entryUnavailable));
        store.context->rollback();
    }

    // --- Undo ---

    void undoRedoChainOfCompletion() {
        // Undoing must register the redo and the other way round, under the same action name, so
        // the chain can go on without end. Undo puts t2 back at its former place between t1 and
        // t3, not at the end.
        EntryStore store(fiveTodos);
        Entry* t2 = store["t2"];
        QVERIFY(store.service().completeTodo(*t2, 1000, std::nullopt, true));

        store.undo.undo();
        QVERIFY(!t2->isCompleted());
        QVERIFY(!t2->completedAt());
        QCOMPARE(store.active("A"), (QStringList{"t0", "t1", "t2", "t3", "t4"}));
        QVERIFY(!store.undo.canUndo());
        QCOMPARE(store.undo.redoActionName(), QStringLiteral("Complete Todo"));
        QVERIFY(!store.context->hasChanges());

        store.undo.redo();
        QVERIFY(t2->isCompleted());
        QCOMPARE(t2->completedAt(), std::optional<Timestamp>(1000)); // the first completion time
        QCOMPARE(store.active("A"), (QStringList{"t0", "t1", "t3", "t4"}));
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Complete Todo"));
        QVERIFY(!store.undo.canRedo());

        store.undo.undo();
        QCOMPARE(store.active("A"), (QStringList{"t0", "t1", "t2", "t3", "t4"}));
        QCOMPARE(store.undo.redoActionName(), QStringLiteral("Complete Todo"));
        QVERIFY(store.storeHolds(t2->id()));
        // A fresh context reads from the store, which proves that the undo was saved and not
        // merely applied in memory.
        auto fresh = store.freshContext();
        QVERIFY(!store.stored(fresh, t2->id())->isCompleted());
    }

    // Restoring clears the completion time, so the undo action has to carry the old value, 100,
    // and hand it back on both undos.
    void undoRedoChainOfRestoration() {
        EntryStore store({"t0 A todo 0", "c A todo 1 c 100"});
        Entry* c = store["c"];
        QVERIFY(store.service().restoreTodo(*c, 1000, std::nullopt));
        store.undo.undo();
        QVERIFY(c->isCompleted());
        QCOMPARE(c->completedAt(), std::optional<Timestamp>(100)); // not the time of the undo
        QCOMPARE(store.undo.redoActionName(), QStringLiteral("Restore Todo"));
        store.undo.redo();
        QVERIFY(!c->isCompleted());
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Restore Todo"));
        store.undo.undo();
        QCOMPARE(c->completedAt(), std::optional<Timestamp>(100));
        QCOMPARE(store.undo.redoActionName(), QStringLiteral("Restore Todo"));
    }

    void restoringTodoWithoutCompletionTimeUndoesToNow() {
        EntryStore store({"c A todo 0 c"});
        QVERIFY(store.service().restoreTodo(*store["c"], 1000, std::nullopt));
        // Taken before the undo, so a time read during the undo cannot be smaller.
        const Timestamp before = varnik::now();
        store.undo.undo();
        QVERIFY(store["c"]->isCompleted());
        QVERIFY(*store["c"]->completedAt() >= before);
    }

    void failedUndoIsLoggedAndReported() {
        EntryStore store(fiveTodos);
        Entry* t2 = store["t2"];
        QVERIFY(store.service().completeTodo(*t2, 1000, std::nullopt, true));
        {
            auto other = store.freshContext();
            other->remove(store.stored(other, t2->id()));
            QVERIFY(other->save());
        }
        QSignalSpy failures(&store.undo, &UndoManager::actionFailed);
        LogCapture log;
        store.undo.undo();
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.front().at(0).toString(), QStringLiteral("Complete Todo"));
        QVERIFY(failures.front().at(1).value<Error>().is(EntryServiceError::entryUnavailable));
        // The text contains the error's number, so renumbering EntryServiceError changes this
        // line.
        QVERIFY(log.contains(QStringLiteral("Complete Todo undo failed: EntryServiceError (7)")));
        QVERIFY(!store.undo.canRedo());
        QVERIFY(!store.undo.canUndo());
    }

    // The service is built here from a context and a scheduler alone. Completion still works, and
    // the store's undo manager stays empty.
    void withoutUndoManagerNothingIsRegistered() {
        EntryStore store(fiveTodos);
        const EntryService service{*store.context, store.scheduler};
        QVERIFY(service.completeTodo(*store["t0"], 1, std::nullopt, true));
        QVERIFY(!store.undo.canUndo());
    }
};

// The .moc include must stay below the class, because a Q_OBJECT class declared in a .cpp file
// gets its meta-object code from there.
VARNIK_TEST_MAIN(EntryCompletionTests)
#include "tst_entry_completion.moc"
