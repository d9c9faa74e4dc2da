#include "App/SceneSupport.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/LeavingRowView.h"
#include "Features/Common/ControlContrast.h"
#include "Features/Common/ElidedTextButton.h"
#include "Features/Completed/CompletedTodoRow.h"
#include "Features/Completed/CompletedView.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/EntryRows/OversizedEntryView.h"
#include "Features/EntryRows/TodoScheduleMetadataView.h"
#include "Features/Upcoming/TodoListScrollView.h"
#include "Features/Upcoming/UpcomingEntryRow.h"
#include "Features/Upcoming/UpcomingView.h"
#include "Shared/ListMotion.h"
#include "Shared/Timestamp.h"
#include "Support/NamedControl.h"
#include "Support/ScrollBarPress.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>

using namespace varnik;
using namespace varnik::test;

namespace {

// One of the two panes on a store of three listed todos (A, B, C in display order) and some it leaves out,
// in a window beside a text field.
struct Pane {
    EntryStore store;
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    QWidget* widget = nullptr;
    std::function<std::optional<QUuid>()> selected;
    QList<QWidget*> rows; // top to bottom

    // `prepare` dresses the store before the pane first reads it.
    explicit Pane(bool completed, const std::function<void(EntryStore&)>& prepare = {})
        : store(completed
                    ? QStringList{"C A todo 0 c 100", "B B todo 1 c 200", "A A todo 2 c 300", "open A todo 3"}
                    : QStringList{"A A todo 0 - - 20400101", "B A todo 1 - - 20400102",
                                  "C A todo 2 - - 20400103", "note A text 4"}) {
        if (prepare) {
            prepare(store);
            if (!store.context->save())
                qFatal("cannot save the fixture");
        }
        const EntryViewEnvironment environment{.contextSource = [this] { return store.context.get(); },
                                               .undoManager = &store.undo};
        if (completed) {
            auto* view = new CompletedView({.environment = environment}, &window);
            selected = [view] { return view->controller().selectedEntryID(); };
            widget = view;
        } else {
            auto* view = new UpcomingView({.environment = environment}, &window);
            selected = [view] { return view->controller().selectedEntryID(); };
            widget = view;
        }
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(widget, 1);
        window.resize(1100, 600);
        window.show();
        for (QWidget* row : widget->findChildren<QWidget*>())
            if (qobject_cast<UpcomingEntryRow*>(row) || qobject_cast<CompletedTodoRow*>(row))
                rows.append(row);
        std::sort(rows.begin(), rows.end(), [this](const QWidget* left, const QWidget* right) {
            return left->mapTo(widget, QPoint()).y() < right->mapTo(widget, QPoint()).y();
        });
    }

    QUuid id(const QString& label) { return store[label]->id(); }
    // The row built for the todo; a row the list let go may wait for its deletion a while.
    QWidget* rowShowing(const QString& label) const {
        const QUuid wanted = store[label]->id();
        if (const auto* list = widget->findChild<TodoListScrollView*>())
            return list->row(wanted);
        for (QWidget* row : widget->findChildren<QWidget*>()) {
            const auto* upcoming = qobject_cast<UpcomingEntryRow*>(row);
            const auto* completed = qobject_cast<CompletedTodoRow*>(row);
            if ((upcoming && upcoming->entryID() == wanted) || (completed && completed->entryID() == wanted))
                return row;
        }
        return nullptr;
    }
    // Where the keys of the window go.
    QWidget* keyTarget() const { return window.focusWidget(); }
};

} // namespace

class TodoListViewTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A click on a row selects it and gives the keys to the pane, so the arrows go on from there; a click
    // anywhere else in the window (the pane outside every row, another control) drops the selection, and a
    // click in another window leaves it.
    void clickSelectsRowAndGivesKeysToPane_data() {
        QTest::addColumn<bool>("completed");
        QTest::newRow("Upcoming") << false;
        QTest::newRow("Completed") << true;
    }
    void clickSelectsRowAndGivesKeysToPane() {
        QFETCH(bool, completed);
        Pane pane(completed);
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        QCOMPARE(pane.rows.size(), 3);

        QWidget* middle = pane.rows[1];
        QTest::mouseClick(middle, Qt::LeftButton, {}, QPoint(middle->width() - 4, middle->height() / 2));
        QCOMPARE(pane.selected(), std::optional(pane.id("B")));
        QCOMPARE(pane.keyTarget(), pane.widget);

        QTest::keyClick(pane.keyTarget(), Qt::Key_Down);
        QCOMPARE(pane.selected(), std::optional(pane.id("C")));

        QTest::mouseClick(pane.widget, Qt::LeftButton, {}, QPoint(pane.widget->width() - 8, 8));
        QCOMPARE(pane.selected(), std::nullopt);

        QWidget other;
        other.resize(200, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::mouseClick(middle, Qt::LeftButton, {}, QPoint(middle->width() - 4, middle->height() / 2));
        QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(pane.selected(), std::optional(pane.id("B")));
        QTest::mouseClick(pane.field, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(pane.selected(), std::nullopt);
    }

    // A todo that arrives in the list fades in; the rows it found there, and the rows of the first showing,
    // are drawn as they are, and the fade's effect is gone once it is over.
    // A todo whose text is one word wider than the pane (a pasted web address), on a board with such a
    // name: the text wraps inside the word, the board's name ends in "…", every row keeps to the list's
    // width with its completion time in view, and moving the selection never scrolls the list sideways.
    void aLongWordKeepsToTheListsWidth_data() {
        QTest::addColumn<bool>("completed");
        QTest::newRow("Upcoming") << false;
        QTest::newRow("Completed") << true;
    }
    void aLongWordKeepsToTheListsWidth() {
        QFETCH(bool, completed);
        const QString word = QStringLiteral("https://example.org/") + QString(230, QLatin1Char('w'));
        Pane pane(completed, [&word](EntryStore& store) {
            store["A"]->setContent(word);
            store.board("A")->setName(word);
        });
        pane.window.resize(700, 600);
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        // Nothing of the pane (the board filter neither) makes the window wider.
        QVERIFY2(pane.window.minimumSizeHint().width() <= 700,
                 qPrintable(QString::number(pane.window.minimumSizeHint().width())));
        auto* list = pane.widget->findChild<TodoListScrollView*>();
        QVERIFY(list);
        const auto keepsToTheList = [&] {
            const int width = list->viewport()->width();
            if (list->horizontalScrollBar()->maximum() != 0 || list->widget()->width() > width)
                return false;
            for (const QWidget* row : std::as_const(pane.rows))
                for (const QWidget* part : row->findChildren<QWidget*>())
                    if (part->isVisibleTo(row) &&
                        part->mapTo(list->viewport(), part->rect().topRight()).x() >= width)
                        return false;
            return true;
        };
        QTRY_VERIFY(keepsToTheList());

        QWidget* row = pane.rowShowing(QStringLiteral("A"));
        QVERIFY(row);
        const QLabel* text = nullptr;
        for (const QLabel* label : row->findChildren<QLabel*>())
            text = label->text() == word ? label : text;
        QVERIFY(text);
        QVERIFY2(text->height() >= 3 * text->fontMetrics().lineSpacing(), "the word wraps inside itself");
        const auto* board = row->findChild<ElidedTextButton*>();
        QVERIFY(board);
        QVERIFY(board->shownText().endsWith(QChar(0x2026)));
        if (completed) // B's board is named B: room enough for the whole name
            QCOMPARE(pane.rowShowing(QStringLiteral("B"))->findChild<ElidedTextButton*>()->shownText(),
                     QStringLiteral("B"));

        QTest::mouseClick(pane.rows[0], Qt::LeftButton, {}, QPoint(4, 4));
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(pane.keyTarget(), Qt::Key_Down);
            QCOMPARE(list->horizontalScrollBar()->value(), 0);
        }
        QVERIFY(keepsToTheList());
    }

    void arrivingRowFadesIn_data() {
        QTest::addColumn<bool>("completed");
        QTest::newRow("Upcoming") << false;
        QTest::newRow("Completed") << true;
    }
    void arrivingRowFadesIn() {
        QFETCH(bool, completed);
        Pane pane(completed);
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        for (const QWidget* row : std::as_const(pane.rows))
            QVERIFY(!row->graphicsEffect());

        if (completed) {
            QVERIFY(pane.store.service().completeTodo(*pane.store["open"], 400, std::nullopt, true).ok());
        } else {
            pane.store.entries.add(*pane.store.context, pane.store.boards, {"D A todo 5 - - 20400104"});
            QVERIFY(pane.store.context->save());
        }
        QWidget* arrived = nullptr;
        QTRY_VERIFY((arrived = pane.rowShowing(completed ? "open" : "D")));
        QVERIFY(qobject_cast<QGraphicsOpacityEffect*>(arrived->graphicsEffect()));
        QVERIFY(!pane.rowShowing("B")->graphicsEffect());
        QTRY_VERIFY_WITH_TIMEOUT(!arrived->graphicsEffect(), 3000);
    }

    // A completed todo's text follows the Font Size preference, also when it changes, and its schedule is the
    // shared schedule line (completed: no calendar symbol, no reminder).
    void completedRowFollowsFontSizeAndShowsTheScheduleLine_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("10") << 10;
        QTest::newRow("16") << 16;
        QTest::newRow("20") << 20;
    }
    void completedRowFollowsFontSizeAndShowsTheScheduleLine() {
        QFETCH(int, points);
        EntryStore store({"done A todo 0 c 100 20400101 - 2300000000"});
        AppPreferences preferences{std::make_shared<AppPreferencesMemoryBackend>()};
        const EntryViewEnvironment environment{.contextSource = [&] { return store.context.get(); },
                                               .preferences = &preferences};
        TodoListItem item = TodoListItem::of(*store["done"]);
        CompletedTodoRow row(environment, item, {});
        const auto textFont = [&] {
            for (const QLabel* label : row.findChildren<QLabel*>())
                if (label->text() == QLatin1String("done"))
                    return label->font();
            return QFont();
        };
        QCOMPARE(textFont().pointSize(), int(AppPreferences::FontSize::standard));
        QVERIFY(textFont().strikeOut());
        preferences.setFontSize(AppPreferences::FontSize(points));
        QCOMPARE(textFont().pointSize(), points);
        QVERIFY(textFont().strikeOut());

        const auto* schedule = row.findChild<TodoScheduleMetadataView*>();
        QVERIFY(schedule);
        QVERIFY(!schedule->text().isEmpty()); // the due day
    }

    // A completed row's check mark, the first line of its text and its time stand on one baseline at every
    // Font Size, also when it changes, and for a text shown by the oversized view: the symbol with its
    // bottom edge, the texts with their letters.
    void completedRowStandsOnItsFirstBaseline_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("oversized");
        for (const int points : {10, 13, 24}) {
            QTest::addRow("%d", points) << points << false;
            QTest::addRow("%d, oversized", points) << points << true;
        }
    }
    void completedRowStandsOnItsFirstBaseline() {
        QFETCH(int, points);
        QFETCH(bool, oversized);
        EntryStore store({"done A todo 0 c 100"});
        if (oversized)
            store["done"]->setContent(QString(10001, QLatin1Char('w')));
        QVERIFY(store.context->save());
        AppPreferences preferences{std::make_shared<AppPreferencesMemoryBackend>()};
        const EntryViewEnvironment environment{.contextSource = [&] { return store.context.get(); },
                                               .preferences = &preferences};
        CompletedTodoRow row(environment, TodoListItem::of(*store["done"]), {});
        row.resize(500, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const auto baselines = [&row] {
            QLabel* check = nullptr;
            QLabel* time = nullptr;
            for (QLabel* label : row.findChildren<QLabel*>()) {
                if (!label->pixmap().isNull() && !check)
                    check = label;
                else if (label->text().contains(QLatin1Char(':')))
                    time = label;
            }
            const auto top = [&row](const QWidget* widget) {
                return widget->mapTo(&row, widget->contentsRect().topLeft()).y();
            };
            int text = -1;
            if (auto* view = row.findChild<OversizedEntryView*>())
                text = view->mapTo(&row, QPoint()).y() + view->firstBaseline();
            for (const QLabel* label : row.findChildren<QLabel*>())
                if (label->text() == QLatin1String("done"))
                    text = top(label) + label->fontMetrics().ascent();
            const QPixmap symbol = check->pixmap();
            return QList<int>{text, top(check) + int(symbol.height() / symbol.devicePixelRatio()),
                              top(time) + time->fontMetrics().ascent()};
        };
        preferences.setFontSize(AppPreferences::FontSize(points));
        row.resize(500, row.heightForWidth(500));
        row.layout()->activate();
        const QList<int> shown = baselines();
        QVERIFY2(shown[0] > 0, "the text is shown");
        QCOMPARE(shown[1], shown[0]);
        QCOMPARE(shown[2], shown[0]);
    }

    // A row that leaves the list goes on the list's motion from where it was, the rows below closing up as
    // it goes; when the desktop asks for less motion it only fades in Upcoming, and leaves Completed at once.
    void leavingRowMovesOnTheListsMotion_data() {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("Upcoming") << false << false << true;
        QTest::newRow("Completed") << true << false << true;
        QTest::newRow("Upcoming, less motion") << false << true << true;
        QTest::newRow("Completed, less motion") << true << true << false;
    }
    void leavingRowMovesOnTheListsMotion() {
        QFETCH(bool, completed);
        QFETCH(bool, reduced);
        QFETCH(bool, leaves);
        ListMotion::setReduced(reduced);
        const auto fullMotion = qScopeGuard([] { ListMotion::setReduced(false); });
        Pane pane(completed);
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        QWidget* row = pane.rowShowing("B");
        const QRect was(row->mapTo(pane.widget, QPoint()), row->size());
        const QPointer<QWidget> shown(row);
        QVERIFY(pane.store.plainService().deleteEntry(*pane.store["B"]));
        QTRY_VERIFY(!shown); // the list's refresh gave the row up
        const auto leaving = [&] {
            QList<LeavingRowView*> views;
            for (LeavingRowView* view : pane.widget->findChildren<LeavingRowView*>())
                if (view->isVisible())
                    views.append(view);
            return views;
        };
        QCOMPARE(leaving().size(), leaves ? 1 : 0);
        if (!leaves)
            return;
        if (completed) // in Upcoming the emptied section's title goes at once
            QTRY_COMPARE(leaving().first()->mapTo(pane.widget, QPoint()).y(), was.y());
        QTRY_VERIFY_WITH_TIMEOUT(leaving().isEmpty(), ListMotion::durationMs * 6);
    }

    // A row's board name is small text: it reads at 4.5:1 or more against what it is drawn on (Completed:
    // the board's capsule; Upcoming: the window), light and dark, whatever the board's colour. Last: it sets
    // the application's style and palette.
    void boardNamesRead_data() {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("color"); // the board's raw icon colour; empty: none (the accent)
        for (const bool dark : {false, true}) {
            for (const char* color : {"", "yellow", "green", "mint", "gray", "blue", "indigo", "navy"})
                QTest::addRow("completed, %s, %s", dark ? "dark" : "light", *color ? color : "accent")
                    << true << dark << QString::fromLatin1(color);
            QTest::addRow("upcoming, %s", dark ? "dark" : "light") << false << dark << QString();
        }
    }
    void boardNamesRead() {
        QFETCH(bool, completed);
        QFETCH(bool, dark);
        QFETCH(QString, color);
        EntryStore store({"done A todo 0 c 100"});
        const EntryViewEnvironment environment{.contextSource = [&] { return store.context.get(); }};
        TodoListItem item = TodoListItem::of(*store["done"]);
        if (!completed)
            item.entry.isCompleted = false;
        item.board->name = QStringLiteral("Garden Things");
        item.board->iconColor = color.isEmpty() ? std::nullopt : std::optional(color);
        useAppearance(dark);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        if (completed)
            layout->addWidget(new CompletedTodoRow(environment, item, {}, &window));
        else
            layout->addWidget(new UpcomingEntryRow(environment, item, {}, &window));
        window.resize(420, 160);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton* board = nullptr;
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->text() == item.board->name)
                board = button;
        }
        QVERIFY(board);
        // The button as the window shows it, over the window's background.
        const QImage picture = window.grab(QRect(board->mapTo(&window, QPoint()), board->size())).toImage();
        // The capsule's fill after the name; Upcoming's name has none and lies on the window.
        const QColor behind = completed ? picture.pixelColor(picture.width() - 4, picture.height() / 2)
                                        : window.palette().color(QPalette::Window);
        // The colour the button draws its name in (its style sheet's, where it has one).
        const QColor name = board->palette().color(QPalette::ButtonText);
        const double ratio = ControlContrast::ratio(name, behind);
        QVERIFY2(ratio >= ControlContrast::textMinimum, qPrintable(QString::number(ratio)));
    }

    // Revealing a row scrolls no further than needed: a row that fits is shown whole, a taller one fills
    // the view, and one that already does stays where it is; the room asked for around it gives way to a
    // row that fits without it. Rows of 40 px, 4 px apart, in a view of 400, with one row of 1,000 px
    // ("tall", from 660 to 1660) after the first fifteen and one of 350 px ("big") at the end.
    void revealScrollsJustFarEnough_data() {
        QTest::addColumn<int>("scrolledTo");
        QTest::addColumn<QString>("target");
        // The row's edge that lands on the view's edge; "none": no scroll; "any": shown whole wherever it
        // lands.
        QTest::addColumn<QString>("edge");
        QTest::addColumn<int>("margin"); // the room asked for around the row
        QTest::newRow("short row in view") << 0 << "r3"
                                           << "none" << 0;
        QTest::newRow("short row below") << 0 << "r12"
                                         << "bottom" << 0;
        QTest::newRow("short row cut at the bottom") << 0 << "r9"
                                                     << "bottom" << 0;
        QTest::newRow("short row above") << 600 << "r2"
                                         << "top" << 0;
        QTest::newRow("tall row filling the view") << 900 << "tall"
                                                   << "none" << 0;
        QTest::newRow("tall row starting in the view") << 400 << "tall"
                                                       << "top" << 0;
        QTest::newRow("tall row ending in the view") << 1400 << "tall"
                                                     << "bottom" << 0;
        QTest::newRow("tall row below") << 0 << "tall"
                                        << "top" << 0;
        QTest::newRow("tall row above") << 1850 << "tall"
                                        << "bottom" << 0;
        QTest::newRow("short row below, a third's room") << 0 << "r12"
                                                         << "any" << 133;
        QTest::newRow("big row below, a third's room") << 0 << "big"
                                                       << "any" << 133;
    }
    void revealScrollsJustFarEnough() {
        QFETCH(int, scrolledTo);
        QFETCH(QString, target);
        QFETCH(QString, edge);
        QFETCH(int, margin);
        TodoListScrollView list(4);
        list.resize(300, 400);
        QHash<QString, QUuid> ids;
        QHash<QUuid, int> heights;
        QList<TodoListScrollView::Item> items;
        for (int i = 0; i < 31; ++i) {
            const QString name = i == 15   ? QStringLiteral("tall")
                                 : i == 30 ? QStringLiteral("big")
                                           : QStringLiteral("r%1").arg(i);
            const QUuid id = QUuid::createUuid();
            ids.insert(name, id);
            heights.insert(id, i == 15 ? 1000 : i == 30 ? 350 : 40);
            items.append({.id = id});
        }
        list.setRowBuilder([&heights](const QUuid& id, QWidget* existing) {
            QWidget* row = existing ? existing : new QWidget;
            row->setFixedHeight(heights.value(id));
            return row;
        });
        list.setItems(items);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QScrollBar* bar = list.verticalScrollBar();
        // Rows are measured as they come into view: scrolled there again once those near it are.
        QTRY_VERIFY([&] {
            bar->setValue(scrolledTo);
            return bar->value() == scrolledTo;
        }());
        list.reveal(ids.value(target), margin);
        const QWidget* row = list.row(ids.value(target));
        QVERIFY(row);
        QCOMPARE(row->mapTo(list.content(), QPoint()).y(), target == QLatin1String("tall") ? 660
                                                           : target == QLatin1String("big")
                                                               ? 2280
                                                               : 44 * target.mid(1).toInt());
        const int page = list.viewport()->height();
        const QRect shown =
            QRect(row->mapTo(list.viewport(), QPoint()), row->size()) & list.viewport()->rect();
        QCOMPARE(shown.height(), std::min(row->height(), page));
        const int top = row->mapTo(list.viewport(), QPoint()).y();
        if (edge == QLatin1String("any"))
            return;
        if (edge == QLatin1String("none"))
            QCOMPARE(bar->value(), scrolledTo);
        else if (edge == QLatin1String("top"))
            QCOMPARE(top, 0);
        else
            QCOMPARE(top + row->height(), page);
    }

    // A removal from the keyboard moves the selection to the next row, and that row is in view once the
    // list has settled, the removed row taller than the list (a todo of 10,000 characters) or an ordinary
    // one: Delete and Ctrl+Return (restore) in Completed, Delete in Upcoming. The rows stand near the top
    // of a long list, the selected one clicked where it shows.
    void theNextSelectionStaysInViewAfterARemoval_data() {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("removed");
        for (const char* removed : {"tall", "o2"}) {
            const QString row =
                QString::fromLatin1(removed) == QLatin1String("tall") ? "tall row" : "ordinary row";
            QTest::newRow(qPrintable("Completed, Delete, " + row)) << true << "Delete" << QString(removed);
            QTest::newRow(qPrintable("Completed, Ctrl+Return, " + row))
                << true << "Ctrl+Return" << QString(removed);
            QTest::newRow(qPrintable("Upcoming, Delete, " + row)) << false << "Delete" << QString(removed);
        }
    }
    void theNextSelectionStaysInViewAfterARemoval() {
        QFETCH(bool, completed);
        QFETCH(QString, keys);
        QFETCH(QString, removed);
        Pane pane(completed, [&](EntryStore& store) {
            // Completed: newest first, the long todo first of today, then 40 of today and 40 of the day
            // before. Upcoming: overdue, the long todo due first.
            const Timestamp t = varnik::now();
            const auto completion = [&](double ago) {
                return completed ? QStringLiteral("c %1").arg(t - ago, 0, 'f', 0) : QStringLiteral("- -");
            };
            QStringList specs{
                QStringLiteral("tall A todo 500 %1 %2").arg(completion(60), completed ? "-" : "20200101")};
            for (int i = 0; i < 80; ++i)
                specs.append(QStringLiteral("o%1 A todo %2 %3 %4")
                                 .arg(i)
                                 .arg(501 + i)
                                 .arg(completion(i < 40 ? 120 + 60 * i : 86400 + 60 * i),
                                      completed ? "-" : "20200102"));
            store.entries.add(*store.context, store.boards, specs);
            store["tall"]->setContent(QStringLiteral("word ").repeated(2000));
        });
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        auto* list = pane.widget->findChild<TodoListScrollView*>();
        // Only the rows near the view are built: the list is scrolled down until the row is.
        QTRY_VERIFY([&] {
            if (!pane.rowShowing(removed))
                list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 200);
            return pane.rowShowing(removed) != nullptr;
        }());
        QWidget* row = pane.rowShowing(removed);
        if (removed == QLatin1String("tall")) {
            QTRY_VERIFY(row->height() > list->viewport()->height() + 200);
        } else {
            // Below the long todo: scrolled to, as with the wheel.
            QScrollBar* bar = list->verticalScrollBar();
            const int top = row->mapTo(list->content(), QPoint()).y();
            QTRY_VERIFY(bar->maximum() > top);
            bar->setValue(top - 100);
        }
        // Clicked in the part of it that shows.
        const QRect inView =
            QRect(row->mapTo(list->viewport(), QPoint()), row->size()) & list->viewport()->rect();
        QVERIFY(!inView.isEmpty());
        QTest::mouseClick(row, Qt::LeftButton, {},
                          QPoint(row->width() - 4, row->mapFrom(list->viewport(), inView.center()).y()));
        QCOMPARE(pane.selected(), std::optional(pane.id(removed)));
        QTest::keySequence(pane.keyTarget(), QKeySequence(keys));
        QTRY_VERIFY(!pane.rowShowing(removed));
        const std::optional<QUuid> next = pane.selected();
        QVERIFY(next && *next != pane.id(removed));
        const auto settled = [&] {
            for (const LeavingRowView* view : pane.widget->findChildren<LeavingRowView*>())
                if (view->isVisible())
                    return false;
            return true;
        };
        const auto shown = [&] {
            QWidget* selected = list->row(*next);
            if (!selected || !selected->isVisible())
                return false;
            const QRect at(selected->mapTo(list->viewport(), QPoint()), selected->size());
            return (at & list->viewport()->rect()).height() ==
                   std::min(at.height(), list->viewport()->height());
        };
        QTRY_VERIFY2(settled() && shown(), "the newly selected row is in view");
        QCOMPARE(pane.selected(), next);
    }

    // A right-click as the window delivers it: the press, then the context menu event to the widget under
    // the pointer, which goes up to the row.
    static void rightClick(QWidget& row, const QPoint& at) {
        QTest::mousePress(&row, Qt::RightButton, {}, at);
        QWidget* target = row.childAt(at) ? row.childAt(at) : &row;
        QContextMenuEvent event(QContextMenuEvent::Mouse, target->mapFrom(&row, at), row.mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        QTest::mouseRelease(&row, Qt::RightButton, {}, at);
    }

    // Behind 160 overdue todos, a todo of 10,000 characters taller than the list, scrolled so that it fills
    // the list: a right-click on it selects it without moving the list, and the menu's Complete completes
    // it; a click on it and Return open its editor, not another todo's.
    void aRowFillingTheListIsActedOnWhereItShows() {
        const QString soon = QDate::currentDate().addDays(2).toString(QStringLiteral("yyyyMMdd"));
        Pane pane(false, [&](EntryStore& store) {
            QStringList overdue;
            for (int i = 0; i < 160; ++i)
                overdue.append(QStringLiteral("o%1 A todo %1 - - 20200101").arg(i));
            overdue.append(QStringLiteral("long A todo 500 - - %1").arg(soon));
            store.entries.add(*store.context, store.boards, overdue);
            store["long"]->setContent(QStringLiteral("word ").repeated(2000));
        });
        QVERIFY(QTest::qWaitForWindowExposed(&pane.window));
        auto* list = pane.widget->findChild<TodoListScrollView*>();
        QScrollBar* bar = list->verticalScrollBar();
        // Scrolled to the end, again as rows are measured, until the long todo's row is built.
        for (int turn = 0; turn < 100 && !pane.rowShowing(QStringLiteral("long")); ++turn) {
            bar->setValue(bar->maximum());
            QTest::qWait(20);
        }
        QWidget* row = pane.rowShowing(QStringLiteral("long"));
        QTRY_VERIFY(row->height() > list->viewport()->height() + 200);
        bar->setValue(row->mapTo(list->content(), QPoint()).y() + 100);
        // Where the row shows is what must hold. The scroll bar's value may change meanwhile: rows above, not
        // yet measured, take their real height, and the list keeps this row where it shows.
        const auto shownAt = [&] { return row->mapTo(list->viewport(), QPoint()).y(); };
        // The list lays the rows around it out on the next turns; then the row stands where it shows.
        int scrolled = shownAt();
        for (int turn = 0, still = 0; turn < 50 && still < 3; ++turn) {
            QTest::qWait(20);
            still = shownAt() == scrolled ? still + 1 : 0;
            scrolled = shownAt();
        }
        const QPoint inside = row->mapFrom(list->viewport(), list->viewport()->rect().center());

        rightClick(*row, inside);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(pane.selected(), std::optional(pane.id("long")));
        QCOMPARE(shownAt(), scrolled);
        // The menu opens over the row it acts on.
        QVERIFY(QRect(row->mapToGlobal(QPoint()), row->size()).contains(menu->geometry().topLeft()));
        menu->close();

        QTest::mouseClick(row, Qt::LeftButton, {}, inside);
        QCOMPARE(shownAt(), scrolled);
        QTest::keyClick(pane.keyTarget(), Qt::Key_Return);
        auto* view = static_cast<UpcomingView*>(pane.widget);
        QCOMPARE(view->controller().editingID(), std::optional(pane.id("long")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(view->controller().editingID(), std::nullopt);
        // Leaving the editor may move the row a little (seen: 12 px); the next right-click moves nothing.
        const int afterEditing = shownAt();

        rightClick(*row, inside);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(shownAt(), afterEditing);
        const QList<QAction*> actions = menu->actions();
        const auto complete = std::find_if(actions.cbegin(), actions.cend(), [](const QAction* action) {
            return action->text() == "Complete";
        });
        QVERIFY(complete != actions.cend());
        (*complete)->trigger();
        menu->close();
        auto fresh = pane.store.freshContext();
        QVERIFY(pane.store.stored(fresh, pane.id("long"))->isCompleted());
        QCOMPARE(pane.store.stored(fresh, pane.id("o159"))->isCompleted(), false);
    }

    // Behind 160 overdue todos, a press on the list's scroll bar (its handle dragged, its track clicked) and
    // the Page keys only scroll: a todo's editor open in Upcoming stays open with its text and the keys, and
    // nothing is stored until it is left.
    void scrollingLeavesATodosEditorOpen_data() {
        QTest::addColumn<QString>("way");
        for (const char* way : {"scroll bar handle dragged", "scroll bar track pressed", "Page keys"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void scrollingLeavesATodosEditorOpen() {
        QFETCH(QString, way);
        Pane pane(false, [&](EntryStore& store) {
            QStringList overdue;
            for (int i = 0; i < 160; ++i)
                overdue.append(QStringLiteral("o%1 A todo %1 - - 20200101").arg(i));
            store.entries.add(*store.context, store.boards, overdue);
        });
        pane.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&pane.window));
        auto* view = static_cast<UpcomingView*>(pane.widget);
        const QUuid edited = pane.id(QStringLiteral("o1"));
        view->controller().beginEditing(edited);
        const auto editor = [&]() -> RichTextEditor* {
            QWidget* row = pane.rowShowing(QStringLiteral("o1"));
            return row ? row->findChild<RichTextEditor*>() : nullptr;
        };
        QTRY_VERIFY(editor() && editor()->textView().hasFocus());
        editor()->textView().moveCursor(QTextCursor::End);
        QTest::keyClicks(&editor()->textView(), QStringLiteral(" typed"));
        settle();

        QScrollBar* bar = pane.widget->findChild<TodoListScrollView*>()->verticalScrollBar();
        const int before = bar->value();
        if (way == QLatin1String("Page keys")) {
            QTest::keyClick(&editor()->textView(), Qt::Key_PageDown);
            settle();
            QVERIFY2(
                bar->value() >= before + bar->pageStep(),
                qPrintable(QStringLiteral("Page Down went from %1 to %2").arg(before).arg(bar->value())));
            const int down = bar->value();
            QTest::keyClick(&editor()->textView(), Qt::Key_PageUp);
            settle();
            QVERIFY2(bar->value() < down, qPrintable(QStringLiteral("Page Up stayed at %1").arg(down)));
        } else {
            if (way == QLatin1String("scroll bar handle dragged"))
                ScrollBarPress::dragHandle(*bar);
            else
                ScrollBarPress::clickTrackBelowHandle(*bar);
            settle();
            QVERIFY2(bar->value() > before, qPrintable(QStringLiteral("the list stayed at %1").arg(before)));
        }
        settle();
        QCOMPARE(view->controller().editingID(), std::optional(edited));
        QVERIFY(editor());
        QCOMPARE(editor()->textView().toPlainText(), QStringLiteral("o1 typed"));
        auto fresh = pane.store.freshContext();
        QCOMPARE(pane.store.stored(fresh, edited)->content(), QStringLiteral("o1"));
        QVERIFY(editor()->textView().hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" more"));
        QCOMPARE(editor()->textView().toPlainText(), QStringLiteral("o1 typed more"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(view->controller().editingID(), std::nullopt);
    }
};

QTEST_MAIN(TodoListViewTests)
#include "tst_todo_list_views.moc"
