// The board page's scenes as people review them: a selection, a hovered row with its handle and insert
// menu, an entry drag's landing line, files dragged over rows, renaming, the icon and colour popover, an
// archived board and an empty board, in the light and the dark palette. With VARNIK_BOARD_SCENES naming a
// folder, each scene is also written there as a PNG (scripts/screenshots does so); the test itself checks
// only that each scene shows what it is for.
#include "App/AppTestSupport.h"
#include "App/SceneSupport.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardAppearancePopover.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Board/BoardEntryRow.h"
#include "Features/Board/BoardPageScene.h"
#include "Features/Board/BoardView.h"
#include "Features/Board/EntryDragHandleView.h"
#include "Features/Board/FileDropHintView.h"
#include "Features/Board/LeavingRowView.h"
#include "Features/EntryRows/EntryInsertionMenu.h"
#include "Models/Board.h"
#include "Shared/ListMotion.h"

#include <QAbstractButton>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

using namespace varnik;
using namespace varnik::test;

namespace {

// The first word of each spec is the label the scenes use to look an entry up, as in
// store["plan"]. All five specs name board A, so a scene opened on B shows no rows.
const QStringList demoEntries{"plan A text 0", "coffee A todo 1", "plumber A todo 2", "garden A text 3",
                              "train A todo 4"};
// Readable contents for the pictures, keyed by the labels in demoEntries. A label changed in one
// list must change in the other, or the entry keeps its fixture text.
const std::pair<const char*, const char*> demoTexts[] = {
    {"plan", "Plan the week"},
    {"coffee", "Buy coffee beans"},
    {"plumber", "Call the plumber about the kitchen sink"},
    {"garden", "Ideas for the garden: tomatoes, basil and a small pond"},
    {"train", "Book train tickets"}};

// One board page with its own store, built afresh for each picture so that a selection, drag or
// rename from one scene can't show up in the next. The base class gets the name of the variable
// that says where pictures go.
struct Scene : BoardPageScene {
    Scene(const QString& board, const QStringList& entries)
        : BoardPageScene(entries,
                         {.name = QStringLiteral("Weekend"),
                          .iconColor = QStringLiteral("orange"),
                          .icon = QStringLiteral("house.fill")},
                         "VARNIK_BOARD_SCENES") {
        // The texts go in before open(), so the page builds its rows with their final wording. A
        // label that finds no entry in the store is skipped, which lets a scene be made with fewer
        // entries.
        for (const auto& [label, text] : demoTexts) {
            if (Entry* entry = store[QString::fromLatin1(label)])
                entry->setContent(QString::fromLatin1(text));
        }
        // The fixed size keeps the pictures comparable between the light and the dark run.
        open(board, QSize(720, 460));
    }
};

} // namespace

// Both tests run once per row that addAppearanceRows() adds. The suffix returned by
// useAppearance() goes into each picture's name, so one palette's files don't overwrite the
// other's.
class BoardScenesTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scenes_data() { addAppearanceRows(); }
    // Each block follows the same order: build a scene, bring it into its state, settle, check,
    // save. A failed check returns from the whole function, so the scenes after it are neither
    // checked nor written for that palette.
    void scenes() {
        QFETCH(bool, dark);
        // The palette is chosen before the first Scene exists, so each page is built under it.
        const QString suffix = useAppearance(dark);

        {
            Scene scene(QStringLiteral("A"), demoEntries);
            BoardController& controller = scene.page->content().controller();
            controller.select(scene.store["plan"]->id(), true);
            // Selecting and checking are separate row flags. Using plan for one and coffee for the
            // other puts both looks into a single picture.
            controller.toggleChecked(scene.store["coffee"]->id());
            scene.settle();
            QVERIFY(scene.row("plan")->flags().isSelected);
            QVERIFY(scene.row("coffee")->flags().isChecked);
            scene.save(QStringLiteral("board-selection") + suffix);
        }
        {
            Scene scene(QStringLiteral("A"), demoEntries);
            BoardEntryRow* hovered = scene.row("plumber");
            // The enter event is made and sent by hand, so the hover doesn't depend on where the
            // real pointer rests.
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), hovered->mapToGlobal(QPointF(10, 10)));
            QApplication::sendEvent(hovered, &enter);
            scene.settle();
            QVERIFY(hovered->findChild<EntryDragHandleView*>()->isVisible());
            scene.save(QStringLiteral("board-hover") + suffix);
        }
        {
            Scene scene(QStringLiteral("A"), demoEntries);
            BoardController& controller = scene.page->content().controller();
            // The drag is staged through the controller alone, without a system drag loop that
            // would block the test. The id is that of the last row, and the landing line is set
            // once the drag has started.
            const QUuid dragged = scene.store["train"]->id();
            (void)controller.startDrag(dragged);
            controller.setDropIndicator(
                EntryDropIndicator{scene.store["coffee"]->id(), EntryPlacement::after});
            scene.settle();
            // The indicator names a target row and a side, so "after coffee" must show up as a
            // flag on the coffee row and not on the plumber row below it.
            QCOMPARE(scene.row("coffee")->flags().dropPlacement, std::optional(EntryPlacement::after));
            scene.save(QStringLiteral("board-drop-indicator") + suffix);
            // The drag is ended before the scene goes out of scope, so the page isn't torn down in
            // the middle of one.
            controller.endDrag();
        }
        {
            Scene scene(QStringLiteral("A"), demoEntries);
            scene.page->beginRenaming();
            scene.settle();
            QVERIFY(scene.page->findChild<QLineEdit*>(QStringLiteral("boardNameField"))->isVisible());
            scene.save(QStringLiteral("board-rename") + suffix);
            // Cancelling, not committing, closes the field without giving the board a new name.
            scene.page->cancelRenaming();
        }
        {
            Scene scene(QStringLiteral("A"), demoEntries);
            scene.page->chooseAppearance();
            scene.settle();
            auto* popover = scene.page->findChild<BoardAppearancePopover*>();
            QVERIFY(popover && popover->isVisible());
            // The swatches are counted by the "swatch-" prefix of their object names. Adding or
            // removing a colour means changing the 20 here, and renaming the buttons would make
            // the count fail.
            QCOMPARE(popover->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^swatch-")))
                         .size(),
                     20);
            // The popover is handed to save() along with the name, since this scene is about the
            // popover and not just the page behind it.
            scene.save(QStringLiteral("board-appearance") + suffix, popover);
            popover->close();
        }
        {
            // An archived board: the note with its symbol under the header.
            Scene scene(QStringLiteral("A"), demoEntries);
            scene.page->setArchived(true);
            scene.settle();
            QVERIFY(scene.page->findChild<QLabel*>(QStringLiteral("archivedNote"))->isVisible());
            scene.save(QStringLiteral("board-archived") + suffix);
        }
        {
            // Early in a deleted todo's leaving, half faded.
            Scene scene(QStringLiteral("A"), demoEntries);
            BoardController& controller = scene.page->content().controller();
            controller.toggleChecked(scene.store["coffee"]->id());
            controller.deleteSelected();
            scene.settle();
            // The wait is a fraction of the animation's own length, so the picture catches the
            // same stage if durationMs changes. Waiting for the full duration would leave no
            // leaving row to show.
            QTest::qWait(ListMotion::durationMs / 12);
            const auto leaving = scene.page->findChildren<LeavingRowView*>();
            // findChildren() also returns hidden views, so the check asks for at least one that is
            // visible.
            QVERIFY(
                std::any_of(leaving.begin(), leaving.end(), [](auto* view) { return view->isVisible(); }));
            scene.save(QStringLiteral("board-todo-leaving") + suffix);
        }
        {
            // Files dragged over rows: the file-drop line with its symbol under a row that takes them and
            // under one that takes no more, each the last line of its row.
            Scene scene(QStringLiteral("A"), demoEntries);
            // One file on the garden row gives the "allowed" picture, four on the coffee row the
            // "too-many" one.
            for (const auto& [label, count] : {std::pair{"garden", 1}, std::pair{"coffee", 4}}) {
                // The drag event keeps a bare pointer to this data and doesn't own it, so it is
                // declared in the loop body, where it outlives both the enter and the leave event.
                // The paths are mere URLs here; the test creates no such files.
                QMimeData files;
                QList<QUrl> urls;
                for (int i = 0; i < count; ++i)
                    urls.append(QUrl::fromLocalFile(QStringLiteral("/tmp/file%1").arg(i)));
                files.setUrls(urls);
                QDragEnterEvent enter(QPoint(40, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
                QApplication::sendEvent(scene.row(QString::fromLatin1(label)), &enter);
                scene.settle();
                const auto hints =
                    scene.page->findChildren<FileDropHintView*>(QStringLiteral("fileDropHint"));
                QVERIFY(
                    std::any_of(hints.begin(), hints.end(), [](auto* hint) { return hint->isVisible(); }));
                scene.save(QStringLiteral("board-file-drop-%1").arg(count == 1 ? "allowed" : "too-many") +
                           suffix);
                // Leaving the row ends its hint before the next round. Otherwise the garden row's
                // hint could satisfy the check meant for coffee and appear in its picture as well.
                QDragLeaveEvent leave;
                QApplication::sendEvent(scene.row(QString::fromLatin1(label)), &leave);
            }
        }
        {
            // The demo entries all belong to A, so B is empty although the store is not. The
            // composer must still be there, so that a first entry can be written.
            Scene scene(QStringLiteral("B"), demoEntries);
            QVERIFY(scene.page->content().displayedIds().isEmpty());
            QVERIFY(scene.page->content().composer());
            scene.save(QStringLiteral("board-empty") + suffix);
        }
    }

    // A hovered row's "+" under the pointer draws a rounded fill of the text colour at 8 % behind its symbol,
    // as the handle does; away from the pointer, none.
    void theInsertMenuDrawsItsHoverFill_data() { addAppearanceRows(); }
    // Compares one pixel of the page before and after the button is hovered. The row is hovered
    // first, since the button has to be visible before its own hover can be tested.
    void theInsertMenuDrawsItsHoverFill() {
        QFETCH(bool, dark);
        const QString suffix = useAppearance(dark);
        Scene scene(QStringLiteral("A"), demoEntries);
        BoardEntryRow* row = scene.row("plumber");
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), row->mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(row, &enter);
        scene.settle();
        auto* insert = row->findChild<EntryInsertionMenu*>(QStringLiteral("entryInsertBelow"));
        QVERIFY(insert && insert->isVisible());
        // The top edge's middle: inside the rounded fill, above the symbol.
        const QPoint probe = insert->mapTo(scene.page.get(), QPoint(insert->width() / 2, 1));
        // Taken with the row already hovered but the button not, so the button's hover is the one
        // thing that changes between the two grabs.
        const QColor plain = scene.page->grab().toImage().pixelColor(probe);
        // QWidget::underMouse() reads this attribute, so the button counts as hovered while the
        // real pointer is elsewhere.
        insert->setAttribute(Qt::WA_UnderMouse, true);
        QEnterEvent onInsert(QPointF(11, 11), QPointF(11, 11), insert->mapToGlobal(QPointF(11, 11)));
        QApplication::sendEvent(insert, &onInsert);
        const QColor hovered = scene.page->grab().toImage().pixelColor(probe);
        // Saved before the colours are compared, so the picture is there to look at even when the
        // check below fails.
        scene.save(QStringLiteral("board-insert-hover") + suffix);
        const QColor text = insert->palette().color(QPalette::WindowText);
        // Ordinary alpha blending for one channel at 8 %. Black text over white gives 255 * 0.92 =
        // 234.6, rounded to 235; white text over a channel of 30 gives 27.6 + 20.4 = 48.
        const auto blend = [](int under, int over) { return int(std::lround(under * 0.92 + over * 0.08)); };
        const QColor expected(blend(plain.red(), text.red()), blend(plain.green(), text.green()),
                              blend(plain.blue(), text.blue()));
        // Two steps per channel are allowed for rounding in the painter. The last condition is
        // needed because a faint contrast between text and background could put the unfilled
        // colour within that tolerance too.
        QVERIFY2(std::abs(hovered.red() - expected.red()) <= 2 &&
                     std::abs(hovered.green() - expected.green()) <= 2 &&
                     std::abs(hovered.blue() - expected.blue()) <= 2 && hovered != plain,
                 qPrintable(QStringLiteral("under the pointer the \"+\" shows %1 over %2, expected %3")
                                .arg(hovered.name(), plain.name(), expected.name())));
    }
};

VARNIK_WIDGET_TEST_MAIN(BoardScenesTests)
#include "tst_board_scenes.moc"
