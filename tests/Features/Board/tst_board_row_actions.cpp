/*
 * Calls a board controller's operations on composers, row editors, drags, file drops and
 * completion directly, and checks what they leave behind. A case builds a BoardFixture from short
 * entry descriptions, acts through its controller, then compares the editing state, the selection
 * and the stored entries in order. Opening, saving, splitting and cancelling all meet in
 * state().editing, which holds a composer with its neighbours, one entry, or nothing. Entry drags
 * must start with startDrag, since dropEntry acts on a payload only while it matches the drag in
 * progress. File drops finish later through a future, so their results are read only after it has
 * been waited for.
 */
#include "BoardControllerFixture.h"
#include "Features/Common/EntryDragPayload.h"
#include "Features/EntryRows/EntryFileDrop.h"
#include "RichText/RichTextSerializer.h"
#include "Shared/AttachmentError.h"
#include "Shared/EntryAttachment.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/EntryServiceError.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMimeData>

#include <sys/stat.h>

using namespace varnik;
using namespace varnik::test;

namespace {

AttributedString plain(const QString& text) {
    return RichTextSerializer::plainRichText(text);
}

// Runs the event loop until the future finishes, for at most ten seconds. QFuture::result()
// blocks, so it is reached only once the future is finished; a drop that never ends comes back as
// a "timeout" error, which matches none of the errors the rows expect.
Status wait(QFuture<Status> future) {
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000))
        return Status(Error(QStringLiteral("Test"), 1, QStringLiteral("timeout")));
    return future.result();
}

// Sizes the file with resize() instead of writing content, so a file just over the attachment
// limit costs no buffer. WriteOnly truncates a file left by an earlier row, so a name can be used
// again with another size.
QString makeFile(const QString& name, qsizetype size) {
    const QString path = homePath(QStringLiteral("drops/") + name);
    QDir().mkpath(homePath(QStringLiteral("drops")));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.resize(size);
    return path;
}

// Encodes count one-byte attachments named f0.txt, f1.txt and so on, so none is mistaken for the
// dropped small.txt. The result is unwrapped twice: encoding must succeed and must also yield
// data. fileDrops() calls this only for a count above zero and leaves the attachment data unset
// otherwise.
QByteArray attachments(int count) {
    QList<EntryAttachment> list;
    for (int i = 0; i < count; ++i)
        list.append(EntryAttachment{QUuid::createUuid(), QStringLiteral("f%1.txt").arg(i), "x"});
    return **EntryAttachment::encode(list);
}

const QStringList threeEntries{"a A todo 0", "b A text 1", "c A todo 2"};

} // namespace

class BoardRowActionsTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The composer opened below a saves between a and b. Saving selects the new entry, closes the
    // composer and gives the board the focus; the next composer then takes its place from that
    // selection, so a run of drafts keeps the order it was typed in.
    void savedDraftIsSelectedAndTheNextComposerFollowsIt() {
        BoardFixture f(threeEntries);
        f.controller.beginNew(EntryType::todo, f.id("a"));
        QVERIFY(f.controller.state().isComposing());
        QVERIFY(!f.controller.state().isBoardFocused);
        QVERIFY(f.controller.saveNewEntry(plain(QStringLiteral("one\ntwo")), EntryType::todo));
        QCOMPARE(f.stored(), (QStringList{"a", "one\ntwo", "b", "c"})); // one todo, both lines
        QCOMPARE(f.selectedLabel(), QStringLiteral("one\ntwo"));
        QVERIFY(!f.controller.state().editing);
        QVERIFY(f.controller.state().isBoardFocused);

        // newEntryID identifies the draft, not a stored entry. It must change when the next
        // composer opens, even though the type is the same and the composer follows directly on
        // the last.
        const QUuid composer = f.controller.state().newEntryID;
        f.controller.continueComposer(EntryType::todo, plain(QStringLiteral("rest")));
        QCOMPARE(
            f.controller.state().editing,
            std::optional(BoardEditing::composer(EntryType::todo, f.controller.state().selectedEntryID, {})));
        QCOMPARE(f.controller.state().newTextContent.string(), QStringLiteral("rest"));
        QVERIFY(f.controller.state().newEntryID != composer);
    }

    // Spaces and a line break alone count as empty. The save fails with emptyContent and the
    // composer stays open, so a caller must look at the returned status before it treats the draft
    // as finished.
    void blankTodoDraftKeepsTheComposerOpen() {
        BoardFixture f(threeEntries);
        f.controller.beginNew(EntryType::todo, std::nullopt);
        const Status saved = f.controller.saveNewEntry(plain(QStringLiteral(" \n ")), EntryType::todo);
        QVERIFY(failedWith(saved, EntryServiceError::emptyContent));
        QVERIFY(f.controller.state().isComposing());
        QCOMPARE(f.stored().size(), 3);
    }

    // An empty first half means Return at the start of b. Nothing is split: a text composer opens
    // with both neighbours recorded, a above and b below. The insertion anchor is a, the entry to
    // insert after, which puts the saved text above b.
    void composerBeforeAnEntrySavesAboveIt() {
        BoardFixture f(threeEntries);
        QVERIFY(f.controller.submitText(f.id("b"), plain(QString()), plain(QStringLiteral("b"))));
        QCOMPARE(f.controller.state().editing,
                 std::optional(BoardEditing::composer(EntryType::text, f.id("a"), f.id("b"))));
        QCOMPARE(f.controller.insertionAnchor(), std::optional(f.id("a")));
        QVERIFY(f.controller.saveNewEntry(plain(QStringLiteral("above b")), EntryType::text));
        QCOMPARE(f.stored(), (QStringList{"a", "above b", "b", "c"}));
    }

    void splitBetweenWordsEditsTheSecondHalf() {
        BoardFixture f({"a A todo 0", "s A text 1"});
        // The two halves passed in are what gets stored, not a cut of the stored text, which is
        // still "s" here. The first half keeps its trailing space, and the second becomes the
        // entry that is selected and edited.
        QVERIFY(
            f.controller.submitText(f.id("s"), plain(QStringLiteral("one ")), plain(QStringLiteral("two"))));
        QCOMPARE(f.stored(), (QStringList{"a", "one ", "two"}));
        QCOMPARE(f.selectedLabel(), QStringLiteral("two"));
        QCOMPARE(f.controller.state().editing,
                 std::optional(BoardEditing::entry(*f.controller.state().selectedEntryID)));
    }

    // Return at either end of a text entry that was not changed splits nothing off and leaves the entry
    // and its modification date alone; a changed half is stored.
    void returnAtAnEndOfAnUnchangedEntryLeavesIt_data() {
        // The two halves joined are the whole text of the editor, and they are compared with the
        // stored "Kept as is ". In the first row "Kept as is " and "" join to the same text, so
        // nothing is written; in the third "Kept as is now" differs, so the modification date must
        // move.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("stores");
        QTest::newRow("at the end") << "Kept as is "
                                    << "" << false;
        QTest::newRow("at the start") << ""
                                      << "Kept as is " << false;
        QTest::newRow("at the end of a change") << "Kept as is now"
                                                << "" << true;
        QTest::newRow("at the start of a change") << ""
                                                  << "Kept as is now" << true;
    }
    void returnAtAnEndOfAnUnchangedEntryLeavesIt() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, stores);
        BoardFixture f({"a A todo 0", "s A text 1"});
        // The stored text ends in a space on purpose: a half that was trimmed before being
        // compared or stored would fail the checks on the date or on the content.
        QVERIFY(f.store.plainService().updateText(*f.store["s"], plain(QStringLiteral("Kept as is ")),
                                                  varnik::now()));
        const Timestamp updatedAt = f.store["s"]->updatedAt();
        f.controller.beginEditing(f.id("s"));
        QVERIFY(f.controller.submitText(f.id("s"), plain(before), plain(after)));
        QCOMPARE(f.store["s"]->updatedAt() != updatedAt, stores);
        QCOMPARE(f.store["s"]->content(), before + after);
        // Return at either end opens a composer whether or not the text was stored.
        QVERIFY(f.controller.state().isComposing());
    }

    // When both halves are blank the entry is deleted instead of being stored as two empty ones.
    // The selection moves to a, the entry above, and the composer records a and c as neighbours,
    // so what is typed next lands where the blank entry stood.
    void splittingABlankEntryLeavesAComposerInItsPlace() {
        BoardFixture f({"a A todo 0", "blank A text 1", "c A todo 2"});
        f.controller.beginEditing(f.id("blank"));
        QVERIFY(
            f.controller.submitText(f.id("blank"), plain(QStringLiteral(" ")), plain(QStringLiteral("\n"))));
        QCOMPARE(f.stored(), (QStringList{"a", "c"}));
        QCOMPARE(f.selectedLabel(), QStringLiteral("a"));
        QCOMPARE(f.controller.state().editing,
                 std::optional(BoardEditing::composer(EntryType::text, f.id("a"), f.id("c"))));
        f.settle(); // the deleted entry's reconciliation leaves the composer where it is
        QCOMPARE(f.controller.state().editing,
                 std::optional(BoardEditing::composer(EntryType::text, f.id("a"), f.id("c"))));
        // The emptied entry is not lost for good.
        QCOMPARE(f.store.undo.undoActionName(), QStringLiteral("Delete Entry"));
        // Undo restores the text last stored, "blank", and not the whitespace that was submitted.
        f.store.undo.undo();
        QCOMPARE(f.stored(), (QStringList{"a", "blank", "c"}));
    }

    // A table insertion does not wait in a composer. The entry is stored at once, making four, and
    // its own editor opens with the entry selected; a stays first, so the new entry is somewhere
    // below it.
    void tableInsertionCreatesAndEditsAnEntry() {
        BoardFixture f(threeEntries);
        f.controller.beginNew(EntryType::todo, f.id("a"),
                              EntryInsertion{.table = EntryInsertion::TableSize{2, 2}});
        QCOMPARE(f.stored().size(), 4);
        QVERIFY(f.controller.state().editing && f.controller.state().editing->isEntry());
        QCOMPARE(f.controller.state().selectedEntryID, f.controller.state().editing->entryID);
        QCOMPARE(f.stored().at(0), QStringLiteral("a"));
    }

    // Opening a composer first asks whether the open editors may be left. With the fixture's
    // answer set to no, beginNew() changes nothing and b stays in its editor.
    void composerWaitsForEditorsToBeLeft() {
        BoardFixture f(threeEntries);
        f.controller.beginEditing(f.id("b"));
        f.editorsAllowLeaving = false;
        f.controller.beginNew(EntryType::text, std::nullopt);
        QCOMPARE(f.controller.state().editing, std::optional(BoardEditing::entry(f.id("b"))));
    }

    void switchingTheDraftTypeEmptiesIt() {
        BoardFixture f(threeEntries);
        f.controller.continueTodo(f.id("a"), QStringLiteral("after cursor"));
        QCOMPARE(f.controller.state().editing,
                 std::optional(BoardEditing::composer(EntryType::todo, f.id("a"), std::nullopt)));
        QCOMPARE(f.controller.state().newTextContent.string(), QStringLiteral("after cursor"));
        const QUuid composer = f.controller.state().newEntryID;
        // Switching to the type the draft already has does nothing, so the draft keeps its
        // identity. Only a real change of type, as in the next call, drops the text carried over
        // from a.
        f.controller.switchDraftType(EntryType::todo);
        QCOMPARE(f.controller.state().newEntryID, composer);
        f.controller.switchDraftType(EntryType::text);
        QCOMPARE(f.controller.state().editing->type, EntryType::text);
        QVERIFY(f.controller.state().newTextContent.isEmpty());
        f.controller.cancelComposer();
        QVERIFY(!f.controller.state().editing);
        QVERIFY(f.controller.state().isBoardFocused);
    }

    // finishEditing() names the entry it finishes and is ignored unless that entry is the one
    // being edited. Without this check, finishing a would close the editor open on b.
    void finishingAnotherEntryKeepsTheOpenEditor() {
        BoardFixture f(threeEntries);
        f.controller.beginEditing(f.id("b"));
        f.controller.finishEditing(f.id("a"));
        QCOMPARE(f.controller.state().editing, std::optional(BoardEditing::entry(f.id("b"))));
        f.controller.finishEditing(f.id("b"));
        QVERIFY(!f.controller.state().editing);
    }

    // Both limits are inclusive and are checked separately: 10,000 characters open and 10,001 do
    // not, while ten characters are still refused if their stored formatted text is one byte too
    // long.
    void oversizedEntriesAreNotEdited_data() {
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("formattedBytes"); // 0: no stored formatted text
        QTest::addColumn<bool>("edited");
        QTest::newRow("10,000 characters") << 10'000 << 0 << true;
        QTest::newRow("10,001 characters") << 10'001 << 0 << false;
        QTest::newRow("formatted text at its limit")
            << 10 << int(EntryContentLimit::maximumEncodedSize) << true;
        QTest::newRow("formatted text a byte over")
            << 10 << int(EntryContentLimit::maximumEncodedSize + 1) << false;
    }
    void oversizedEntriesAreNotEdited() {
        QFETCH(int, characters);
        QFETCH(int, formattedBytes);
        QFETCH(bool, edited);
        BoardFixture f(threeEntries);
        f.store["b"]->setContent(QString(characters, QLatin1Char('x')));
        // The bytes are filler and not a real encoding, so the row at the limit also shows that
        // the size alone decides whether the editor opens.
        if (formattedBytes > 0)
            f.store["b"]->setRichTextData(QByteArray(formattedBytes, 'x'));
        QVERIFY(f.store.context->save());
        f.controller.beginEditing(f.id("b"));
        QCOMPARE(f.controller.state().editing.has_value(), edited);
    }

    void dropReordersAtTheRow_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("before");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("c before a") << "c"
                                    << "a" << true << QStringList{"c", "a", "b"};
        QTest::newRow("a after c") << "a"
                                   << "c" << false << QStringList{"b", "c", "a"};
        // a already stands directly above b, so dropping it before b must leave the order as it
        // was. An index not corrected for the removal of a would put it in the wrong place.
        QTest::newRow("a on the upper half of b") << "a"
                                                  << "b" << true << QStringList{"a", "b", "c"};
    }
    void dropReordersAtTheRow() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, before);
        QFETCH(QStringList, expected);
        BoardFixture f(threeEntries);
        // b is checked before the drag so that the end of the test can tell check marks from the
        // selection: the drop must keep the one check mark and select nothing.
        f.controller.toggleChecked(f.id("b"));
        // startDrag() both records the dragged entry in the state and writes the payload. The test
        // decodes that payload from the MIME data, the way a drop target receives it.
        const std::unique_ptr<QMimeData> mime = f.controller.startDrag(f.id(dragged));
        const auto payload = EntryDragPayload::decode(*mime);
        QVERIFY(payload);
        f.controller.dropEntry(*payload, f.id(target),
                               before ? EntryPlacement::before : EntryPlacement::after);
        QCOMPARE(f.stored(), expected);
        QVERIFY(!f.controller.state().draggedEntryID);
        QCOMPARE(f.selectedLabel(), QStringLiteral("-"));
        QCOMPARE(f.controller.state().selectedEntryIDs.size(), 1); // check marks are not touched
    }

    void foreignDropsChangeNothing_data() {
        QTest::addColumn<QString>("case_");
        QTest::newRow("other board") << "board";
        QTest::newRow("not the dragged entry") << "entry";
        QTest::newRow("while composing") << "composing";
    }
    void foreignDropsChangeNothing() {
        QFETCH(QString, case_);
        BoardFixture f(threeEntries);
        const auto mime = f.controller.startDrag(f.id("c"));
        // Starts from the valid payload of c and spoils one condition per row: the board, the
        // entry, or the absence of a composer. An accepted drop would show in the order, as c, a,
        // b for the dragged entry or b, a, c for the replaced one.
        EntryDragPayload payload = *EntryDragPayload::decode(*mime);
        if (case_ == QLatin1String("board"))
            payload.boardID = f.store.board("B")->id();
        else if (case_ == QLatin1String("entry"))
            payload.entryID = f.id("b");
        else
            f.controller.beginNew(EntryType::text, std::nullopt);
        f.controller.dropEntry(payload, f.id("a"), EntryPlacement::before);
        QCOMPARE(f.stored(), (QStringList{"a", "b", "c"}));
        // A refused drop leaves the drag in progress. This differs from a drop that was accepted
        // or that failed while being stored, both of which clear draggedEntryID.
        QCOMPARE(f.controller.state().draggedEntryID, std::optional(f.id("c")));
    }

    void dropOfAnEntryCompletedMeanwhileShowsTheAlert() {
        BoardFixture f(threeEntries);
        const auto mime = f.controller.startDrag(f.id("c"));
        // Completes c through the service, behind the controller's back. The payload still matches
        // the drag, so the drop is attempted and fails: the error is shown, the drag ends, and c
        // is missing from stored() because it is completed, not because it was moved.
        QVERIFY(f.store.service().completeTodo(*f.store["c"], now(), std::nullopt, true));
        f.controller.dropEntry(*EntryDragPayload::decode(*mime), f.id("a"), EntryPlacement::before);
        QVERIFY(f.controller.state().isShowingError);
        QVERIFY(!f.controller.state().draggedEntryID);
        QCOMPARE(f.stored(), (QStringList{"a", "b"}));
    }

    void fileDrops_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("stored");    // attachments the entry holds before
        QTest::addColumn<QString>("error"); // empty: attached
        // The rows fix the limit at three attachments for an entry: 2 + 1 is accepted, 3 + 1 is
        // refused, and 2 + 2 is refused as a whole instead of attaching the first file. Running
        // out of places gives the same tooLarge error as a file that is too big.
        QTest::newRow("one file") << "file" << 2 << "";
        QTest::newRow("fourth attachment") << "file" << 3 << "tooLarge";
        QTest::newRow("two files, one place") << "two" << 2 << "tooLarge";
        QTest::newRow("folder") << "folder" << 0 << "invalidFile";
        // Opening a fifo for reading normally blocks until something writes to it, so it has to be
        // recognised by its file type and not by trying to read it.
        QTest::newRow("fifo") << "fifo" << 0 << "invalidFile";
        QTest::newRow("over 10 MB") << "big" << 0 << "tooLarge";
        QTest::newRow("not a local file") << "web" << 0 << "invalidFile";
        // One link that is not a local file refuses the whole drop, including the good file beside
        // it.
        QTest::newRow("a link beside a file") << "file and web" << 0 << "invalidFile";
        QTest::newRow("while composing") << "composing" << 0 << "entryUnavailable";
        QTest::newRow("attachment of another entry") << "move" << 2 << "";
        QTest::newRow("attachment of another entry, no place") << "move" << 3 << "tooLarge";
        QTest::newRow("attachment beside a file") << "move and file" << 0 << "invalidFile";
    }
    void fileDrops() {
        QFETCH(QString, kind);
        QFETCH(int, stored);
        QFETCH(QString, error);
        BoardFixture f(threeEntries);
        if (stored > 0) {
            f.store["a"]->setAttachmentData(attachments(stored));
            QVERIFY(f.store.context->save());
        }
        // The small file is the default. The kinds below either add a second item to it or replace
        // the list; "composing" keeps it, so only the open composer can be the reason for that
        // refusal.
        QList<QUrl> urls{QUrl::fromLocalFile(makeFile(QStringLiteral("small.txt"), 10))};
        if (kind == QLatin1String("two"))
            urls.append(QUrl::fromLocalFile(makeFile(QStringLiteral("second.txt"), 10)));
        if (kind == QLatin1String("folder"))
            urls = {QUrl::fromLocalFile(homePath())};
        if (kind == QLatin1String("fifo")) {
            const QString path = homePath(QStringLiteral("drops/fifo"));
            // mkfifo() fails if the path exists, so a fifo left by an earlier run is removed
            // first.
            QFile::remove(path);
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            urls = {QUrl::fromLocalFile(path)};
        }
        if (kind == QLatin1String("big"))
            urls = {QUrl::fromLocalFile(
                makeFile(QStringLiteral("big.bin"), EntryAttachment::maximumFileSize + 1))};
        if (kind == QLatin1String("web"))
            urls = {QUrl(QStringLiteral("https://example.org/a.txt"))};
        if (kind == QLatin1String("file and web"))
            urls.append(QUrl(QStringLiteral("https://example.org/a.txt")));
        if (kind == QLatin1String("composing"))
            f.controller.beginNew(EntryType::text, std::nullopt);
        QMimeData mime;
        mime.setUrls(urls);
        // An attachment dragged out of entry b: the drag carries a copy of its file and our marker.
        const bool moves = kind.startsWith(QLatin1String("move"));
        if (moves) {
            const EntryAttachment dragged{QUuid::createUuid(), QStringLiteral("small.txt"), "moved"};
            // The dragged attachment is the only one in b, so its count afterwards tells the
            // outcome: 0 when it was moved, 1 when the drop was refused.
            f.store["b"]->setAttachmentData(**EntryAttachment::encode({dragged}));
            QVERIFY(f.store.context->save());
            auto started = EntryFileDrop::startDrag(dragged, f.id("b"));
            QVERIFY(started);
            QList<QUrl> carried = (*started)->urls();
            if (kind == QLatin1String("move and file"))
                carried.append(urls);
            mime.setUrls(carried);
            // The marker is what tells a move from a drop of an ordinary file, since the URLs
            // alone look the same. It is copied to a new MIME object because one row adds a second
            // file to the URLs.
            mime.setData(EntryFileDrop::moveMimeType(), (*started)->data(EntryFileDrop::moveMimeType()));
        }
        const std::optional<QByteArray> before = f.store["a"]->attachmentData();

        const Status dropped = wait(f.controller.dropFiles(f.id("a"), mime));
        if (moves)
            EntryFileDrop::dragEnded(mime.urls());
        // Reads both entries through a fresh context, so the counts come from what was saved and
        // not from objects changed in memory. Decoding must also accept an entry that has no
        // attachment data and give an empty list.
        auto fresh = f.store.freshContext();
        const auto after = *EntryAttachment::decode(f.store.stored(fresh, f.id("a"))->attachmentData());
        const auto source = *EntryAttachment::decode(f.store.stored(fresh, f.id("b"))->attachmentData());
        if (error.isEmpty()) {
            QVERIFY(dropped);
            QCOMPARE(after.size(), stored + 1);
            // The new attachment goes to the end of the list and keeps its file name, for a plain
            // file and for a moved attachment alike.
            QCOMPARE(after.last().filename, QStringLiteral("small.txt"));
            QCOMPARE(source.size(), 0); // a move leaves nothing behind; a plain file drop had nothing there
            return;
        }
        // A refused move must leave the attachment in b, or it would be lost from both entries.
        QCOMPARE(source.size(), moves ? 1 : 0);
        QVERIFY(!dropped);
        // An error name used in fileDrops_data() needs an entry here, because QMap::value()
        // returns a default Error for an unknown key instead of failing.
        const QMap<QString, Error> errors{{"tooLarge", AttachmentError::tooLarge},
                                          {"invalidFile", AttachmentError::invalidFile},
                                          {"entryUnavailable", EntryServiceError::entryUnavailable}};
        QCOMPARE(dropped.error(), errors.value(error));
        QCOMPARE(after.size(), stored);
        // Compares the encoded bytes and not just the count, so a refused drop may not rewrite the
        // attachments already there.
        QCOMPARE(f.store["a"]->attachmentData(), before);
    }

    void navigationSelectsAndOpensTheComposerBelow() {
        BoardFixture f(threeEntries);
        f.controller.applyNavigation(f.id("b"), EntryType::todo);
        QCOMPARE(f.selectedLabel(), QStringLiteral("b"));
        QCOMPARE(f.controller.state().editing,
                 std::optional(BoardEditing::composer(EntryType::todo, f.id("b"), std::nullopt)));
        BoardFixture g({"a A todo 0", "done A todo 1 c 9"});
        // Navigating to this entry selects nothing, yet the board still takes the focus. Passing
        // no type means that no composer is opened.
        g.controller.applyNavigation(g.id("done"), std::nullopt);
        QCOMPARE(g.selectedLabel(), QStringLiteral("-"));
        QVERIFY(g.controller.state().isBoardFocused);
    }

    void rowCompletionLeavesTheListAndFocusesTheSelectedBoard() {
        BoardFixture f(threeEntries);
        QSignalSpy completed(&f.controller, &BoardController::todoCompleted);
        f.controller.select(f.id("a"), false);
        QVERIFY(f.controller.completeTodo(f.id("a")));
        QCOMPARE(completed.size(), 1);
        QVERIFY(f.controller.state().isBoardFocused);
        QVERIFY(f.controller.completeTodo(f.id("a"))); // already completed: no second call
        QCOMPARE(completed.size(), 1);
        // The selection is checked after the fixture has settled, when the completed entry has
        // left the list and can no longer be selected.
        f.settle();
        QCOMPARE(f.selectedLabel(), QStringLiteral("-"));
    }

    // The board's own entry list is no destination, and neither is the archived C, which leaves B
    // alone. Moving b there takes it off this board and records one named undo action.
    void destinationsAreTheOtherActiveBoards() {
        BoardFixture f(threeEntries);
        f.store.board("C")->setIsArchived(true);
        QVERIFY(f.store.context->save());
        const auto destinations = f.controller.destinationBoards();
        QCOMPARE(destinations.size(), 1);
        QCOMPARE(destinations.front().id, f.store.board("B")->id());
        QVERIFY(f.controller.moveToBoard(f.id("b"), f.store.board("B")->id()));
        QCOMPARE(f.stored(), (QStringList{"a", "c"}));
        QCOMPARE(f.store.undo.undoActionName(), QStringLiteral("Move to Board"));
    }

    // The composer's anchor and the check mark both refer to a, an entry of the board being left,
    // so neither may survive the change to B.
    void boardChangeClosesTheComposer() {
        BoardFixture f(threeEntries);
        f.controller.toggleChecked(f.id("a"));
        f.controller.beginNew(EntryType::text, f.id("a"));
        f.controller.setBoardID(f.store.board("B")->id());
        QVERIFY(!f.controller.state().editing);
        QVERIFY(f.controller.state().selectedEntryIDs.isEmpty());
    }
};

VARNIK_TEST_MAIN(BoardRowActionsTests)
#include "tst_board_row_actions.moc"
