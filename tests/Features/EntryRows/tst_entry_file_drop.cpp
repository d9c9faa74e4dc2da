/*
 * Checks how dropped files are judged: as an attachment moving between entries, as new files to
 * copy, or as a refusal. A drag begins with startDrag, whose mime data carries a file URL and a
 * marker; move weighs both, and dragEnded closes the drag. Pending drags are state shared by the
 * static functions, so each test ends its own and cleanup checks that none is left. The remaining
 * tests cover the limits on loaded URLs and the decisions of a drop target, and start no drag.
 */
#include "Features/Common/EntryDragPayload.h"
#include "Features/EntryRows/AttachmentDropTarget.h"
#include "Features/EntryRows/EntryFileDrop.h"
#include "Shared/AttachmentError.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using namespace varnik;

namespace {

EntryAttachment attachment(const QString& name = QStringLiteral("notes.txt")) {
    return {.id = QUuid::createUuid(), .filename = name, .data = QByteArrayLiteral("hello")};
}

// Carries URLs but no marker, so a test decides for itself whether to add one and with what
// content.
std::unique_ptr<QMimeData> filesMime(const QList<QUrl>& urls) {
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

} // namespace

class EntryFileDropTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        // Every drag a test starts ends in it.
        QCOMPARE(EntryFileDrop::pendingDragCount(), 0);
    }

    void aPendingDragWithItsMarkerIsAMove() {
        const QUuid entryID = QUuid::createUuid();
        const EntryAttachment dragged = attachment();
        auto mime = EntryFileDrop::startDrag(dragged, entryID);
        QVERIFY(mime);
        const QList<QUrl> urls = (*mime)->urls();
        QCOMPARE(urls.size(), 1);
        // The dragged file on disk bears the attachment's own name, so a copy made from it keeps
        // that name.
        QCOMPARE(QFileInfo(urls.front().toLocalFile()).fileName(), dragged.filename);
        // The result has two layers: the outer one fails when the drop is refused, the inner one
        // holds the payload for a move and is empty for a copy.
        const auto moved = EntryFileDrop::move(urls, **mime);
        QVERIFY(moved);
        QCOMPARE(*moved,
                 std::optional(EntryAttachmentDragPayload{.entryID = entryID, .attachmentID = dragged.id}));
        EntryFileDrop::dragEnded(urls);
    }

    // Each row breaks one condition of a move: the drag is over, the marker is absent, its token
    // is wrong, or the file is not the dragged one. All of them must come out as copies, not
    // errors.
    void moveOrCopy_data() {
        QTest::addColumn<QString>("scene");
        QTest::newRow("copy dragged back after the drag ended") << "ended";
        QTest::newRow("copy dropped without the marker") << "no marker";
        QTest::newRow("marker with another process's token") << "foreign token";
        QTest::newRow("ordinary file") << "ordinary";
    }
    void moveOrCopy() {
        QFETCH(QString, scene);
        auto mime = EntryFileDrop::startDrag(attachment(), QUuid::createUuid());
        QVERIFY(mime);
        QList<QUrl> urls = (*mime)->urls();
        // Starts without a marker, which is already the whole "no marker" scene; that is why it
        // has no branch below.
        auto dropped = filesMime(urls);
        if (scene == QLatin1String("ended")) {
            // The drag ends before the drop is judged, so even its genuine marker, copied over
            // next, no longer makes a move.
            EntryFileDrop::dragEnded(urls);
            dropped->setData(EntryFileDrop::moveMimeType(), (*mime)->data(EntryFileDrop::moveMimeType()));
        } else if (scene == QLatin1String("foreign token")) {
            // A fresh UUID takes the place of the token, so a marker is present but does not match
            // this drag's own.
            dropped->setData(EntryFileDrop::moveMimeType(),
                             QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
        } else if (scene == QLatin1String("ordinary")) {
            // The folder and its file are deleted when this branch is left, so the drop is judged
            // and the drag ended in here, followed by an early return.
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("other.txt"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            dropped = filesMime({QUrl::fromLocalFile(path)});
            dropped->setData(EntryFileDrop::moveMimeType(), (*mime)->data(EntryFileDrop::moveMimeType()));
            const auto moved = EntryFileDrop::move(dropped->urls(), *dropped);
            // The genuine marker is not enough for a different file: the call succeeds, but with
            // no payload.
            QVERIFY(moved && !*moved);
            EntryFileDrop::dragEnded(urls);
            return;
        }
        const auto moved = EntryFileDrop::move(dropped->urls(), *dropped);
        QVERIFY(moved);
        QVERIFY(!*moved);
        // For the "ended" row this is the second call with the same URLs, and cleanup still
        // expects a pending count of 0.
        EntryFileDrop::dragEnded(urls);
    }

    void aDragAmongOtherFilesIsRefused() {
        auto mime = EntryFileDrop::startDrag(attachment(), QUuid::createUuid());
        QVERIFY(mime);
        const QList<QUrl> urls = (*mime)->urls();
        QList<QUrl> several = urls;
        several.append(QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/elsewhere.txt")));
        const auto moved = EntryFileDrop::move(several, **mime);
        // Neither reading fits a mix of the dragged file and another one, so the outer result
        // fails and nothing is taken as a move or a copy.
        QVERIFY(!moved);
        QVERIFY(moved.error().is(AttachmentError::invalidFile));
        EntryFileDrop::dragEnded(urls);
    }

    void aLinkedPathNamesTheSameDrag() {
        auto mime = EntryFileDrop::startDrag(attachment(), QUuid::createUuid());
        QVERIFY(mime);
        const QList<QUrl> urls = (*mime)->urls();
        QTemporaryDir links;
        // The link points to the folder, not the file, so the path through it differs as text but
        // leads to the same file. Comparing plain path strings would miss the pending drag.
        const QString folder = QFileInfo(urls.front().toLocalFile()).absolutePath();
        const QString link = links.filePath(QStringLiteral("linked"));
        QVERIFY(QFile::link(folder, link));
        const QUrl throughLink = QUrl::fromLocalFile(link + QLatin1Char('/') + urls.front().fileName());
        const auto moved = EntryFileDrop::move({throughLink}, **mime);
        QVERIFY(moved && *moved);
        EntryFileDrop::dragEnded(urls);
    }

    void loadURLs_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<int>("remaining");
        // Using 0 for success relies on neither of the two error values used below being 0.
        QTest::addColumn<int>("error"); // 0: none
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"));
        QTest::newRow("nothing") << QList<QUrl>() << 3 << int(AttachmentError::invalidFile);
        // Three URLs fill the room of 3 exactly and pass in the last row; the fourth here goes
        // over it.
        QTest::newRow("four files") << QList<QUrl>(4, file) << 3 << int(AttachmentError::tooLarge);
        QTest::newRow("no room left") << QList<QUrl>{file} << 0 << int(AttachmentError::tooLarge);
        // One URL that is not a local file refuses the whole list, including the valid file before
        // it.
        QTest::newRow("a web link") << QList<QUrl>{file, QUrl(QStringLiteral("https://example.org/a"))} << 3
                                    << int(AttachmentError::invalidFile);
        QTest::newRow("three files") << QList<QUrl>(3, file) << 3 << 0;
    }
    void loadURLs() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(int, remaining);
        QFETCH(int, error);
        const auto mime = filesMime(urls);
        const auto loaded = EntryFileDrop::loadURLs(*mime, remaining);
        QCOMPARE(loaded.ok(), error == 0);
        if (error)
            QVERIFY(loaded.error().is(AttachmentError(error)));
        else
            QCOMPARE(*loaded, urls);
    }

    void dropTarget_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("files");
        QTest::addColumn<bool>("marker");
        QTest::addColumn<int>("operation");
        using O = AttachmentDropTarget::Operation;
        // Files are required for any drop, and the marker only turns the copy into a move. Being
        // disabled outranks both, as the last row shows.
        QTest::newRow("file drag copies") << true << true << false << int(O::copy);
        QTest::newRow("our attachment moves") << true << true << true << int(O::move);
        QTest::newRow("text only is forbidden") << true << false << false << int(O::forbidden);
        QTest::newRow("disabled strip") << false << true << true << int(O::forbidden);
    }
    void dropTarget() {
        QFETCH(bool, enabled);
        QFETCH(bool, files);
        QFETCH(bool, marker);
        QFETCH(int, operation);
        const AttachmentDropTarget target{
            .targetID = QUuid::createUuid(), .width = 200, .isEnabled = enabled};
        QCOMPARE(int(target.operation(files, marker)), operation);
    }

    void placement_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("after");
        QTest::newRow("left edge") << 0.0 << false;
        QTest::newRow("just left of the middle") << 99.9 << false;
        // The strip is 200 wide, so its middle is 100, and that point already counts as after;
        // 99.9 still counts as before.
        QTest::newRow("exact middle") << 100.0 << true;
        QTest::newRow("right edge") << 200.0 << true;
    }
    void placement() {
        QFETCH(double, x);
        QFETCH(bool, after);
        const AttachmentDropTarget target{.targetID = QUuid::createUuid(), .width = 200, .isEnabled = true};
        QCOMPARE(target.placement(x), after ? EntryPlacement::after : EntryPlacement::before);
        // When an indicator is given, it must agree with placement, so the mark shown is where the
        // drop lands. With false there is none, at every x tested.
        QCOMPARE(target.indicator(x, true)->placement, target.placement(x));
        QVERIFY(!target.indicator(x, false));
    }
};

// No widgets or windows are created here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(EntryFileDropTest)
#include "tst_entry_file_drop.moc"
