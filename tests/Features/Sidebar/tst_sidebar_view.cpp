// The sidebar column as a person uses it: the "New Board" dialog, the board menu of protected and ordinary
// boards, the footer's selected looks, the rows' slide on a reorder and the sidebar's text size.
#include "Entries/EntryFixtures.h"
#include "Features/Sidebar/BoardDragPayload.h"
#include "Features/Sidebar/BoardNameDialog.h"
#include "Features/Sidebar/SidebarBoardListView.h"
#include "Features/Sidebar/SidebarButtonWidget.h"
#include "Features/Sidebar/SidebarView.h"
#include "Models/BoardIcon.h"
#include "Services/BoardService.h"
#include "Shared/ListMotion.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

using namespace varnik;
using namespace varnik::test;

namespace {

// Shows the sidebar alone, on a store with Inbox, A&B and C, and uses it through clicks, keys,
// menus and drag events. The fixture plays the part of the surrounding window: it records the
// selections the sidebar asks for and hands it the board rows. The sidebar is therefore told of
// store changes through refresh(), and of a new selection through showSelection() or the list's
// setSelectedBoard(). Results are read from the recorded requests, from replaced callbacks, from
// widget state or from the drawn pixels. The callbacks hold the fixture's address, so it must stay
// where it was built.
struct Fixture {
    EntryStore store{{}, {"Inbox 1 0 inbox - - s", "A&B 2 1", "C 3 2"}};
    SidebarView sidebar{[this]() -> ModelContext* { return store.context.get(); }};
    std::vector<SidebarSelection> asked;

    Fixture() {
        sidebar.onSelect = [this](const SidebarSelection& selection) { asked.push_back(selection); };
        // The controller's requests join those of onSelect in one list. A request for no selection
        // is dropped, so a test that counts entries counts real choices.
        sidebar.controller().select = [this](const std::optional<SidebarSelection>& selection) {
            if (selection)
                asked.push_back(*selection);
        };
        sidebar.setBoards(
            SidebarBoardItem::of(BoardService::activeBoards(*store.context->fetch(BoardFetch{}))));
        sidebar.resize(220, 600);
        sidebar.show();
    }
    // Fetches again and replaces the rows. Tests that change the store call this before looking at
    // the list, and a board that is no longer active drops out here.
    void refresh() {
        sidebar.setBoards(
            SidebarBoardItem::of(BoardService::activeBoards(*store.context->fetch(BoardFetch{}))));
    }
    QPoint rowCentre(int row) {
        SidebarBoardListView& list = sidebar.boardList();
        return list.visualRect(list.boardModel().index(row)).center();
    }
    // The names of the rows drawn with the blue focus ring: its stroke at the row's left edge.
    QStringList ringedRows() {
        SidebarBoardListView& list = sidebar.boardList();
        QCoreApplication::processEvents();
        const QImage shown = list.viewport()->grab().toImage();
        QStringList names;
        for (int row = 0; row < list.boardModel().rowCount(); ++row) {
            const QRect rect = list.visualRect(list.boardModel().index(row));
            bool ringed = false;
            // Looks at the two leftmost pixels halfway down the row, and one is enough. A stroke
            // of red 0 and blue 255 differs by 255 and counts; a grey with equal parts differs by
            // 0 and does not.
            for (int x = 0; x <= 1; ++x) {
                const QColor pixel = shown.pixelColor(rect.left() + x, rect.center().y());
                ringed = ringed || pixel.blue() - pixel.red() > 60;
            }
            if (ringed)
                names.append(list.boardModel().index(row).data().toString());
        }
        return names;
    }
    QStringList menuTexts(int row) {
        // The menu is made without a parent, so the caller has to delete it.
        std::unique_ptr<QMenu> menu(sidebar.boardList().makeMenu(row, nullptr));
        QStringList texts;
        for (QAction* action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
};

} // namespace

class SidebarViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newBoardDialog() {
        Fixture f;
        auto* button = f.sidebar.findChild<SidebarButtonWidget*>(QStringLiteral("newBoard"));
        QVERIFY(button);
        button->click();
        // Read as soon as click() returns, so the dialog must open without blocking in an event
        // loop of its own.
        BoardNameDialog* dialog = f.sidebar.nameDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->field().text(), QString());
        QVERIFY(!dialog->acceptButton().isEnabled());
        // A space, a no-break space, an ideographic space and a line break: a name made of nothing
        // but white space must not be accepted, whichever kind it is.
        dialog->field().setText(QStringLiteral(" \u00A0\u3000\n"));
        QVERIFY(!dialog->acceptButton().isEnabled());
        dialog->field().setText(QStringLiteral("  Garden "));
        QVERIFY(dialog->acceptButton().isEnabled());
        dialog->acceptButton().click();
        // Creating asks for the new board's page.
        QCOMPARE(f.asked.size(), std::size_t(1));
        QVERIFY(f.asked.front().isBoard());
    }

    void boardMenus() {
        Fixture f;
        // Inbox is the protected board, so its menu ends at Rename, without the Archive and Delete
        // that the ordinary board's menu has below.
        QCOMPARE(f.menuTexts(0),
                 (QStringList{"Change Icon", "Icon Color", "Move Up", "Move Down", "-", "Rename"}));
        std::unique_ptr<QMenu> menu(f.sidebar.boardList().makeMenu(1, nullptr));
        for (const QAction* action : menu->actions()) // each item beside its symbol
            QVERIFY2(action->isSeparator() || !action->icon().isNull(), qPrintable(action->text()));
        // The positions used from here on follow the expected texts: 0 is Change Icon, 1 Icon
        // Color, 2 Move Up and 3 Move Down. A new entry above them shifts these checks.
        QCOMPARE(menu->actions().at(2)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Up")));
        QCOMPARE(menu->actions().at(3)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Down")));
        QCOMPARE(f.menuTexts(1), (QStringList{"Change Icon", "Icon Color", "Move Up", "Move Down", "-",
                                              "Rename", "-", "Archive", "Delete"}));
        std::unique_ptr<QMenu> first(f.sidebar.boardList().makeMenu(0, nullptr));
        QVERIFY(!first->actions().at(2)->isEnabled()); // Move Up on the first board
        QVERIFY(first->actions().at(3)->isEnabled());
        std::unique_ptr<QMenu> last(f.sidebar.boardList().makeMenu(2, nullptr));
        QVERIFY(!last->actions().at(3)->isEnabled()); // Move Down on the last board
        // "Default" is the marked colour of a board without one.
        QMenu* colors = last->actions().at(1)->menu();
        QVERIFY(colors->actions().at(0)->isChecked());
    }

    // Every symbol of "Change Icon" shows beside its name (the menu ends with "Reset Icon").
    void iconMenuShowsSymbols() {
        Fixture f;
        std::unique_ptr<QMenu> menu(f.sidebar.boardList().makeMenu(1, nullptr));
        QMenu* icons = menu->actions().at(0)->menu();
        QVERIFY(icons);
        // Two entries follow the symbols, the last being the reset, so the loop below takes just
        // the first allBoardIcons().size() actions.
        QCOMPARE(icons->actions().size(), qsizetype(allBoardIcons().size()) + 2);
        for (const QAction* action : icons->actions().first(allBoardIcons().size())) {
            // An action can carry an icon that the platform's menus hide, so having one is not
            // enough.
            QVERIFY2(action->isIconVisibleInMenu(), qPrintable(action->text()));
            const QImage picture = action->icon().pixmap(16, 16).toImage();
            int drawn = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    drawn += qAlpha(picture.pixel(x, y)) > 128 ? 1 : 0;
            // Counts pixels that are more than half opaque; 12 of the 256 in a 16 by 16 picture
            // will do. An empty or fully transparent picture counts 0, so an icon that exists but
            // draws nothing fails here.
            QVERIFY2(drawn >= 12, qPrintable(action->text()));
        }
    }

    void rowKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("selects");
        QTest::addColumn<bool>("keepsFocus");
        QTest::newRow("Return") << int(Qt::Key_Return) << true << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true << true;
        QTest::newRow("Escape gives up the focus") << int(Qt::Key_Escape) << false << false;
        // Down may change the current row, but must not ask for a board: moving and choosing are
        // separate.
        QTest::newRow("other keys are the list's") << int(Qt::Key_Down) << false << true;
    }
    void rowKeys() {
        QFETCH(int, key);
        QFETCH(bool, selects);
        QFETCH(bool, keepsFocus);
        Fixture f;
        // A widget reports the focus only while its window is active, so the keepsFocus check
        // depends on this wait.
        f.sidebar.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.sidebar));
        SidebarBoardListView& list = f.sidebar.boardList();
        list.setFocus();
        list.setCurrentIndex(list.boardModel().index(1));
        QTest::keyClick(&list, Qt::Key(key));
        // The current row was set just before the key, so an empty list also shows that making a
        // row current asks for nothing.
        QCOMPARE(!f.asked.empty(), selects);
        if (selects)
            QCOMPARE(f.asked.back(), SidebarSelection::board(f.store.board(QStringLiteral("A&B"))->id()));
        QCOMPARE(list.hasFocus(), keepsFocus);
    }

    // The blue ring marks the unselected row that holds the focus, given by a click or a secondary click on
    // it or by the arrow keys; a plain click anywhere else in the window, Escape and the board leaving the
    // list take it away, and no other row gets it without being clicked.
    void theFocusRingFollowsTheRow_data() {
        // A step is a word, or a verb followed by a board's name. Each table row starts from a new
        // fixture, so the rows named "then" repeat the steps that lead up to them.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("ringed");
        QTest::newRow("a secondary click on a row") << QStringList{"menu C"} << QStringList{"C"};
        QTest::newRow("its icon colour changed from its menu")
            << QStringList{"menu C", "colour C"} << QStringList{"C"};
        QTest::newRow("then the sort button twice")
            << QStringList{"menu C", "colour C", "sort", "sort"} << QStringList{};
        QTest::newRow("then New Board") << QStringList{"menu C", "colour C", "new board"} << QStringList{};
        QTest::newRow("a click on Completed") << QStringList{"menu C", "completed"} << QStringList{};
        QTest::newRow("its board archived from its menu")
            << QStringList{"menu C", "archive C"} << QStringList{};
        QTest::newRow("the arrow keys move it") << QStringList{"menu A&B", "Down"} << QStringList{"C"};
        QTest::newRow("Escape") << QStringList{"menu C", "Escape"} << QStringList{};
        QTest::newRow("on the selected row it shows none") << QStringList{"menu Inbox"} << QStringList{};
    }
    void theFocusRingFollowsTheRow() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, ringed);
        Fixture f;
        f.sidebar.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.sidebar));
        SidebarBoardListView& list = f.sidebar.boardList();
        list.setSelectedBoard(f.store.board(QStringLiteral("Inbox"))->id());
        // A baseline: the selected row's own background must not pass for a ring, or the later
        // results would mean nothing.
        QCOMPARE(f.ringedRows(), QStringList{});
        // Looks the row up by its shown name at the moment of the step, because sorting and
        // archiving change row numbers. A name that is not shown gives -1.
        const auto rowOf = [&](const QString& name) {
            for (int row = 0; row < list.boardModel().rowCount(); ++row) {
                if (list.boardModel().index(row).data().toString() == name)
                    return row;
            }
            return -1;
        };
        // QVERIFY leaves only this lambda. A missing widget is recorded as a failure and not
        // clicked, while the remaining steps still run.
        const auto clickOn = [](QWidget* widget) {
            QVERIFY(widget);
            QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        };
        for (const QString& step : std::as_const(steps)) {
            // The text after the first space: "menu A&B" gives "A&B", and a single word such as
            // "sort" gives an empty string.
            const QString board = step.section(QLatin1Char(' '), 1);
            if (step.startsWith(QLatin1String("menu "))) {
                QTest::mouseClick(list.viewport(), Qt::RightButton, {}, f.rowCentre(rowOf(board)));
            } else if (step.startsWith(QLatin1String("colour "))) {
                // Calls the list's callback directly, without opening the menu, then refreshes so
                // that the ring has to survive new row data.
                list.onSetIconColor(f.store.board(board)->id(), QStringLiteral("red"));
                f.refresh();
            } else if (step.startsWith(QLatin1String("archive "))) {
                list.onArchive(f.store.board(board)->id());
                f.refresh();
            } else if (step == QLatin1String("sort")) {
                clickOn(f.sidebar.findChild<QWidget*>(QStringLiteral("sortBoards")));
                f.refresh();
            } else if (step == QLatin1String("new board")) {
                clickOn(f.sidebar.findChild<QWidget*>(QStringLiteral("newBoard")));
                BoardNameDialog* dialog = f.sidebar.nameDialog();
                QVERIFY(dialog && dialog->isVisible());
                dialog->field().setText(QStringLiteral("Garden"));
                dialog->acceptButton().click();
                f.refresh();
                // The dialog was a window of its own. The sidebar has to be active again before
                // the picture is taken, or the ring could be absent merely because the window is
                // inactive.
                f.sidebar.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&f.sidebar));
            } else if (step == QLatin1String("completed")) {
                // The footer buttons are told apart by their accessible names, so changing that
                // text means changing it here as well.
                for (auto* button : f.sidebar.findChildren<SidebarButtonWidget*>()) {
                    if (button->accessibleName() == QLatin1String("Completed todos"))
                        clickOn(button);
                }
            } else {
                // Steps not matched above end up here, and whatever is not "Down" is sent as
                // Escape, including a misspelt step.
                QTest::keyClick(&list, step == QLatin1String("Down") ? Qt::Key_Down : Qt::Key_Escape);
            }
        }
        QCOMPARE(f.ringedRows(), ringed);
    }

    // Ctrl+Shift+arrows move the current board (window managers keep Ctrl+Alt and Alt+Shift arrows).
    void moveKeys_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected"); // source and destination, or empty for no move
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        // The destination is a gap counted before the row is taken out. With rows 0 to 2, moving
        // row 1 below row 2 means gap 3, while moving row 2 above row 1 means gap 1.
        QTest::newRow("down") << 1 << int(Qt::Key_Down) << ctrlShift << QStringLiteral("1 3");
        QTest::newRow("up") << 2 << int(Qt::Key_Up) << ctrlShift << QStringLiteral("2 1");
        // Arrow keys on the keypad bring an extra modifier, which must not keep the combination
        // from being recognised.
        QTest::newRow("keypad arrow")
            << 1 << int(Qt::Key_Down) << (ctrlShift | int(Qt::KeypadModifier)) << QStringLiteral("1 3");
        QTest::newRow("up from the top") << 0 << int(Qt::Key_Up) << ctrlShift << QString();
        QTest::newRow("down from the bottom") << 2 << int(Qt::Key_Down) << ctrlShift << QString();
        QTest::newRow("ctrl alt") << 1 << int(Qt::Key_Down) << int(Qt::ControlModifier | Qt::AltModifier)
                                  << QString();
        QTest::newRow("alt shift") << 1 << int(Qt::Key_Down) << int(Qt::AltModifier | Qt::ShiftModifier)
                                   << QString();
    }
    void moveKeys() {
        QFETCH(int, row);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        Fixture f;
        SidebarBoardListView& list = f.sidebar.boardList();
        QStringList moves;
        // Replaces the real move with a record, so the boards stay in place and the current row
        // can be compared afterwards.
        list.onMove = [&](int source, int destination) {
            moves.append(QStringLiteral("%1 %2").arg(source).arg(destination));
        };
        list.setFocus();
        list.setCurrentIndex(list.boardModel().index(row));
        QTest::keyClick(&list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // No move means an empty list, which differs from a list holding one empty string.
        QCOMPARE(moves, expected.isEmpty() ? QStringList() : QStringList{expected});
        if (modifiers & Qt::ShiftModifier && modifiers & Qt::ControlModifier)
            QCOMPARE(list.currentIndex().row(), row); // the move keys never walk the list meanwhile
    }

    // A board dragged to the bottom edge of a long board list and held there: the list scrolls by itself,
    // and the drop lands on the board under the pointer, out of the first view; the drag leaving (Escape)
    // stops it with nothing moved.
    void aDragHeldAtTheEdgeReachesBoardsOutOfView_data() {
        QTest::addColumn<bool>("drops");
        QTest::newRow("dropped") << true;
        QTest::newRow("Escape") << false;
    }
    void aDragHeldAtTheEdgeReachesBoardsOutOfView() {
        QFETCH(bool, drops);
        QStringList boards{"Inbox 1 0 inbox - - s"};
        // Each call to arg() fills the lowest marker left, and %1 occurs twice: for 1 the text
        // becomes "B1 %2 1" and then "B1 2 1". With Inbox this makes 61 boards, far more than fit
        // in the height set below.
        for (int i = 1; i <= 60; ++i)
            boards.append(QStringLiteral("B%1 %2 %1").arg(i).arg(i + 1));
        EntryStore store{{}, boards};
        SidebarView sidebar{[&store]() -> ModelContext* { return store.context.get(); }};
        sidebar.setBoards(
            SidebarBoardItem::of(BoardService::activeBoards(*store.context->fetch(BoardFetch{}))));
        sidebar.resize(220, 420);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        QCoreApplication::processEvents();
        SidebarBoardListView& list = sidebar.boardList();
        QScrollBar* bar = list.verticalScrollBar();
        // The scroll range exists once the shown list has been laid out, and without one the rest
        // of the test would have nothing to scroll.
        QVERIFY(bar->maximum() > 0);
        QStringList reorders;
        list.onReorder = [&](const QUuid& dragged, const QUuid& target, EntryPlacement) {
            reorders.append(dragged.toString() + QLatin1Char(' ') + target.toString());
        };
        // Noted before the drag starts: a later row number beyond this one proves that the board
        // was out of the first view.
        const int lastShown = list.indexAt(QPoint(20, list.viewport()->height() - 2)).row();
        const QUuid dragged = list.boardModel().index(1).data(SidebarBoardListModel::IdRole).toUuid();
        // The drag events only borrow this data, so it has to outlive the last of them.
        std::unique_ptr<QMimeData> data = BoardDragPayload{dragged}.mimeData();
        // Three pixels above the list's bottom edge, converted to the sidebar's coordinates
        // because the events go to its window and find their way to the list from there.
        const QPoint at = list.viewport()->mapTo(&sidebar, QPoint(40, list.viewport()->height() - 3));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(sidebar.windowHandle(), &enter);
        // One move is sent and no more. The pointer then rests, so further scrolling has to come
        // from the list itself.
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(sidebar.windowHandle(), &move);
        QTRY_VERIFY2_WITH_TIMEOUT(bar->value() > list.viewport()->height() / 2, "the list scrolls", 3000);
        // The pointer has not moved, but the content beneath it has, so the same point now gives a
        // later row.
        const QModelIndex under = list.indexAt(list.viewport()->mapFrom(&sidebar, at));
        QVERIFY(under.row() > lastShown);
        if (!drops) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(sidebar.windowHandle(), &leave);
            // Taken right after the leave event; the 200 ms wait gives a scroll that is still
            // running time to show itself.
            const int stopped = bar->value();
            QTest::qWait(200);
            QCOMPARE(bar->value(), stopped);
            QVERIFY(reorders.isEmpty());
            return;
        }
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(sidebar.windowHandle(), &drop);
        const QModelIndex target = list.indexAt(list.viewport()->mapFrom(&sidebar, at));
        QVERIFY(target.row() > lastShown);
        // Comparing the whole list also proves that the drop was reported once, with the dragged
        // board first and the target second.
        QCOMPARE(reorders, QStringList{dragged.toString() + QLatin1Char(' ') +
                                       target.data(SidebarBoardListModel::IdRole).toUuid().toString()});
    }

    void footerLooksFollowTheSelection() {
        Fixture f;
        auto buttons = f.sidebar.findChildren<SidebarButtonWidget*>();
        const auto named = [&](const QString& accessible) {
            for (SidebarButtonWidget* button : buttons) {
                if (button->accessibleName() == accessible)
                    return button;
            }
            // The cast gives both return statements one type; a bare nullptr would stop the
            // lambda's return type from being deduced.
            return static_cast<SidebarButtonWidget*>(nullptr);
        };
        SidebarButtonWidget* completed = named(QStringLiteral("Completed todos"));
        QVERIFY(completed);
        completed->click();
        QCOMPARE(f.asked.back(), SidebarSelection::completed());
        // A click only asks. The selected look comes from this call, which the test makes in place
        // of the window.
        f.sidebar.showSelection(SidebarSelection::completed());
        QVERIFY(completed->isSelected());
        QVERIFY(!named(QStringLiteral("Upcoming todos"))->isSelected());
        f.sidebar.showSelection(SidebarSelection::search());
        QVERIFY(!completed->isSelected());
        named(QStringLiteral("Search all boards"))->click();
        QCOMPARE(f.asked.back(), SidebarSelection::search());
    }

    void reorderSlidesUnlessMotionIsReduced_data() {
        QTest::addColumn<bool>("animates");
        QTest::addColumn<bool>("desktopReduces"); // the desktop asks for less motion
        QTest::addColumn<bool>("reorder");        // else a rename
        QTest::addColumn<bool>("slides");
        QTest::newRow("reorder") << true << false << true << true;
        QTest::newRow("rename only") << true << false << false << false;
        QTest::newRow("reduced motion") << false << false << true << false;
        QTest::newRow("desktop asks for less motion") << true << true << true << false;
    }
    void reorderSlidesUnlessMotionIsReduced() {
        QFETCH(bool, animates);
        QFETCH(bool, desktopReduces);
        QFETCH(bool, reorder);
        QFETCH(bool, slides);
        ListMotion::setReduced(desktopReduces);
        // The setting is shared by the whole process and a failed check returns early, so the
        // guard resets it on each way out; otherwise later tests would run with reduced motion.
        const auto fullMotion = qScopeGuard([] { ListMotion::setReduced(false); });
        Fixture f;
        SidebarBoardListView& list = f.sidebar.boardList();
        list.setAnimatesReorder(animates);
        auto boards = list.boardModel().boards();
        // Swapping rows 1 and 2 changes the order, while a rename changes the content and leaves
        // each board in its row, so nothing has cause to slide.
        if (reorder)
            std::swap(boards[1], boards[2]);
        else
            boards[1].name = QStringLiteral("Renamed");
        f.sidebar.setBoards(boards);
        // No events have run since setBoards(), so the slide must have begun inside that call.
        QCOMPARE(list.isAnimatingReorder(), slides);
        QCOMPARE(list.boardModel().boards(), boards); // the rows are in place at once; only drawing lags
        // Waits for a slide to end by itself; where none started, this passes at once.
        QTRY_VERIFY(!list.isAnimatingReorder());
    }

    void textSize_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("sidebar");
        // The sidebar follows the text size in a narrower range: going from 10 to 20 points takes
        // it from 13 to 16, and at 15 the two agree.
        QTest::newRow("10") << 10 << 13;
        QTest::newRow("15") << 15 << 15;
        QTest::newRow("20") << 20 << 16;
    }
    void textSize() {
        QFETCH(int, points);
        QFETCH(int, sidebar);
        QCOMPARE(SidebarView::sidebarPointSize(points), sidebar);
    }
};

QTEST_MAIN(SidebarViewTest)
#include "tst_sidebar_view.moc"
