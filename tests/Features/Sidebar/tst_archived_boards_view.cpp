// The archived boards pane offscreen: an archived board's options button and menu show their symbols; at any
// count only the rows in view exist, each showing its board at its place and acting on it. With
// VARNIK_SIDEBAR_SCENES naming a folder, the open options menu is also written there as a PNG, light and
// dark (scripts/screenshots does so).

#include "App/AppTestSupport.h"
#include "App/SceneSupport.h"
#include "Entries/EntryFixtures.h"
#include "Features/Sidebar/ArchivedBoardsView.h"
#include "Support/DrawnSymbol.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace varnik;
using namespace varnik::test;

namespace {

// Expected colour of the delete symbol; the other menu symbols are compared with the menu's own
// text colour.
const QColor destructiveRed(255, 59, 48);

// A view with a single archived board, for tests that look at the button and menu without
// triggering an action. That is why its context provider can return null.
struct ArchivedFixture {
    ArchivedBoardsView view{[]() -> ModelContext* { return nullptr; }};

    ArchivedFixture() {
        view.setBoards({SidebarBoardItem{.id = QUuid::createUuid(),
                                         .name = QStringLiteral("Garden"),
                                         .iconSystemName = QStringLiteral("leaf.fill"),
                                         .isArchived = true}});
    }
    QToolButton* options() const {
        return view.findChild<QToolButton*>(QStringLiteral("archivedBoardOptions"));
    }
};

// Numbers the names from 0, so a board's name gives its index and is unique, which ShownRows needs
// for its keys.
std::vector<SidebarBoardItem> archivedBoards(int count) {
    std::vector<SidebarBoardItem> boards;
    for (int i = 0; i < count; ++i)
        boards.push_back(SidebarBoardItem{.id = QUuid::createUuid(),
                                          .name = QStringLiteral("Board %1").arg(i),
                                          .iconSystemName = QStringLiteral("square.grid.2x2.fill"),
                                          .isArchived = true});
    return boards;
}

// The row widgets that exist, and of them those shown in the list's viewport by their board's name.
struct ShownRows {
    qsizetype existing = 0;
    std::map<QString, QWidget*> shown;

    // Takes a snapshot: after scrolling or moving the focus, build a new one, because the set of
    // rows may have changed.
    explicit ShownRows(const QAbstractScrollArea& list) {
        const QList<QWidget*> rows = list.findChildren<QWidget*>(QStringLiteral("archivedBoardRow"));
        existing = rows.size();
        for (QWidget* row : rows) {
            // Row position in viewport coordinates, so a row partly cut off at the top or bottom
            // still intersects and counts as shown.
            const QRect place(row->mapTo(list.viewport(), QPoint()), row->size());
            if (row->isVisible() && place.intersects(list.viewport()->rect()))
                shown[row->findChild<QPushButton*>()->accessibleName()] = row;
        }
    }
};

// Fills the menu without opening it on screen, then finds the action by its exact text; null if
// there is none.
QAction* menuAction(QToolButton& options, const QString& title) {
    QMenu& menu = *options.menu();
    Q_EMIT menu.aboutToShow(); // filled as it opens
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

} // namespace

class ArchivedBoardsViewTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void optionsButtonIsTheEllipsisSymbol() {
        ArchivedFixture f;
        QToolButton* options = f.options();
        QVERIFY(options);
        QVERIFY(options->text().isEmpty());
        QVERIFY(drawsSymbol(options->icon(), QStringLiteral("ellipsis.circle"),
                            f.view.palette().color(QPalette::WindowText)));
        QCOMPARE(options->accessibleName(), QStringLiteral("Options for Garden"));
    }

    void optionsMenuItemsCarryTheirSymbols_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("destructive");
        QTest::newRow("open") << "Open"
                              << "arrow.up.right" << false;
        QTest::newRow("restore") << "Restore Board"
                                 << "arrow.uturn.backward" << false;
        QTest::newRow("delete") << "Delete Board"
                                << "trash" << true;
    }
    void optionsMenuItemsCarryTheirSymbols() {
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(bool, destructive);
        ArchivedFixture f;
        QVERIFY(f.options() && f.options()->menu());
        QMenu& menu = *f.options()->menu();
        Q_EMIT menu.aboutToShow(); // filled as it opens
        const QList<QAction*> actions = menu.actions();
        const auto found = std::find_if(actions.begin(), actions.end(),
                                        [&](const QAction* action) { return action->text() == title; });
        QVERIFY(found != actions.end());
        // The destructive item must stand out in red, while the rest follow the palette.
        const QColor color = destructive ? destructiveRed : menu.palette().color(QPalette::WindowText);
        QVERIFY(drawsSymbol((*found)->icon(), symbol, color));
    }

    // At any count and scroll position the rows that exist are about those in view, each board's row sits at
    // its index times the row height, and its buttons and menu act on that board.
    void onlyTheRowsInViewExist_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("scrolled"); // of the scroll range
        // 0 covers the hidden list, 1 a single row, and 20000 a list far too long to have a widget
        // for each board.
        for (const int count : {0, 1, 50, 20000}) {
            QTest::addRow("%d boards, top", count) << count << 0.0;
            QTest::addRow("%d boards, middle", count) << count << 0.5;
            QTest::addRow("%d boards, end", count) << count << 1.0;
        }
    }
    void onlyTheRowsInViewExist() {
        QFETCH(int, count);
        QFETCH(double, scrolled);
        // Declared before the view, so the context the view asks for outlives it.
        EntryStore store({}, {});
        ArchivedBoardsView view{[&store]() -> ModelContext* { return store.context.get(); }};
        std::vector<QUuid> opened;
        view.onOpen = [&opened](const QUuid& id) { opened.push_back(id); };
        view.resize(560, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const std::vector<SidebarBoardItem> boards = archivedBoards(count);
        view.setBoards(boards);
        auto* list = view.findChild<QAbstractScrollArea*>();
        QVERIFY(list);
        // With no boards the list itself is hidden, and there is nothing further to check.
        QCOMPARE(list->isVisible(), count > 0);
        if (count == 0)
            return;
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(int(bar->maximum() * scrolled));
        // Lets work queued by the scroll run before rows are counted.
        QCoreApplication::processEvents();

        const ShownRows rows(*list);
        QVERIFY(!rows.shown.empty());
        // Any row will do for the height. The map is ordered by name, with "Board 10" before
        // "Board 2", so its first entry need not be the topmost row.
        const int rowHeight = rows.shown.begin()->second->height();
        const int page = list->viewport()->height();
        // The range is the full height of all rows less one page, or 0 if they fit. With 40 pixel
        // rows and a 400 pixel page, 50 boards give 2000 - 400 = 1600.
        QCOMPARE(qint64(bar->maximum()), std::max<qint64>(0, qint64(count) * rowHeight - page));
        // Allows five rows beyond the whole ones that fit, for rows cut off at the edges and a
        // small reserve. The limit does not grow with the number of boards.
        QVERIFY2(
            rows.existing <= page / rowHeight + 5,
            qPrintable(
                QStringLiteral("%1 rows exist for %2 in view").arg(rows.existing).arg(page / rowHeight)));
        // Continuing that example, the middle position is 800, so first is 800 / 40 = 20 and last
        // is (800 + 399) / 40 = 29, ten rows. The - 1 below takes the last pixel of the page;
        // without it, row 30, which starts just under the view, would count.
        const int first = bar->value() / rowHeight;
        const int last = std::min(count - 1, (bar->value() + page - 1) / rowHeight);
        QCOMPARE(qsizetype(rows.shown.size()), qsizetype(last - first + 1));
        for (int index = first; index <= last; ++index) {
            const auto found = rows.shown.find(boards[std::size_t(index)].name);
            QVERIFY2(found != rows.shown.end(), qPrintable(boards[std::size_t(index)].name));
            // Negative for a row cut off at the top: at scroll value 810, row 20 sits at 800 - 810
            // = -10.
            QCOMPARE(found->second->mapTo(list->viewport(), QPoint()).y(), index * rowHeight - bar->value());
            QCOMPARE(found->second->width(),
                     list->viewport()->width()); // beside the scroll bar, not under it
        }

        // The board in the middle of the view, acted on from its row.
        const SidebarBoardItem& board = boards[std::size_t((first + last) / 2)];
        QWidget* row = rows.shown.at(board.name);
        QTest::mouseClick(row->findChild<QPushButton*>(), Qt::LeftButton);
        QCOMPARE(opened, std::vector<QUuid>{board.id});
        // Opening needed only the id, but restoring changes a stored board, so one with the same
        // id is saved as archived first.
        auto stored = std::make_unique<Board>(board.id, board.name);
        stored->setIsArchived(true);
        store.context->insert(std::move(stored));
        QVERIFY(store.context->save());
        auto* options = row->findChild<QToolButton*>();
        QAction* restore = menuAction(*options, QStringLiteral("Restore Board"));
        QVERIFY(restore);
        restore->trigger();
        // Restoring also opens the board, hence the second entry with the same id.
        QCOMPARE(opened, (std::vector<QUuid>{board.id, board.id}));
        // Read through another context, to check what was saved and not just the object in the
        // view's context.
        auto fresh = store.freshContext();
        const auto restored = fresh->fetch(BoardFetch{});
        QVERIFY(restored && restored->size() == 1 && !restored->front()->isArchived());
        QAction* remove = menuAction(*options, QStringLiteral("Delete Board"));
        QVERIFY(remove);
        remove->trigger();
        // Delete asks first, naming the board. Closing the alert leaves the deletion unconfirmed.
        QVERIFY(view.alert());
        QVERIFY(view.alert()->message().contains(board.name));
        view.alert()->close();

        // Tab goes from the last board in view to the next one, and Shift+Tab from the first to the one
        // before, bringing it into view.
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // Describes the focus as text: the board's name, then " options" if its tool button has
        // the focus, then " out of view" unless the whole row is visible. Empty when the focus is
        // outside the rows. One comparison thus checks the board, the button and the scrolling.
        const auto focusedBoard = [list]() -> QString {
            QWidget* focus = QApplication::focusWidget();
            QWidget* row = focus ? focus->parentWidget() : nullptr;
            if (!row || row->objectName() != QLatin1String("archivedBoardRow"))
                return QString();
            const QRect place(row->mapTo(list->viewport(), QPoint()), row->size());
            const QString button = qobject_cast<QToolButton*>(focus) ? QStringLiteral(" options") : QString();
            const bool inView = list->viewport()->rect().contains(place);
            return row->findChild<QPushButton*>()->accessibleName() + button + (inView ? "" : " out of view");
        };
        // Starts on the options button, the last stop in its row, so Tab has to leave the row.
        // With last at 29 of 50 the result must be "Board 30", fully in view.
        ShownRows(*list).shown.at(boards[std::size_t(last)].name)->findChild<QToolButton*>()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (last + 1 < count)
            QCOMPARE(focusedBoard(), boards[std::size_t(last + 1)].name);
        else
            QCOMPARE(focusedBoard(), QString()); // out of the list
        // Tab may have scrolled the list, so both the rows and the top index are worked out again.
        const ShownRows now(*list);
        const int top = bar->value() / rowHeight;
        now.shown.at(boards[std::size_t(top)].name)->findChild<QPushButton*>()->setFocus();
        // Qt reports Shift+Tab as Key_Backtab. Going backwards enters the previous row at its end,
        // which is why its options button is expected.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        if (top > 0)
            QCOMPARE(focusedBoard(), boards[std::size_t(top - 1)].name + " options");
        else
            QCOMPARE(focusedBoard(), QString());
    }

    // Last: it draws from then on in the application's style and palette.
    void scenes_data() { addAppearanceRows(); }
    void scenes() {
        QFETCH(bool, dark);
        // Set before the fixture is built, so that the view is created in the chosen appearance.
        // The suffix keeps the light and dark pictures apart.
        const QString suffix = useAppearance(dark);
        ArchivedFixture f;
        f.view.resize(560, 260);
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QMenu* menu = f.options()->menu();
        // popup returns at once, where exec would block the test until the menu closed. The point
        // is the button's lower left corner.
        menu->popup(f.options()->mapToGlobal(QPoint(0, f.options()->height())));
        QVERIFY(menu->isVisible());
        // The menu is a window of its own and not part of the view, so it is passed separately to
        // appear in the picture.
        QVERIFY(saveScene(f.view, "VARNIK_SIDEBAR_SCENES", QStringLiteral("archived-options-menu") + suffix,
                          {menu}, {.margin = 12, .background = QPalette::Mid}));
        menu->close();
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included here.
VARNIK_WIDGET_TEST_MAIN(ArchivedBoardsViewTests)
#include "tst_archived_boards_view.moc"
