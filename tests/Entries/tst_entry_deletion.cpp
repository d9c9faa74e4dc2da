/*
 * Checks what deleting one or several entries does to a board, and whether undo and redo reverse
 * it fully. A test builds an EntryStore from short text lines, calls the service, and then
 * compares the board's order and numbers, the stored records, the recorded scheduler requests, the
 * reload count, the log and the undo manager. The failure tests make saves fail or change the data
 * through a second context, and then expect the state from before the call. Counters, log captures
 * and signal spies are created right before the step they measure, because they count from their
 * creation on.
 */
#include "EntryFixtures.h"
#include "Shared/AttachmentError.h"
#include "Shared/EntryAttachment.h"
#include "Support/TestSupport.h"

using namespace varnik;
using namespace varnik::test;

namespace {

// The id is static, so two calls describe the same attachment. undoBringsEverythingBack relies on
// this: it stores the result of one call and compares the restored entry with the result of
// another. A new id per call would make the two differ.
QByteArray attachmentBytes() {
    static const QUuid id = QUuid::createUuid();
    // The result has two layers, the outcome of encoding and an optional value inside it, hence
    // the double dereference. If either is absent the function returns an empty array.
    auto encoded = EntryAttachment::encode({EntryAttachment{id, QStringLiteral("a.txt"), "abc"}});
    return encoded && *encoded ? **encoded : QByteArray();
}

// The texts of the board's active entries, in their order (the fixture's entries hold their labels).
QStringList activeTexts(const Board& board) {
    QStringList texts;
    // Matching by text also finds entries that an undo created anew, which the fixture's labels no
    // longer reach.
    for (const Entry* entry : EntryService::activeEntries(board.storedEntries(), board.id()))
        texts.append(entry->content());
    return texts;
}

// Looks the board up in the given context, so a test can change or pass that context's own object
// instead of the one the store's context holds. Returns null if no board has the id.
Board* storedBoard(ModelContext& context, const QUuid& id) {
    auto boards = *context.fetch(BoardFetch{BoardPredicate::equal(BoardField::id, id), {}, {}});
    return boards.empty() ? nullptr : boards.front();
}

} // namespace

// Qt Test runs the private slots one by one, and a slot with a matching _data function once per
// row. The tests build their own store, so none depends on what another left behind.
class EntryDeletionTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deletionCompactsAndFollowsUp_data() {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QStringList>("expected"); // label and number of the others, in order
        QTest::addColumn<bool>("reloads");
        // Active and completed entries share one number sequence. Without x0 (0), t1 goes from 1
        // to 0 and so on, down to c4 from 4 to 3. Deleting a text asks for no reload.
        QTest::newRow("first active text") << "x0" << QStringList{"t1=0", "t2=1", "c3=2", "c4=3"} << false;
        QTest::newRow("active todo") << "t1" << QStringList{"x0=0", "t2=1", "c3=2", "c4=3"} << true;
        // Removing c3 (3) moves just c4, from 4 to 3; the entries before the gap keep their
        // numbers.
        QTest::newRow("completed todo") << "c3" << QStringList{"x0=0", "t1=1", "t2=2", "c4=3"} << true;
    }
    void deletionCompactsAndFollowsUp() {
        QFETCH(QString, deleted);
        QFETCH(QStringList, expected);
        QFETCH(bool, reloads);
        EntryStore store(
            {"x0 A text 0", "t1 A todo 1", "t2 A todo 2", "c3 A todo 3 c 10", "c4 A todo 4 c 20"});
        ReloadCounter counter;
        LogCapture log;
        Entry* entry = store[deleted];
        // The id is read before the deletion, because the checks afterwards look for the record
        // and the reminder request by id.
        const QUuid id = entry->id();
        QVERIFY(store.service().deleteEntry(*entry));
        QVERIFY(!store.storeHolds(id));
        for (const QString& pair : expected) {
            // "t2=1" splits into the label t2 and the expected number 1.
            const QStringList parts = pair.split(QLatin1Char('='));
            QCOMPARE(store[parts[0]]->sortOrder(), parts[1].toLongLong());
        }
        // Whatever the kind, the reminder request is withdrawn.
        QCOMPARE(store.scheduler->cancelledRequests(),
                 std::vector<QStringList>{{reminderRequestIdentifier(id)}});
        // One reconcile is expected in all three rows, so also for the text entry, whereas the
        // reload below depends on the kind.
        QCOMPARE(store.scheduler->reconcileRequests().size(), 1u);
        QCOMPARE(counter.count(), reloads ? 1 : 0);
        QVERIFY(log.contains(QStringLiteral("Deleted entry with identifier")));
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Delete Entry"));
    }

    // An entry with no board can still be deleted, but there is no board to renumber and no undo
    // is offered.
    void entryWithoutBoard() {
        EntryStore store({"x A text 0", "y A text 1"});
        Entry* x = store["x"];
        x->setBoard(nullptr);
        // Saved first, so that the deletion meets an entry whose stored record already has no
        // board.
        QVERIFY(store.context->save());
        LogCapture log;
        QVERIFY(store.service().deleteEntry(*x));
        // y keeps 1 although nothing is left before it on A: taking x off the board by hand closed
        // no gap, and neither does deleting it.
        QCOMPARE(store["y"]->sortOrder(), 1);
        QVERIFY(!store.undo.canUndo());
        QVERIFY(log.contains(QStringLiteral("Deleted entry with identifier")));
    }

    void undoBringsEverythingBack() {
        EntryStore store(
            {"t0 A todo 0", "t1 A todo 1 - - 20270101 - 900000000 7", "t2 A todo 2", "c A todo 3 c 5"});
        Entry* t1 = store["t1"];
        t1->setAttachmentData(attachmentBytes());
        t1->setRichTextData(QByteArray("{\\rtf1 x}"));
        QVERIFY(store.context->save());
        const QUuid id = t1->id();
        // A copy of the values taken before the deletion; t1 itself can't serve for the comparison
        // afterwards.
        const EntryValues before = t1->values();
        QVERIFY(store.service().deleteEntry(*t1));
        // Drops the requests recorded by the deletion, so the count below belongs to the undo
        // alone.
        store.scheduler->clearRecords();

        ReloadCounter reloads;
        LogCapture log;
        store.undo.undo();
        auto back = *store.context->fetch(EntryFetch{EntryPredicate::equal(EntryField::id, id), {}, {}});
        QCOMPARE(back.size(), 1u);
        Entry* restored = back.front();
        // The undo makes a new object under the old id. A pointer kept from before the deletion
        // doesn't become valid again, so code must look the entry up by id.
        QVERIFY(restored != t1);
        // The values include the board as a pointer, so that one field is taken from the restored
        // entry and checked on its own against A. All the others must equal the copy.
        EntryValues expected = before;
        expected.board = restored->board(); // the same board, as an object of this context
        QCOMPARE(expected.board, store.board("A"));
        QCOMPARE(restored->values(), expected);
        QCOMPARE(restored->attachmentData(), std::optional<QByteArray>(attachmentBytes()));
        QCOMPARE(restored->richTextData(), std::optional<QByteArray>(QByteArray("{\\rtf1 x}")));
        // The "?" stands where t1 was: active() doesn't connect the new object with the old label.
        // Its place between t0 and t2 shows that the position came back too.
        QCOMPARE(store.active("A"), (QStringList{"t0", "?", "t2"}));
        QVERIFY(store.storeHolds(id));
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(store.scheduler->reconcileRequests().size(), 1u); // the reminder comes back through it
        QVERIFY(log.contains(QStringLiteral("Restored deleted entry with identifier")));
        QCOMPARE(store.undo.redoActionName(), QStringLiteral("Delete Entry"));

        store.undo.redo(); // deletes again, with a fresh snapshot
        QVERIFY(!store.storeHolds(id));
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Delete Entry"));
        // This second undo works from the snapshot taken by the redo, not from the one of the
        // first deletion.
        store.undo.undo();
        QVERIFY(store.storeHolds(id));
        QCOMPARE(store.active("A").size(), 3);
    }

    void undoOfCompletedTodoDeletion() {
        EntryStore store({"t0 A todo 0", "c A todo 1 c 5"});
        const QUuid id = store["c"]->id();
        QVERIFY(store.service().deleteEntry(*store["c"]));
        store.undo.undo();
        // A fresh context reads what was saved, so a value restored just in memory would not pass.
        auto fresh = store.freshContext();
        Entry* back = store.stored(fresh, id);
        QVERIFY(back && back->isCompleted());
        QCOMPARE(back->completedAt(), std::optional<Timestamp>(5));
        QCOMPARE(store.active("A"), QStringList{"t0"});
    }

    // The board can be gone in two ways: its record is removed, or it still exists but is marked
    // as merged into another board. The undo must refuse both.
    void undoFailsWhenBoardIsGone_data() {
        QTest::addColumn<bool>("merged");
        QTest::newRow("deleted") << false;
        QTest::newRow("merged") << true;
    }
    void undoFailsWhenBoardIsGone() {
        QFETCH(bool, merged);
        EntryStore store({"t0 A todo 0", "t1 A todo 1"});
        const QUuid id = store["t1"]->id();
        QVERIFY(store.service().deleteEntry(*store["t1"]));
        {
            // The board is changed through a second context, behind the back of the one the undo
            // works in. Its object must come from that context, hence the lookup by id.
            auto other = store.freshContext();
            Board* a = storedBoard(*other, store.board("A")->id());
            if (merged)
                a->setMergedIntoBoardID(store.board("B")->id());
            else
                other->remove(a);
            // Without this save the undo would still find the board as it was and succeed.
            QVERIFY(other->save());
        }
        QSignalSpy failures(&store.undo, &UndoManager::actionFailed);
        LogCapture log;
        store.undo.undo();
        QVERIFY(!store.storeHolds(id));
        QVERIFY(log.contains(QStringLiteral("Delete Entry undo failed: EntryServiceError (7)")));
        QCOMPARE(failures.size(), 1);
        // A failed undo leaves nothing to redo, since the entry is still deleted.
        QVERIFY(!store.undo.canRedo());
    }

    // If the id is present again, undo leaves that entry alone: it reports no failure, saves
    // nothing and offers no redo.
    void undoWhenEntryExistsAgain() {
        EntryStore store({"t0 A todo 0"});
        const QUuid id = store["t0"]->id();
        QVERIFY(store.service().deleteEntry(*store["t0"]));
        // Brought back by another path: the record's identifier is present, so that entry stays as it is.
        auto again = std::make_unique<Entry>(id, EntryType::todo, QStringLiteral("again"));
        again->setBoard(store.board("A"));
        // The context takes over ownership; the returned pointer is what the test goes on using.
        Entry* back = store.context->insert(std::move(again));
        QVERIFY(store.context->save());
        // Taken after the save above, so an equal token at the end proves that the undo saved
        // nothing.
        const auto token = store.container->currentHistoryToken();
        QSignalSpy failures(&store.undo, &UndoManager::actionFailed);
        store.undo.undo();
        QCOMPARE(failures.size(), 0);
        QCOMPARE(back->content(), QStringLiteral("again"));
        // Exactly one record may carry the id; a second one would mean the undo inserted its own
        // copy.
        QCOMPARE(*store.context->fetchCount(EntryFetch{EntryPredicate::equal(EntryField::id, id), {}, {}}),
                 1);
        QCOMPARE(store.container->currentHistoryToken().value(), token.value()); // nothing saved
        QVERIFY(!store.undo.canRedo());
    }

    // The deletion accepts an entry whose attachment data can't be decoded, but the undo refuses
    // to restore it and reports why.
    void restoreRefusesBrokenAttachments() {
        EntryStore store({"t0 A todo 0", "t1 A todo 1"});
        const QUuid id = store["t0"]->id();
        store["t0"]->setAttachmentData(QByteArray("not a list"));
        QVERIFY(store.context->save());
        QVERIFY(store.service().deleteEntry(*store["t0"]));
        QSignalSpy failures(&store.undo, &UndoManager::actionFailed);
        store.undo.undo();
        QCOMPARE(failures.size(), 1);
        // The signal's second argument carries the error, here the attachment error itself and not
        // one of the service's.
        QVERIFY(failures.front().at(1).value<Error>().is(AttachmentError::invalidData));
        // The refused undo leaves the board as the deletion left it, without a partly restored
        // entry.
        QCOMPARE(store.active("A"), QStringList{"t1"});
        QVERIFY(!store.storeHolds(id));
    }

    // Both forms of deletion must leave no trace if the save fails.
    void failedSaves_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("delete") << "delete";
        QTest::newRow("delete several") << "deleteEntries";
    }
    void failedSaves() {
        QFETCH(QString, operation);
        EntryStore store({"t0 A todo 0", "t1 A todo 1", "t2 A todo 2", "c A todo 3 c 5"});
        // Switched on after the store is filled, since building the fixture needs saves that work.
        failSaves(*store.container);
        ReloadCounter reloads;
        LogCapture log;
        if (operation == QLatin1String("delete"))
            QVERIFY(!store.service().deleteEntry(*store["t0"]));
        else
            QVERIFY(!store.service().deleteEntries({store["t0"], store["c"]}, *store.board("A")));
        // The labels appear, not "?", so these are still the same objects as before, unlike after
        // an undo.
        QCOMPARE(store.active("A"), (QStringList{"t0", "t1", "t2"}));
        QCOMPARE(store["t0"]->sortOrder(), 0);
        QCOMPARE(store["t1"]->sortOrder(), 1);
        // c is back at 3. For a deletion of t0 alone it would have moved to 2, and for the pair it
        // would have been deleted itself.
        QCOMPARE(store["c"]->sortOrder(), 3);
        // Reminders may be withdrawn only once the deletion is saved; otherwise an entry that
        // still exists would lose its reminder.
        QVERIFY(store.scheduler->cancelledRequests().empty());
        QVERIFY(store.scheduler->reconcileRequests().empty());
        QCOMPARE(reloads.count(), 0);
        QVERIFY(!store.undo.canUndo());
        QVERIFY(!log.contains(QStringLiteral("Deleted entry")));
        QVERIFY(!log.contains(QStringLiteral("Restored deleted entry")));
        // Nothing may stay pending, or the next successful save would carry out the failed
        // deletion after all.
        QVERIFY(!store.context->hasChanges());
    }

    // An Undo of a deletion whose save fails takes the new entry out again and puts the board's numbers back.
    void failedUndoOfDeletionChangesNothing() {
        EntryStore store({"t0 A todo 0", "t1 A todo 1", "t2 A todo 2", "c A todo 3 c 5"});
        const QUuid id = store["t0"]->id();
        QVERIFY(store.service().deleteEntry(*store["t0"]));
        // The successful deletion has already recorded a reconcile, so the check below compares
        // with this count instead of zero.
        const auto reconciles = store.scheduler->reconcileRequests().size();
        failSaves(*store.container);
        ReloadCounter reloads;
        LogCapture log;
        QSignalSpy failures(&store.undo, &UndoManager::actionFailed);
        store.undo.undo();
        failSaves(*store.container, false);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(store.active("A"), (QStringList{"t1", "t2"}));
        // These are the numbers after the deletion (t1 0, t2 1, c 2), not those from before it (1,
        // 2, 3): the undo had made room for t0 and must close it again.
        QCOMPARE(store["t1"]->sortOrder(), 0);
        QCOMPARE(store["t2"]->sortOrder(), 1);
        QCOMPARE(store["c"]->sortOrder(), 2);
        // Counts the board's own list, where an entry that was inserted and taken out again could
        // linger.
        QCOMPARE(store.board("A")->storedEntries().size(), 3u);
        QVERIFY(!store.storeHolds(id));
        QCOMPARE(store.scheduler->reconcileRequests().size(), reconciles);
        QCOMPARE(reloads.count(), 0);
        QVERIFY(!store.undo.canRedo());
        QVERIFY(!log.contains(QStringLiteral("Restored deleted entry")));
        QVERIFY(!store.context->hasChanges());
    }

    // Two kinds of stale entry are refused: an object that belongs to another context, and one
    // whose record another context has removed.
    void staleRecords() {
        EntryStore store({"t0 A todo 0"});
        auto other = store.freshContext();
        // The same record as t0, but as an object of the other context. The service must not
        // change it through its own context.
        Entry* foreign = store.stored(other, store["t0"]->id());
        QVERIFY(failedWith(store.service().deleteEntry(*foreign), EntryServiceError::entryUnavailable));
        other->remove(foreign);
        QVERIFY(other->save());
        // The store's object for t0 is still there, but its record is gone, so the service has to
        // notice this before it does anything.
        QVERIFY(failedWith(store.service().deleteEntry(*store["t0"]), EntryServiceError::entryUnavailable));
        // Both refusals come before the scheduler is asked for anything.
        QVERIFY(store.scheduler->cancelledRequests().empty());
    }

    // --- Several entries ---

    void deleteSeveral() {
        // x0 (0), t1 (1) and c4 (4) go. The others close up in one sequence: t2 from 2 to 0, t3
        // from 3 to 1, c5 from 5 to 2.
        EntryStore store({"x0 A text 0", "t1 A todo 1 - - - - 900000000", "t2 A todo 2", "t3 A todo 3",
                          "c4 A todo 4 c 5", "c5 A todo 5 c 6"});
        ReloadCounter reloads;
        const QUuid x0 = store["x0"]->id();
        const QUuid t1 = store["t1"]->id();
        QVERIFY(store.service().deleteEntries({store["x0"], store["t1"], store["c4"]}, *store.board("A")));
        QCOMPARE(store["t2"]->sortOrder(), 0);
        QCOMPARE(store["t3"]->sortOrder(), 1);
        QCOMPARE(store["c5"]->sortOrder(), 2);
        QVERIFY(!store.storeHolds(x0) && !store.storeHolds(t1));
        // One withdrawal per deleted entry, the text included, but a single reconcile and a single
        // reload for the whole call.
        QCOMPARE(store.scheduler->cancelledRequests().size(), 3u);
        QCOMPARE(store.scheduler->reconcileRequests().size(), 1u);
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Delete Entries"));
    }

    // One Undo brings every entry deleted together back at its place, in one save; Redo deletes them again.
    void undoOfSeveralBringsAllBack_data() {
        QTest::addColumn<QStringList>("deleted");
        QTest::newRow("first, middle and a completed todo") << QStringList{"x0", "t2", "c4"};
        // With neighbours, an entry's old position depends on others that are missing too, so they
        // must go back in the right order: t1, t2 and t3 all follow x0.
        QTest::newRow("neighbours") << QStringList{"t1", "t2", "t3"};
        QTest::newRow("the last two") << QStringList{"t3", "x4"};
        // The board is empty after this deletion, so no remaining entry can serve as a reference
        // for the places.
        QTest::newRow("all") << QStringList{"x0", "t1", "t2", "t3", "x4", "c4", "c5"};
    }
    void undoOfSeveralBringsAllBack() {
        QFETCH(QStringList, deleted);
        EntryStore store({"x0 A text 0", "t1 A todo 1 - - - - 900000000", "t2 A todo 2", "t3 A todo 3",
                          "x4 A text 4", "c4 A todo 5 c 5", "c5 A todo 6 c 6"});
        // Texts are compared instead of labels, because the restored entries are new objects that
        // active() would show as "?".
        const QStringList active = activeTexts(*store.board("A"));
        std::vector<Entry*> entries;
        // Keyed by label, since the ids in these values are the way to find the entries once they
        // have been deleted and restored.
        QHash<QString, EntryValues> before;
        for (const QString& label : deleted) {
            entries.push_back(store[label]);
            before.insert(label, store[label]->values());
        }
        QVERIFY(store.service().deleteEntries(entries, *store.board("A")));
        // Read after the deletion's own save. The undo must then give token + 1 and the redo token
        // + 2, which means one save for each however many entries are involved.
        const qint64 token = store.container->currentHistoryToken().value();
        store.scheduler->clearRecords();
        ReloadCounter reloads;

        store.undo.undo();
        QCOMPARE(store.container->currentHistoryToken().value(), token + 1); // one save for all
        QCOMPARE(activeTexts(*store.board("A")), active);
        auto fresh = store.freshContext();
        for (const QString& label : deleted) {
            // Looked up in a fresh context, so the values compared are the stored ones.
            Entry* back = store.stored(fresh, before.value(label).id);
            QVERIFY2(back, qPrintable(label));
            QCOMPARE(back->content(), before.value(label).content);
            QCOMPARE(back->isCompleted(), before.value(label).isCompleted);
            QCOMPARE(back->completedAt(), before.value(label).completedAt);
            QCOMPARE(back->reminderDate(), before.value(label).reminderDate);
        }
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(store.scheduler->reconcileRequests().size(), 1u); // reminders come back through it
        QCOMPARE(store.undo.redoActionName(), QStringLiteral("Delete Entries"));

        store.undo.redo();
        QCOMPARE(store.container->currentHistoryToken().value(), token + 2);
        for (const QString& label : deleted)
            QVERIFY(!store.storeHolds(before.value(label).id));
        // Undoing the redo must give the same order again, which tests the snapshot the redo took.
        store.undo.undo();
        QCOMPARE(activeTexts(*store.board("A")), active);
    }

    // The undo names what it brings back: one entry, or several.
    void undoNameFollowsTheCount_data() {
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QString>("name");
        // The name depends on how many entries are deleted and not on the method: deleteEntries
        // with one entry still gives "Delete Entry".
        QTest::newRow("one") << QStringList{"t1"} << "Delete Entry";
        QTest::newRow("five") << QStringList{"x0", "t1", "t2", "t3", "x4"} << "Delete Entries";
    }
    void undoNameFollowsTheCount() {
        QFETCH(QStringList, deleted);
        QFETCH(QString, name);
        EntryStore store({"x0 A text 0", "t1 A todo 1", "t2 A todo 2", "t3 A todo 3", "x4 A text 4"});
        std::vector<Entry*> entries;
        for (const QString& label : deleted)
            entries.push_back(store[label]);
        QVERIFY(store.service().deleteEntries(entries, *store.board("A")));
        QCOMPARE(store.undo.undoActionName(), name);
        store.undo.undo();
        // The redo keeps the name of the undo it came from.
        QCOMPARE(store.undo.redoActionName(), name);
    }

    // An Undo whose save fails brings none back and leaves the board as it was.
    void failedUndoOfSeveralChangesNothing() {
        EntryStore store({"t0 A todo 0", "t1 A todo 1", "t2 A todo 2", "c A todo 3 c 5"});
        // Without t0 (0) and t2 (2), t1 goes from 1 to 0 and c from 3 to 1. The failed undo must
        // come back to exactly these numbers.
        QVERIFY(store.service().deleteEntries({store["t0"], store["t2"]}, *store.board("A")));
        failSaves(*store.container);
        QSignalSpy failures(&store.undo, &UndoManager::actionFailed);
        store.undo.undo();
        failSaves(*store.container, false);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(activeTexts(*store.board("A")), QStringList{"t1"});
        QCOMPARE(store["t1"]->sortOrder(), 0);
        QCOMPARE(store["c"]->sortOrder(), 1);
        // Just t1 and c: neither of the two entries may stay in the board's list.
        QCOMPARE(store.board("A")->storedEntries().size(), 2u);
        QVERIFY(!store.context->hasChanges());
    }

    void deleteSeveralRefusals() {
        EntryStore store({"t0 A todo 0", "t1 A todo 1", "b0 B todo 0"});
        // b0 is on board B, so the whole call is refused. t0, which would be allowed alone, stays
        // as well; there is no partial deletion.
        QVERIFY(failedWith(store.service().deleteEntries({store["t0"], store["b0"]}, *store.board("A")),
                           EntryServiceError::entryUnavailable));
        QCOMPARE(store.active("A"), (QStringList{"t0", "t1"}));
        auto other = store.freshContext();
        Board* foreignBoard = storedBoard(*other, store.board("A")->id());
        QVERIFY(store.service().deleteEntries({}, *foreignBoard)); // nothing to do, nothing checked
        // The same foreign board is refused as soon as there is an entry to delete.
        QVERIFY(failedWith(store.service().deleteEntries({store["t0"]}, *foreignBoard),
                           EntryServiceError::entryUnavailable));
    }

    // A service without a scheduler of its own must not reach for the shared one, while the reload
    // still takes place.
    void deleteSeveralWithoutScheduler() {
        EntryStore store({"t0 A todo 0"});
        // Puts a shared scheduler in place that records requests, so that a wrong use of it would
        // be seen.
        SharedSchedulerScope shared(memoryContainer());
        ReloadCounter reloads;
        QVERIFY(store.plainService().deleteEntries({store["t0"]}, *store.board("A")));
        QVERIFY(shared.scheduler().cancelledRequests().empty());
        QVERIFY(shared.scheduler().reconcileRequests().empty());
        QCOMPARE(reloads.count(), 1);
    }
};

// The moc include below belongs to this class: a Q_OBJECT class declared in a source file needs
// its generated code included there, or the program doesn't link.
VARNIK_TEST_MAIN(EntryDeletionTests)
#include "tst_entry_deletion.moc"
