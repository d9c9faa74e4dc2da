/*
 * Tests how EntryService moves, removes, appends and reads in attachments, including refusals,
 * failed saves, undo and cancellation. Each test starts from a saved AttachmentStore with known
 * attachments, calls the service, and then looks at the attachment order, updatedAt and the undo
 * stack. Entries start with updatedAt 500 and successful changes pass 1000, so the timestamp shows
 * whether a change was kept. Attaching files is asynchronous: most of those tests pass their own
 * reader, which answers at once or through a promise that the test completes, and waitFor runs the
 * event loop until the service is done.
 */
#include "EntryFixtures.h"
#include "RichText/RichTextSerializer.h"
#include "Shared/AttachmentError.h"
#include "Shared/EntryAttachment.h"
#include "Support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>

using namespace varnik;
using namespace varnik::test;

namespace {

// Each call draws a new random id, so two files with the same name are still different
// attachments. Keep the returned value if the id is needed later.
EntryAttachment file(const QString& name, qsizetype size = 3) {
    return EntryAttachment{QUuid::createUuid(), name, QByteArray(size, 'x')};
}

// Writes straight to the entry without the service: no limit or heading check by the service, no
// undo step and no new updatedAt. The caller has to save the context afterwards. The list must be
// encodable, as the result is dereferenced unchecked.
void give(Entry* entry, const QList<EntryAttachment>& list) {
    entry->setAttachmentData(*EntryAttachment::encode(list));
}

// Returns the filenames in stored order, which is what the move tests compare. The entry's data
// must decode; for an entry expected to hold nothing, the tests check attachmentData() instead.
QStringList names(const Entry* entry) {
    QStringList result;
    // The decoded list is kept: a loop over `*decode(...)` would read a temporary that is already gone.
    const auto decoded = EntryAttachment::decode(entry->attachmentData());
    for (const EntryAttachment& a : *decoded)
        result.append(a.filename);
    return result;
}

// A store with "x" (A, B, C attached), "y" (X attached), "h" a heading and "t" a todo.
struct AttachmentStore : EntryStore {
    // Kept as members because the ids are random and the tests need them to name an attachment to
    // the service.
    QList<EntryAttachment> abc{file("A"), file("B"), file("C")};
    EntryAttachment xFile = file("X");

    // The base constructor has already created and saved the entries. The attachments and the
    // heading are added afterwards and saved again, so a test begins with no unsaved changes.
    AttachmentStore()
        : EntryStore({"x A text 0", "y A text 1", "h A text 2", "t A todo 3", "e A text 4"}) {
        give(entries["x"], abc);
        give(entries["y"], {xFile});
        // "h" is created as a text entry like "x"; its rich text alone makes it a heading.
        entries["h"]->setRichTextData(*RichTextSerializer::encode(RichTextSerializer::applyingHeading(
            HeadingLevel::one, RichTextSerializer::plainRichText("Title"))));
        if (!context->save())
            qFatal("cannot save attachments");
    }
    // Looks up A, B or C. Other names give the id of X, so pass only names that the fixture has.
    QUuid id(const QString& name) const {
        for (const EntryAttachment& a : abc)
            if (a.filename == name)
                return a.id;
        return xFile.id;
    }
};

// Gives an already finished future, so a fake reader can answer without touching any file.
QFuture<Result<QList<EntryAttachment>>> readyRead(const QList<EntryAttachment>& records) {
    return QtFuture::makeReadyFuture(Result<QList<EntryAttachment>>(records));
}

// Runs the event loop while waiting, so that work queued to this thread can proceed, for at most
// five seconds.
Status waitFor(QFuture<Status> future) {
    QDeadlineTimer deadline(5000);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // result() needs a stored result, which a cancelled future may lack. A future that ran out of
    // time without a result ends here too, so a timeout is also reported as cancelled.
    if (future.isCanceled() || future.resultCount() == 0)
        return CancellationError::cancelled;
    return future.result();
}

} // namespace

class EntryAttachmentTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moveWithinEntry_data() {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("anchor"); // empty: none
        QTest::addColumn<bool>("after");
        QTest::addColumn<QStringList>("expected");
        // False where the order comes out unchanged: such a move succeeds but must leave updatedAt
        // and the undo stack alone.
        QTest::addColumn<bool>("saves");
        QTest::newRow("C before A") << "C"
                                    << "A" << false << QStringList{"C", "A", "B"} << true;
        // Taking A out of A, B, C leaves B, C; placing it after C gives B, C, A.
        QTest::newRow("A after C") << "A"
                                   << "C" << true << QStringList{"B", "C", "A"} << true;
        // A already stands directly before B, so the result equals the start and nothing is saved.
        QTest::newRow("A before B") << "A"
                                    << "B" << false << QStringList{"A", "B", "C"} << false;
        QTest::newRow("A relative to A") << "A"
                                         << "A" << true << QStringList{"A", "B", "C"} << false;
        // Without an anchor, a move inside the same entry keeps the order; it does not send A to
        // the end.
        QTest::newRow("no anchor") << "A"
                                   << "" << true << QStringList{"A", "B", "C"} << false;
    }
    void moveWithinEntry() {
        QFETCH(QString, moved);
        QFETCH(QString, anchor);
        QFETCH(bool, after);
        QFETCH(QStringList, expected);
        QFETCH(bool, saves);
        AttachmentStore store;
        Entry* x = store["x"];
        // Source and target are the same entry here, which makes the move a reordering. It also
        // works on an entry that already holds three, since the count does not grow.
        QVERIFY(store.service().moveAttachment(store.id(moved), x->id(), *x,
                                               anchor.isEmpty() ? std::nullopt
                                                                : std::optional<QUuid>(store.id(anchor)),
                                               after ? EntryPlacement::after : EntryPlacement::before, 1000));
        QCOMPARE(names(x), expected);
        QCOMPARE(x->updatedAt(), saves ? 1000.0 : 500.0);
        QCOMPARE(store.undo.canUndo(), saves);
    }

    void moveBetweenEntriesAndUndo() {
        AttachmentStore store;
        Entry* x = store["x"];
        Entry* y = store["y"];
        // Leaves x with A and B, saved before the move, so that this is the state undo has to
        // bring back.
        give(x, {store.abc[0], store.abc[1]});
        QVERIFY(store.context->save());
        QVERIFY(store.service().moveAttachment(store.id("A"), x->id(), *y, store.xFile.id,
                                               EntryPlacement::after, 1000));
        QCOMPARE(names(x), QStringList{"B"});
        QCOMPARE(names(y), (QStringList{"X", "A"}));
        QCOMPARE(x->updatedAt(), 1000.0);
        QCOMPARE(y->updatedAt(), 1000.0);
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Change Attachments"));
        // One undo must restore both entries, with their old timestamps: the move is a single step
        // although it changes two records.
        store.undo.undo();
        QCOMPARE(names(x), (QStringList{"A", "B"}));
        QCOMPARE(names(y), QStringList{"X"});
        QCOMPARE(x->updatedAt(), 500.0);
        QCOMPARE(y->updatedAt(), 500.0);
        QCOMPARE(store.undo.redoActionName(), QStringLiteral("Change Attachments"));
        store.undo.redo();
        QCOMPARE(names(y), (QStringList{"X", "A"}));
        QCOMPARE(y->updatedAt(), 1000.0);
        // A fresh context reads from the store, so this shows that redo was saved and did not just
        // change the objects in memory.
        auto fresh = store.freshContext();
        QCOMPARE(names(store.stored(fresh, y->id())), (QStringList{"X", "A"}));
    }

    // Each refused move must leave the target and the undo stack untouched, which the last two
    // checks confirm for y.
    void moveRefusals() {
        AttachmentStore store;
        Entry* x = store["x"];
        Entry* y = store["y"];
        // Into an entry that has three already.
        QVERIFY(failedWith(store.service().moveAttachment(store.xFile.id, y->id(), *x, std::nullopt,
                                                          EntryPlacement::after, 1),
                           AttachmentError::tooLarge));
        // Into a heading; reordering inside a heading is allowed.
        QVERIFY(failedWith(store.service().moveAttachment(store.xFile.id, y->id(), *store["h"], std::nullopt,
                                                          EntryPlacement::after, 1),
                           EntryServiceError::headingAttachments));
        // An anchor the target does not hold, an attachment the source does not hold.
        QVERIFY(failedWith(store.service().moveAttachment(store.id("A"), x->id(), *y, QUuid::createUuid(),
                                                          EntryPlacement::after, 1),
                           AttachmentError::invalidFile));
        QVERIFY(failedWith(store.service().moveAttachment(QUuid::createUuid(), x->id(), *y, std::nullopt,
                                                          EntryPlacement::after, 1),
                           AttachmentError::invalidFile));
        // A source deleted meanwhile.
        const QUuid xId = x->id();
        // The id was taken beforehand, so the entry object is not needed after its deletion;
        // moveAttachment gets the source by id for the same reason.
        QVERIFY(store.service().deleteEntry(*x));
        // Drops what the deletion left on the undo stack, so that the final canUndo() check speaks
        // only about the refused moves.
        store.undo.removeAllActions();
        QVERIFY(failedWith(
            store.service().moveAttachment(store.id("A"), xId, *y, std::nullopt, EntryPlacement::after, 1),
            EntryServiceError::entryUnavailable));
        QCOMPARE(names(y), QStringList{"X"});
        QVERIFY(!store.undo.canUndo());
    }

    void removal() {
        AttachmentStore store;
        Entry* y = store["y"];
        QVERIFY(store.service().removeAttachment(store.xFile.id, *y, 1000));
        // Removing the last attachment clears the field altogether instead of storing an empty
        // list.
        QVERIFY(!y->attachmentData());
        QCOMPARE(y->updatedAt(), 1000.0);
        store.undo.undo();
        QCOMPARE(names(y), QStringList{"X"});
        QCOMPARE(y->updatedAt(), 500.0);
        // Removing from a heading is allowed.
        Entry* h = store["h"];
        // The attachment is put there directly, because the service refuses to attach anything to
        // a heading.
        give(h, {file("H")});
        QVERIFY(store.context->save());
        // file("H") was not kept, so its id is read back from the stored data.
        QVERIFY(store.service().removeAttachment(EntryAttachment::decode(h->attachmentData())->front().id, *h,
                                                 1000));
        QVERIFY(!h->attachmentData());
    }

    void removingWhatIsNotThereChangesNothing() {
        AttachmentStore store;
        Entry* x = store["x"];
        ReloadCounter reloads;
        // An unknown id counts as success, as the attachment is already absent, but it must not
        // cause a save, an undo step or a new timestamp.
        QVERIFY(store.service().removeAttachment(QUuid::createUuid(), *x, 1000));
        QCOMPARE(names(x), (QStringList{"A", "B", "C"}));
        QCOMPARE(x->updatedAt(), 500.0);
        QVERIFY(!store.undo.canUndo());
        QVERIFY(!store.context->hasChanges());
    }

    void failedSaveWritesBack_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("remove") << "remove";
        QTest::newRow("move between entries") << "move";
        QTest::newRow("append") << "append";
    }
    void failedSaveWritesBack() {
        QFETCH(QString, operation);
        AttachmentStore store;
        Entry* x = store["x"];
        Entry* y = store["y"];
        // Has to come after the store is built, because the fixture's constructor aborts the
        // program when a save fails.
        failSaves(*store.container);
        Status status;
        if (operation == QLatin1String("remove"))
            status = store.service().removeAttachment(store.id("A"), *x, 1000);
        else if (operation == QLatin1String("move"))
            status = store.service().moveAttachment(store.xFile.id, y->id(), *store["t"], std::nullopt,
                                                    EntryPlacement::after, 1000);
        else
            status = store.service().appendAttachments({file("N")}, *y, 1000);
        // The checks below are the same for the three operations and cover x, y and t, so a change
        // left on either side of a move is caught.
        QVERIFY(!status);
        QCOMPARE(names(x), (QStringList{"A", "B", "C"}));
        QCOMPARE(names(y), QStringList{"X"});
        QVERIFY(!store["t"]->attachmentData());
        QCOMPARE(x->updatedAt(), 500.0);
        QCOMPARE(y->updatedAt(), 500.0);
        QVERIFY(!store.undo.canUndo());
        // The objects must be back at their old values with nothing pending, or the next
        // successful save would write the failed change after all.
        QVERIFY(!store.context->hasChanges());
    }

    void attachingFiles() {
        AttachmentStore store;
        Entry* y = store["y"];
        int reads = 0;
        // Ignores the URLs and returns two records; the counter tells whether the service asked
        // for a read at all.
        const auto reader = [&](const QList<QUrl>&) {
            ++reads;
            return readyRead({file("N1"), file("N2")});
        };
        // Empty URLs will do, since this reader opens nothing, but their number counts: X plus two
        // files makes three, which just fits.
        QVERIFY(waitFor(store.service().attachFiles({QUrl(), QUrl()}, *y, 1000, reader)));
        QCOMPARE(names(y), (QStringList{"X", "N1", "N2"}));
        QCOMPARE(y->updatedAt(), 1000.0);
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Change Attachments"));
        store.undo.undo();
        QCOMPARE(names(y), QStringList{"X"});
        QCOMPARE(y->updatedAt(), 500.0);
        store.undo.redo();
        QCOMPARE(y->updatedAt(), 1000.0);

        // Too many for the free places: refused before reading.
        reads = 0;
        QVERIFY(failedWith(waitFor(store.service().attachFiles({QUrl(), QUrl()}, *store["x"], 1, reader)),
                           AttachmentError::tooLarge));
        QVERIFY(failedWith(waitFor(store.service().attachFiles({QUrl()}, *store["h"], 1, reader)),
                           EntryServiceError::headingAttachments));
        // Neither refusal may reach the reader: x has no free place, and a heading is refused even
        // for a single file.
        QCOMPARE(reads, 0);
    }

    void entryChangesWhileFilesAreRead() {
        AttachmentStore store;
        Entry* e = store["e"];
        // Shared because the reader and the test both need the same promise, and QPromise can be
        // moved but not copied, while a reader held in a std::function must be copyable.
        auto promise = std::make_shared<QPromise<Result<QList<EntryAttachment>>>>();
        const auto reader = [promise](const QList<QUrl>&) {
            promise->start();
            return promise->future();
        };
        // The entry is still ordinary text at this point, so the request passes the first heading
        // check and then waits for the read.
        QFuture<Status> pending = store.service().attachFiles({QUrl()}, *e, 1000, reader);
        // Meanwhile the entry became a heading.
        QVERIFY(store.service().updateText(
            *e,
            RichTextSerializer::applyingHeading(HeadingLevel::two,
                                                RichTextSerializer::plainRichText("Now a title")),
            900));
        // The files arrive only after the entry has become a heading. The service therefore has to
        // check the entry again when the read ends and not rely on its earlier check.
        promise->addResult(Result<QList<EntryAttachment>>(QList<EntryAttachment>{file("N")}));
        promise->finish();
        QVERIFY(failedWith(waitFor(pending), EntryServiceError::headingAttachments));
        QVERIFY(!e->attachmentData());
    }

    void cancelledAttachingStoresNothing() {
        AttachmentStore store;
        Entry* t = store["t"];
        auto promise = std::make_shared<QPromise<Result<QList<EntryAttachment>>>>();
        const auto reader = [promise](const QList<QUrl>&) {
            promise->start();
            return promise->future();
        };
        QFuture<Status> pending = store.service().attachFiles({QUrl()}, *t, 1000, reader);
        // Cancels the future that the caller holds; this has to travel back to the reader's own
        // promise, as the next check requires.
        pending.cancel();
        QTRY_VERIFY(promise->isCanceled()); // the read is told to stop
        // Cancelling does not finish a promise. The reader's side still has to end it before the
        // pending future is awaited below.
        promise->finish();
        QTRY_VERIFY(pending.isFinished());
        // Gives a late continuation one more chance to run, so that the checks below would notice
        // if it still stored something.
        QCoreApplication::processEvents();
        QVERIFY(!t->attachmentData());
        QVERIFY(!store.undo.canUndo());
    }

    void readingRealFiles() {
        AttachmentStore store;
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hello");
        // Closing flushes the text to disk before the service opens the file.
        f.close();
        // No reader is passed, so the service's own file reading is used. The stored filename is
        // the last part of the path, without the directory.
        QVERIFY(waitFor(store.service().attachFiles({QUrl::fromLocalFile(f.fileName())}, *store["t"], 1000)));
        QCOMPARE(names(store["t"]), QStringList{"notes.txt"});
    }

    void staleRecords() {
        AttachmentStore store;
        auto other = store.freshContext();
        // The same stored entry as y, but loaded by another context. The service must refuse it
        // although its id exists in the store, because the object does not belong to the service's
        // own context.
        Entry* foreign = store.stored(other, store["y"]->id());
        QVERIFY(failedWith(store.service().removeAttachment(store.xFile.id, *foreign, 1),
                           EntryServiceError::entryUnavailable));
        QVERIFY(failedWith(store.service().updateAttachments({{foreign, std::nullopt, 1}}),
                           EntryServiceError::entryUnavailable));
    }
};

VARNIK_TEST_MAIN(EntryAttachmentTests)
#include "tst_entry_attachments.moc"
