/*
 * Checks the rules for dropping entries and files on a board row without moving a pointer: what a
 * dragged entry carries, what a row decides about an offer, and which hint hovering files get.
 * Most tests come in pairs: the _data slot fills a table, and Qt Test runs the slot of the same
 * name once per row, fetching cells by column name. The decision tests start from ready-made
 * offers, while a separate test covers reading an offer out of mime data. The constant ids below
 * are shared by the payload and decision tests.
 */
#include "Features/Board/EntryDropDecision.h"
#include "Features/Board/EntryFileDropState.h"
#include "Features/Common/EntryDragPayload.h"
#include "Support/TestSupport.h"

#include <QMimeData>
#include <QUrl>

using namespace varnik;

// Qt Test carries table cells through the meta-type system, so the column types that are not Qt's
// own are declared to it. The macro has to stand at global scope, which is why the names are fully
// qualified.
Q_DECLARE_METATYPE(varnik::EntryDropDecision::Operation)
Q_DECLARE_METATYPE(varnik::EntryFileDropState::Hint)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The ids must differ from one another: a source equal to the target counts as a drop onto itself,
// and a payload is judged by which of these ids it names.
const QUuid board = QUuid::fromString(QStringLiteral("11111111-1111-4111-8111-111111111111"));
const QUuid dragged = QUuid::fromString(QStringLiteral("22222222-2222-4222-8222-222222222222"));
const QUuid target = QUuid::fromString(QStringLiteral("33333333-3333-4333-8333-333333333333"));

QString upper(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}
// Writes the payload text by hand instead of calling encoded(), so that a row can hold ids or
// tokens a real payload would not. padTo is the total size wanted in bytes; 0, or a value below
// the natural size, leaves the text as it is.
QByteArray json(const QString& boardText, const QString& entryText, const QString& token,
                qsizetype padTo = 0) {
    // The three texts are filled in by a single arg call, so a percent sign inside one of them is
    // not taken for a further placeholder.
    QByteArray bytes = QStringLiteral(R"({"boardID":"%1","entryID":"%2","token":"%3"})")
                           .arg(boardText, entryText, token)
                           .toUtf8();
    // With three ids of 36 characters the text is 146 bytes long, so a padTo of 256 adds 110
    // spaces. They go in at index 1, just behind the opening brace, which keeps them between JSON
    // tokens and out of the quoted values.
    if (padTo > bytes.size())
        bytes.insert(1, QByteArray(padTo - bytes.size(), ' ')); // white space is still valid JSON
    return bytes;
}

} // namespace

class EntryDragAndDropTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void payloadRoundTripsInItsOwnType() {
        const EntryDragPayload payload{board, dragged};
        const std::unique_ptr<QMimeData> mime = payload.startDrag();
        QVERIFY(EntryDragPayload::mimeType().endsWith(QLatin1String("entry-reorder")));
        // Compares the whole list, so a second format offered beside the entry's own, such as
        // plain text, would fail here.
        QCOMPARE(mime->formats(), QStringList{EntryDragPayload::mimeType()});
        QCOMPARE(EntryDragPayload::decode(*mime), std::optional(payload));
        // This static call is given no payload, so it depends on what startDrag above left behind
        // and has to come after it.
        QCOMPARE(EntryDragPayload::sourceBoardID(), std::optional(board));
        QVERIFY(payload.encoded().size() <= EntryDragPayload::maximumEncodedSize);
    }

    void payloadDecoding_data() {
        // Decoding accepts the token of the running process, so the rows that should pass, and
        // those that should fail for another reason, must carry this one.
        const QString token = upper(EntryDragPayload::processToken());
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        // This row and the next differ by a single space, so size alone decides between them: the
        // limit is inclusive, 256 bytes pass and 257 do not.
        QTest::newRow("exactly 256 bytes") << json(upper(board), upper(dragged), token, 256) << true;
        QTest::newRow("257 bytes") << json(upper(board), upper(dragged), token, 257) << false;
        QTest::newRow("lower-case ids")
            << json(upper(board).toLower(), upper(dragged).toLower(), token) << true;
        // A well-formed token with another value: it is refused for not being this process's
        // token, not for its shape.
        QTest::newRow("other process")
            << json(upper(board), upper(dragged), upper(QUuid::createUuid())) << false;
        // Built in place because json() always writes a token member.
        QTest::newRow("no token")
            << QStringLiteral(R"({"boardID":"%1","entryID":"%2"})").arg(upper(board), upper(dragged)).toUtf8()
            << false;
        QTest::newRow("not a uuid") << json(upper(board), QStringLiteral("entry"), token) << false;
        // toString() without an argument adds braces. QUuid itself would parse that form, so the
        // refusal has to come from a stricter rule in the decoder.
        QTest::newRow("braced uuid") << json(board.toString(), upper(dragged), token) << false;
        QTest::newRow("malformed") << QByteArray(R"({"boardID":)") << false;
        // Valid JSON, but not an object, unlike the row above, which breaks off in the middle.
        QTest::newRow("array") << QByteArray("[]") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void payloadDecoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QCOMPARE(EntryDragPayload::decode(bytes).has_value(), accepted);
    }

    void placementAtHalfHeight_data() {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("before");
        // The middle of a row 40 high is 20. A y of 19.9 is before it, while 20.0 already counts
        // as after, so the comparison is strict; for a height of 30 the middle is 15 and 14.9 is
        // before.
        QTest::newRow("upper half") << 40.0 << 19.9 << true;
        QTest::newRow("exactly half") << 40.0 << 20.0 << false;
        QTest::newRow("lower half") << 40.0 << 39.0 << false;
        QTest::newRow("unmeasured row splits at 15") << 30.0 << 14.9 << true;
    }
    void placementAtHalfHeight() {
        QFETCH(double, height);
        QFETCH(double, y);
        QFETCH(bool, before);
        EntryDropDecision decision;
        decision.rowHeight = height;
        QCOMPARE(decision.placement(y), before ? EntryPlacement::before : EntryPlacement::after);
    }

    // The first seven columns are input, the last three the expected proposal. ontoItself matters
    // only together with dragInList, because the source id is set only then.
    void dropDecisions_data() {
        using Op = EntryDropDecision::Operation;
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("dragInList");
        QTest::addColumn<bool>("ontoItself");
        QTest::addColumn<bool>("entryType");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("attachmentMove");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<Op>("operation");
        QTest::addColumn<bool>("indicator");
        QTest::addColumn<std::optional<int>>("hover");
        // A named empty optional gives the cell the column's exact type; std::nullopt has a type
        // of its own and would not match.
        const std::optional<int> noHover;
        QTest::newRow("entry drag") << true << true << false << true << 0 << false << 0 << Op::move << true
                                    << noHover;
        QTest::newRow("onto itself") << true << true << true << true << 0 << false << 0 << Op::forbidden
                                     << false << noHover;
        // The offer has the entry type, but no drag is under way in this list, so there is no
        // source id and the drop is refused.
        QTest::newRow("from another window")
            << true << false << false << true << 0 << false << 0 << Op::forbidden << false << noHover;
        QTest::newRow("while editing")
            << false << true << false << true << 0 << false << 0 << Op::forbidden << false << noHover;
        // The entry type wins over files: two files would fit a capacity of 3, yet the result is a
        // move with an indicator and no hover count.
        QTest::newRow("entry and files is an entry drag")
            << true << true << false << true << 2 << false << 3 << Op::move << true << noHover;
        QTest::newRow("one file, room for one")
            << true << false << false << false << 1 << false << 1 << Op::copy << false << std::optional(1);
        // Two files exceed a capacity of 1, so the drop is forbidden, but the hover count is still
        // 2: the files are over the row even when it cannot take them.
        QTest::newRow("two files, room for one") << true << false << false << false << 2 << false << 1
                                                 << Op::forbidden << false << std::optional(2);
        // Same numbers as the single file that fits, but the attachment flag turns the copy into a
        // move.
        QTest::newRow("attachment from another entry")
            << true << false << false << false << 1 << true << 1 << Op::move << false << std::optional(1);
        QTest::newRow("files while editing")
            << false << false << false << false << 1 << false << 3 << Op::forbidden << false << noHover;
        // A source id alone does not make an entry drag; the offer has to carry the entry type as
        // well.
        QTest::newRow("neither entry nor files")
            << true << true << false << false << 0 << false << 3 << Op::forbidden << false << noHover;
    }
    void dropDecisions() {
        QFETCH(bool, enabled);
        QFETCH(bool, dragInList);
        QFETCH(bool, ontoItself);
        QFETCH(bool, entryType);
        QFETCH(int, files);
        QFETCH(bool, attachmentMove);
        QFETCH(int, capacity);
        QFETCH(EntryDropDecision::Operation, operation);
        QFETCH(bool, indicator);
        QFETCH(std::optional<int>, hover);

        EntryDropDecision decision{board, target, std::nullopt, enabled, true, capacity, 40};
        // Using the target as source makes the dragged entry and the row under it the same.
        // Without a drag in the list the source stays empty.
        if (dragInList)
            decision.sourceID = ontoItself ? target : dragged;
        const EntryDragOffer offer{entryType, files, attachmentMove};
        // A y of 5 lies in the upper half of a row 40 high, so whenever an indicator is expected
        // its placement is before.
        const EntryDropDecision::Proposal proposal = decision.propose(offer, 5);
        QCOMPARE(proposal.operation, operation);
        // Has to precede the dereference below: a failed QCOMPARE leaves the function, so an empty
        // indicator is never read.
        QCOMPARE(proposal.indicator.has_value(), indicator);
        if (indicator)
            QCOMPARE(*proposal.indicator, (EntryDropIndicator{target, EntryPlacement::before}));
        QCOMPARE(proposal.hoveringFiles, hover);
        // The expected value is derived from the row: a permitted drop counts as a file drop only
        // if it has files and no entry type. The mixed row is therefore a move and still false
        // here.
        QCOMPARE(decision.acceptsFileDrop(offer),
                 operation != EntryDropDecision::Operation::forbidden && files > 0 && !entryType);
    }

    void payloadMustBeTheDraggedEntryOfThisBoard_data() {
        QTest::addColumn<QUuid>("payloadBoard");
        QTest::addColumn<QUuid>("payloadEntry");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same") << board << dragged << true;
        QTest::newRow("other board") << QUuid::createUuid() << dragged << false;
        QTest::newRow("other entry") << board << target << false;
    }
    void payloadMustBeTheDraggedEntryOfThisBoard() {
        QFETCH(QUuid, payloadBoard);
        QFETCH(QUuid, payloadEntry);
        QFETCH(bool, accepted);
        // The source is set to the dragged entry, so a payload passes only when both its board and
        // its entry match. Naming the target, which is on the right board, is not enough.
        const EntryDropDecision decision{board, target, dragged, true, true, 0, 30};
        QCOMPARE(decision.acceptsPayload(payloadBoard, payloadEntry), accepted);
    }

    void offerIsReadFromFormatsAndFileUrls() {
        QMimeData mime;
        // Two of the three URLs are local files, so the expected count is 2; the web address is
        // not counted.
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a")),
                      QUrl(QStringLiteral("https://example.org/b")),
                      QUrl::fromLocalFile(QStringLiteral("/tmp/c"))});
        mime.setData(QStringLiteral("application/x-test.attachment-move"), "x");
        const EntryDragOffer offer =
            EntryDragOffer::of(mime, QStringLiteral("application/x-test.attachment-move"));
        QVERIFY(!offer.entry);
        QCOMPARE(offer.fileCount, 2);
        QVERIFY(offer.attachmentMove);
        QVERIFY(offer.isFileDrag());
    }

    void fileCapacityAndHint_data() {
        using Hint = EntryFileDropState::Hint;
        QTest::addColumn<std::optional<int>>("hovering");
        QTest::addColumn<bool>("attaching");
        QTest::addColumn<std::optional<int>>("attachments");
        QTest::addColumn<bool>("allows");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<Hint>("hint");
        QTest::addColumn<QString>("text");
        const std::optional<int> none;
        // With 3 as the most an entry may hold, capacity is 3 less what is attached: 2 stored
        // leave room for 1, so one file is allowed and two are too many.
        QTest::newRow("two attached, one hovering") << std::optional(1) << false << std::optional(2) << true
                                                    << 1 << Hint::allowed << "Drop to attach file";
        QTest::newRow("two attached, two hovering") << std::optional(2) << false << std::optional(2) << true
                                                    << 1 << Hint::tooMany << "Too many files for this entry";
        QTest::newRow("empty entry, three hovering") << std::optional(3) << false << std::optional(0) << true
                                                     << 3 << Hint::allowed << "Drop to attach 3 files";
        QTest::newRow("full entry") << std::optional(1) << false << std::optional(3) << true << 0
                                    << Hint::tooMany << "Too many files for this entry";
        // Nothing is attached, yet a row that allows no attachments has a capacity of 0.
        QTest::newRow("heading") << std::optional(1) << false << std::optional(0) << false << 0
                                 << Hint::tooMany << "Too many files for this entry";
        QTest::newRow("unreadable attachments") << std::optional(1) << false << none << true << 0
                                                << Hint::tooMany << "Too many files for this entry";
        // Capacity is not clamped: 4 stored give -1, so even zero hovering files are too many. In
        // the last row 3 stored give 0, and zero files still fit.
        QTest::newRow("more than three stored") << std::optional(0) << false << std::optional(4) << true << -1
                                                << Hint::tooMany << "Too many files for this entry";
        // One file over a capacity of 0 would be too many, but an attach in progress takes
        // precedence in the hint.
        QTest::newRow("attaching") << std::optional(1) << true << std::optional(0) << true << 0
                                   << Hint::attaching << "Attaching files…";
        QTest::newRow("nothing hovering")
            << none << false << std::optional(0) << true << 3 << Hint::hidden << "";
        QTest::newRow("zero hovering fits") << std::optional(0) << false << std::optional(3) << true << 0
                                            << Hint::allowed << "Drop to attach 0 files";
    }
    void fileCapacityAndHint() {
        QFETCH(std::optional<int>, hovering);
        QFETCH(bool, attaching);
        QFETCH(std::optional<int>, attachments);
        QFETCH(bool, allows);
        QFETCH(int, capacity);
        QFETCH(EntryFileDropState::Hint, hint);
        QFETCH(QString, text);
        const EntryFileDropState state{hovering, attaching, attachments, allows};
        QCOMPARE(state.capacity(), capacity);
        QCOMPARE(state.hint(), hint);
        QCOMPARE(state.hintText(), text);
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit.
VARNIK_TEST_MAIN(EntryDragAndDropTests)
#include "tst_entry_drag_and_drop.moc"
