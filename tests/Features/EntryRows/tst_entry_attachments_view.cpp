/*
 * Exercises an entry's attachment strip: reordering, removal and undo, chip placement beside an
 * indent, moving and copying by drag, refused drops, and the colours of a chip's pictures. Strip
 * ties one view to one entry of a store. Tests act through the view but read the resulting file
 * names from the entry's stored data, so a change that stayed in the view would not pass. Drops of
 * outside files finish later and are awaited through the dropFinished signal, and closeAlerts both
 * counts and clears the alerts raised on the way.
 */
#include "App/SceneSupport.h"
#include "Entries/EntryFixtures.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/BoardEntrySnapshot.h"
#include "Features/EntryRows/AttachmentChipView.h"
#include "Features/EntryRows/EntryAttachmentsView.h"
#include "Features/EntryRows/EntryFileDrop.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace varnik;
using namespace varnik::test;

namespace {

// Every call makes a new id, so two files of the same name are still different attachments. The
// name doubles as the content: file("a") holds one byte.
EntryAttachment file(const QString& name) {
    return {.id = QUuid::createUuid(), .filename = name, .data = name.toUtf8()};
}

// Returns the names in stored order, so comparisons check the order too. The decoded result is
// unwrapped unchecked, so the entry must hold a readable list.
QStringList names(const Entry& entry) {
    QStringList result;
    for (const auto& attachment : EntryAttachment::decode(entry.attachmentData()).value())
        result << attachment.filename;
    return result;
}

// Returns the number of alerts it closed, which lets a test assert that none or exactly one was
// raised.
int closeAlerts() {
    // An alert opens once the input queued before it has been delivered.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    int closed = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Dialogs that were closed earlier can still be among the top-level widgets; the
        // visibility check keeps them out of the count.
        if (auto* box = qobject_cast<AlertDialog*>(widget); box && box->isVisible()) {
            box->reject();
            ++closed;
        }
    }
    QCoreApplication::processEvents();
    return closed;
}

// Keeps a reference to the caller's store, and the view's environment refers to it as well, so the
// store must be declared before the Strip and outlive it.
struct Strip {
    EntryStore& store;
    Entry* entry;
    EntryAttachmentsView view;

    // The lambda captures a reference parameter by reference, which binds the caller's store
    // itself, so it stays valid after the constructor returns.
    Strip(EntryStore& store, const QString& label)
        : store(store)
        , entry(store[label])
        , view({.environment = {.contextSource = [&store] { return store.context.get(); },
                                .undoManager = &store.undo},
                .entry = BoardEntrySnapshot::of(*store[label])}) {}

    // Gives the view a new snapshot, for when the entry has changed since the last one was taken.
    void refresh() { view.setEntry(BoardEntrySnapshot::of(*entry)); }
    // Looks in the view's list, not the store's, and returns the first match or a null id. The
    // list must be readable, since it is dereferenced.
    QUuid idOf(const QString& name) const {
        for (const auto& attachment : *view.attachments()) {
            if (attachment.filename == name)
                return attachment.id;
        }
        return {};
    }
};

} // namespace

class EntryAttachmentsViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row as well, so an alert left by one row is not counted in the next.
    void cleanup() { closeAlerts(); }

    void movesEarlierAndUndoes() {
        EntryStore store({"x A todo 0"});
        QVERIFY(store.service().appendAttachments({file("a"), file("b"), file("c")}, *store["x"], 1000).ok());
        Strip strip(store, "x");
        QCOMPARE(strip.view.attachments()->size(), 3);
        // An offset of -1 takes b from index 1 to index 0, and a moves up to index 1.
        strip.view.moveAttachment(strip.idOf("b"), -1);
        QCOMPARE(names(*store["x"]), (QStringList{"b", "a", "c"}));
        store.undo.undo();
        QCOMPARE(names(*store["x"]), (QStringList{"a", "b", "c"}));
        // Removal goes by id, so it does not matter where c stands after the move and its undo.
        strip.view.removeAttachment(strip.idOf("c"));
        QCOMPARE(names(*store["x"]), (QStringList{"a", "b"}));
        QCOMPARE(closeAlerts(), 0);
    }

    // A row indents its strip with a contents margin; the chips still end inside the strip.
    void chipsFitBesideTheIndent_data() {
        QTest::addColumn<int>("indent");
        QTest::addColumn<int>("width");
        // The width includes the indent: 330 - 114 leaves 216 for the chips here, 330 - 84 leaves
        // 246 in the next row, and the wide row leaves 730.
        QTest::newRow("todo row at the smallest window") << 114 << 330;
        QTest::newRow("text row at the smallest window") << 84 << 330;
        QTest::newRow("wide row, two columns") << 114 << 114 + 730;
    }
    void chipsFitBesideTheIndent() {
        QFETCH(int, indent);
        QFETCH(int, width);
        EntryStore store({"x A todo 0"});
        QVERIFY(store.service().appendAttachments({file("a.pdf"), file("b.png")}, *store["x"], 1000).ok());
        Strip strip(store, "x");
        strip.view.resize(width, 200);
        strip.view.show();
        // Set after the strip is shown, so the chips have to be placed anew for a margin that
        // changes on a live strip.
        strip.view.setContentsMargins(indent, 0, 0, 0);
        QVERIFY(QTest::qWaitForWindowExposed(&strip.view));
        QCoreApplication::processEvents();
        const auto chips = strip.view.findChildren<AttachmentChipView*>();
        QCOMPARE(chips.size(), 2);
        for (const AttachmentChipView* chip : chips) {
            // Chips are mapped into the strip's coordinates, as they may sit in a nested widget.
            // QRect::right is left + width - 1, so a chip at 114 that is 216 wide ends at 329,
            // just inside 330.
            const QRect placed(chip->mapTo(&strip.view, QPoint(0, 0)), chip->size());
            QVERIFY2(placed.left() >= indent && placed.right() < width,
                     qPrintable(QStringLiteral("chip at %1..%2").arg(placed.left()).arg(placed.right())));
        }
    }

    void anUnreadableListShowsNoChips() {
        EntryStore store({"x A todo 0"});
        store["x"]->setAttachmentData(QByteArray("not a list"));
        QVERIFY(store.context->save().ok());
        Strip strip(store, "x");
        // An unreadable list makes attachments() test false, so code that dereferences it depends
        // on the list being readable.
        QVERIFY(!strip.view.attachments());
    }

    void dragsBetweenEntriesMoveButDraggedBackCopiesDoNot() {
        EntryStore store({"x A todo 0", "y A todo 1"});
        QVERIFY(store.service().appendAttachments({file("a"), file("b")}, *store["x"], 1000).ok());
        QVERIFY(store.service().appendAttachments({file("z")}, *store["y"], 1000).ok());
        Strip source(store, "x");
        Strip target(store, "y");
        const EntryAttachment dragged = source.view.attachments()->front();
        auto mime = EntryFileDrop::startDrag(dragged, store["x"]->id());
        QVERIFY(mime);
        // The URLs identify the drag to dragEnded, so they are kept for the call after the drop.
        const QList<QUrl> urls = (*mime)->urls();
        // Made while the drag is still pending, which is what lets this drop take the file away
        // from its source.
        QVERIFY(target.view.dropAttachments(**mime, target.idOf("z"), EntryPlacement::before));
        EntryFileDrop::dragEnded(urls);
        QCOMPARE(names(*store["x"]), QStringList{"b"});
        QCOMPARE(names(*store["y"]), (QStringList{"a", "z"}));
        QCOMPARE(closeAlerts(), 0);

        // The same copy dropped again once the drag is over is a new file, and the source keeps its own.
        target.refresh();
        // The spy exists before the drop, so a signal sent early is not missed. Unlike the move
        // above, which is checked at once, the copy is awaited.
        QSignalSpy finished(&target.view, &EntryAttachmentsView::dropFinished);
        QVERIFY(target.view.dropAttachments(**mime, target.idOf("z"), EntryPlacement::after));
        QVERIFY(finished.wait(5000));
        QCOMPARE(names(*store["x"]), QStringList{"b"});
        QCOMPARE(names(*store["y"]), (QStringList{"a", "z", "a"}));
    }

    void refusedDropsChangeNothing_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("existing");
        // Both rows would leave more than three files on the entry: 1 + 4 = 5 here and 2 + 2 = 4
        // in the next.
        QTest::newRow("four files") << 4 << 1;
        QTest::newRow("two files, two there") << 2 << 2;
    }
    void refusedDropsChangeNothing() {
        QFETCH(int, files);
        QFETCH(int, existing);
        EntryStore store({"x A todo 0"});
        QList<EntryAttachment> present;
        for (int i = 0; i < existing; ++i)
            present << file(QStringLiteral("old%1").arg(i));
        QVERIFY(store.service().appendAttachments(present, *store["x"], 1000).ok());
        Strip strip(store, "x");
        QTemporaryDir folder;
        QList<QUrl> urls;
        // The files really exist, so the refusal cannot come from a missing one. Each QFile closes
        // at the end of its pass, which puts its byte on disk before the drop.
        for (int i = 0; i < files; ++i) {
            QFile dropped(folder.filePath(QStringLiteral("new%1.txt").arg(i)));
            QVERIFY(dropped.open(QIODevice::WriteOnly));
            dropped.write("x");
            urls << QUrl::fromLocalFile(dropped.fileName());
        }
        QMimeData mime;
        mime.setUrls(urls);
        QSignalSpy finished(&strip.view, &EntryAttachmentsView::dropFinished);
        const QStringList before = names(*store["x"]);
        // True means the strip took the drop up, not that files were added; the refusal shows in
        // the signal and the alert.
        QVERIFY(strip.view.dropAttachments(mime, present.front().id, EntryPlacement::after));
        // The signal may already have been sent inside dropAttachments. Waiting then would be for
        // a second one, so the count is looked at first.
        QVERIFY(finished.size() == 1 || finished.wait(5000));
        QCOMPARE(names(*store["x"]), before);
        QCOMPARE(closeAlerts(), 1);
        QVERIFY(!strip.view.isDropping());
    }

    // A chip's pictures (the file's symbol, the open arrow, the remove cross) take the secondary colour of
    // the appearance shown, also after a switch while the chip is shown.
    void chipPicturesFollowTheAppearance_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("toDark");
        for (const char* picture : {"file symbol", "open arrow", "remove cross"}) {
            QTest::addRow("%s, light to dark", picture) << QString::fromLatin1(picture) << true;
            QTest::addRow("%s, dark to light", picture) << QString::fromLatin1(picture) << false;
        }
    }
    void chipPicturesFollowTheAppearance() {
        QFETCH(QString, picture);
        QFETCH(bool, toDark);
        // Starts in the opposite appearance, so the call after the chip is shown is a real switch.
        useAppearance(!toDark);
        AttachmentChipView chip({.id = QUuid::createUuid(), .filename = QStringLiteral("notes"), .size = 6});
        chip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chip));
        useAppearance(toDark);
        QCoreApplication::processEvents();
        // The labels that show a picture, in their order: the file's symbol, then the open arrow.
        QList<QLabel*> pictures = chip.findChildren<QLabel*>();
        // Labels without a picture, such as text, have a null pixmap. Dropping them leaves index 0
        // for the symbol and index 1 for the arrow.
        pictures.removeIf([](const QLabel* label) { return label->pixmap().isNull(); });
        QCOMPARE(pictures.size(), 2);
        QPixmap pixmap;
        if (picture == QLatin1String("remove cross"))
            pixmap = chip.findChild<QToolButton*>()->icon().pixmap(10, 10);
        else
            pixmap = pictures.at(picture == QLatin1String("open arrow") ? 1 : 0)->pixmap();
        // The picture's most opaque pixel is drawn in the colour itself.
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        // Starts at alpha 0, so the first pixel with any opacity replaces it. Smoothed edges are
        // partly transparent and lose to the solid strokes.
        QColor ink(Qt::transparent);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).alpha() > ink.alpha())
                    ink = image.pixelColor(x, y);
            }
        }
        const QColor expected = chip.palette().color(QPalette::PlaceholderText);
        // Each channel may differ by 8 out of 255, which leaves room for rounding in the drawing:
        // an expected 120 accepts 112 to 128.
        QVERIFY2(std::abs(ink.red() - expected.red()) <= 8 && std::abs(ink.green() - expected.green()) <= 8 &&
                     std::abs(ink.blue() - expected.blue()) <= 8,
                 qPrintable(QStringLiteral("%1 is drawn in %2, the appearance's secondary colour is %3")
                                .arg(picture, ink.name(), expected.name())));
    }
};

QTEST_MAIN(EntryAttachmentsViewTest)
#include "tst_entry_attachments_view.moc"
