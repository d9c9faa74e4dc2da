// An entry asked for from elsewhere (a search result, a notification's "Open", Upcoming's "Open in Board")
// is selected in the pane that shows it and brought to the middle of the list, as far as the list scrolls,
// wherever it lies: on the first screen, far
// below the rows built so far, in another day's section, or below a row taller than the list.
#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/ContentView.h"
#include "App/MainWindowContent.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardContentView.h"
#include "Features/Board/BoardEntryRow.h"
#include "Features/Board/BoardPane.h"
#include "Features/Common/ElidedTextButton.h"
#include "Features/Completed/CompletedTodoRow.h"
#include "Features/Completed/CompletedView.h"
#include "Features/Search/NavigationSearchFieldWidget.h"
#include "Features/Search/SearchResultsModel.h"
#include "Features/Search/SearchView.h"
#include "Features/Upcoming/UpcomingEntryRow.h"
#include "Features/Upcoming/UpcomingView.h"
#include "Persistence/ModelContext.h"
#include "Shared/Timestamp.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace varnik;
using namespace varnik::test;

namespace {

// Builds a store with hundreds of entries, shows the main window over it, asks for one entry by a
// path a person could take, and checks where that entry ends up. Each data row names the path, the
// pane shown before, the entry and the pane expected after. The test makes its request through the
// window coordinator, the search pane or a button in Upcoming, then reads the result back from the
// live widgets through one snapshot function and two geometry checks. The checks first poll while
// the pane is still building, then run once more after a pause, so a position that is reached and
// then lost also fails.
constexpr int completedCount = 400;
// The data rows name entries by number up to these counts, and "note0500" and "done0400" are there
// because they lie at or near the end of their lists. Changing a count moves those ends, so the
// rows must change with it.
constexpr int notesCount = 500;
constexpr int archivedCount = 300;
constexpr int scheduledCount = 40;
constexpr int notesBeforeScheduled = 300;

// Pads to four digits: 37 with "done" gives "done0037". With a fixed width no label is the
// beginning of another, as "done30" would be of "done300", so a label typed into the search field
// singles out one entry.
QString numbered(const char* prefix, int number) {
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(number, 4, 10, QLatin1Char('0'));
}

// Completed todos "done0001" (newest) to "done0400", half an hour apart, so the list spans days; "june",
// completed half a year ago; "tallDone", a todo taller than the list, completed just before "done0300".
// Board A: "note0001" to "note0500" and "tallNote", as tall, just before "note0400". Archived board Z:
// "old0001" to "old0300". Board B: 300 notes, then the scheduled todos "soon0001" to "soon0040".
QStringList entrySpecs() {
    const Timestamp now = timestampFromDateTime(QDateTime::currentDateTimeUtc());
    // All ages are counted from the one `now` above, so the spacing between entries is exact. The
    // 'f' format without decimals writes whole seconds; the default format keeps six significant
    // digits and would blur or exponentiate a number this large.
    const auto completedAgo = [&](double seconds) { return QString::number(now - seconds, 'f', 0); };
    QStringList specs;
    for (int i = 1; i <= completedCount; ++i)
        specs << QStringLiteral("%1 A todo %2 c %3")
                     .arg(numbered("done", i))
                     .arg(i)
                     .arg(completedAgo(60 + i * 1800));
    // 15,552,000 seconds ago, while "done0400" is only 720,060 seconds (a little over eight days)
    // old. This makes it the oldest entry, after a long gap without any.
    specs << QStringLiteral("june A todo 0 c %1").arg(completedAgo(180 * 86400));
    // 299.5 half hours plus a minute is 539,160 seconds, between "done0299" at 538,260 and
    // "done0300" at 540,060. With the newest first, the tall row therefore stands directly above
    // "done0300".
    specs << QStringLiteral("tallDone A todo 0 c %1").arg(completedAgo(60 + 299.5 * 1800));
    for (int i = 1; i <= notesCount; ++i)
        specs << QStringLiteral("%1 A text %2").arg(numbered("note", i)).arg(2 * i);
    // The notes above take even positions, which leaves the odd ones free: 799 falls between
    // "note0399" at 798 and "note0400" at 800.
    specs << QStringLiteral("tallNote A text %1").arg(2 * 399 + 1);
    for (int i = 1; i <= archivedCount; ++i)
        specs << QStringLiteral("%1 Z text %2").arg(numbered("old", i)).arg(i);
    for (int i = 1; i <= notesBeforeScheduled; ++i)
        specs << QStringLiteral("%1 B text %2").arg(numbered("before", i)).arg(i);
    for (int i = 1; i <= scheduledCount; ++i)
        specs << QStringLiteral("%1 B todo %2 - - %3")
                     .arg(numbered("soon", i))
                     .arg(notesBeforeScheduled + i)
                     .arg(QDate::currentDate().addDays(i).toString(QStringLiteral("yyyyMMdd")));
    return specs;
}

// A text that wraps into far more lines than the list shows.
QString tallText(const QString& label) {
    // The label stays the first line. With the 120 lines added that makes 121, more than the 700
    // pixel window can hold as soon as a line is six pixels high.
    QString text = label;
    for (int line = 0; line < 120; ++line)
        text += QStringLiteral("\nline %1 of a long entry").arg(line);
    return text;
}

// Member order matters. The store comes first because the hub is given its container and context,
// and the window is declared after everything its content refers to. Destruction runs the other
// way, so the window and the content inside it go before the preferences, the coordinator, the hub
// and the store.
struct Fixture {
    EntryStore store{entrySpecs(), {"Inbox 1 0 inbox - - s", "A 2 1", "B 3 2", "Z 4 3 - - a"}};
    StoreHub hub;
    AppWindowCoordinator windows{QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory()};
    AppPreferences preferences{std::make_shared<AppPreferencesMemoryBackend>()};
    QWidget window;
    // Owned by `window` as its Qt parent and deleted with it, so it must not be deleted here.
    MainWindowContent* main = nullptr;

    Fixture() {
        store["tallDone"]->setContent(tallText(QStringLiteral("tallDone")));
        store["tallNote"]->setContent(tallText(QStringLiteral("tallNote")));
        // A failed save ends the whole process. A QVERIFY here would only return from the
        // constructor, and the test would carry on with a half-built fixture.
        if (!store.context->save())
            qFatal("cannot save the fixture");
        // The hub has its context before the content is created, so the content never starts on an
        // empty hub.
        hub.setContext(store.container, *store.context);
        main = new MainWindowContent(hub, windows, preferences, &window);
        windows.registerWindow(&window, AppWindowKind::main);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(main);
        // A fixed size, set before the window is shown, keeps the height of the lists the same for
        // each data row.
        window.resize(1000, 700);
        window.show();
        // Keyboard focus exists only in the active window. Without this, the waits for the search
        // field's focus and for the pane's focus could run out on a platform that does not
        // activate a new window by itself.
        QApplication::setActiveWindow(&window);
    }

    ContentView& content() { return *main->findChild<ContentView*>(); }
    QUuid id(const QString& label) const { return store[label]->id(); }
};

// Whether `row` is shown inside the scroll area that holds it: whole when it fits, else filling the view.
bool onScreen(const QWidget* row, QString& why) {
    // `why` is written only when the answer is false; after a true answer it may still hold the
    // reason of an earlier poll.
    if (!row) {
        why = QStringLiteral("no row is built for the entry");
        return false;
    }
    // A row scrolled out of view still counts as visible to Qt, so this catches only hidden rows.
    // The geometry below decides the rest.
    if (!row->isVisible()) {
        why = QStringLiteral("its row is hidden");
        return false;
    }
    const QAbstractScrollArea* area = nullptr;
    // Starts at the parent and stops at the first match, so the nearest enclosing scroll area is
    // measured.
    for (const QWidget* up = row->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<const QAbstractScrollArea*>(up);
    if (!area) {
        why = QStringLiteral("its row is in no scroll area");
        return false;
    }
    const QWidget* viewport = area->viewport();
    // The row's place in the viewport's own coordinates: the top is negative when the row begins
    // above the view.
    const QRect placed(row->mapTo(viewport, QPoint()), row->size());
    const QRect shown = placed.intersected(viewport->rect());
    // In a view 600 high, a row 40 high at 580 shows 20 pixels and fails. A row 2000 high at -500
    // shows 600, the smaller of the two heights, and passes; at 10 it shows 590 and fails, since
    // it could fill the view. Only heights are compared, so a row cut off at the side still
    // passes.
    if (shown.height() < std::min(placed.height(), viewport->height())) {
        why = QStringLiteral("its row lies at %1..%2 of a view 0..%3")
                  .arg(placed.top())
                  .arg(placed.bottom())
                  .arg(viewport->height());
        return false;
    }
    return true;
}

// Whether `row` stands in the middle of its scroll area's view, or as near as the list scrolls: at its top
// for a row near the start, at its end for one near the end.
bool centred(const QWidget* row, QString& why) {
    const QAbstractScrollArea* area = nullptr;
    // A null row skips the loop and is reported as being in no scroll area.
    for (const QWidget* up = row ? row->parentWidget() : nullptr; up && !area; up = up->parentWidget())
        area = qobject_cast<const QAbstractScrollArea*>(up);
    if (!area) {
        why = QStringLiteral("its row is in no scroll area");
        return false;
    }
    const QWidget* viewport = area->viewport();
    const QScrollBar* bar = area->verticalScrollBar();
    const int middle = row->mapTo(viewport, QPoint()).y() + row->height() / 2;
    const int wanted = viewport->height() / 2;
    // One pixel of slack covers the two halvings. Otherwise the scroll bar must be at the end that
    // stops the row from coming closer. In a view 600 high a row with its middle at 120 is too
    // high, and only scrolling up would lower it, so it passes only at the minimum. A row with its
    // middle at 500 passes only at the maximum. A list too short to scroll has both ends equal and
    // passes.
    if (std::abs(middle - wanted) <= 1 || (middle < wanted && bar->value() == bar->minimum()) ||
        (middle > wanted && bar->value() == bar->maximum()))
        return true;
    why = QStringLiteral("its middle stands at %1 of a view %2 high, scrolled to %3 of %4")
              .arg(middle)
              .arg(viewport->height())
              .arg(bar->value())
              .arg(bar->maximum());
    return false;
}

// The entry's row in the pane now shown, whether the pane selects it, and the pane's name.
struct Shown {
    QString pane;
    // Null while the pane has built no row for the entry. The pane owns the row and may replace
    // it, so a snapshot is good only until the event loop runs again; the polls take a new one
    // each time.
    const QWidget* row = nullptr;
    bool selected = false;
};

Shown shownIn(ContentView& content, const QUuid& id) {
    QWidget* detail = content.detail();
    // The type of the pane now in place picks the branch. A null pane matches neither cast and
    // falls through to the last line.
    if (auto* completed = qobject_cast<CompletedView*>(detail)) {
        Shown shown{.pane = QStringLiteral("Completed"),
                    .selected = completed->controller().selectedEntryID() == id};
        for (const CompletedTodoRow* row : completed->findChildren<CompletedTodoRow*>())
            if (row->entryID() == id) {
                shown.row = row;
                // The controller and the row itself must agree, so a selection that is set but not
                // shown on the built row counts as none. While no row is built, the controller
                // alone answers.
                shown.selected = shown.selected && row->isSelected();
            }
        return shown;
    }
    if (auto* board = qobject_cast<BoardPane*>(detail)) {
        BoardContentView& view = board->content();
        // The name is built from the window title, so the expected "board A" relies on the title
        // being the board's name. Selection comes from the controller's state alone here.
        return {.pane = QStringLiteral("board ") + board->windowTitle(),
                .row = view.row(id),
                .selected = view.controller().state().selectedEntryID == id};
    }
    // Another pane is reported by its class name, without a row or a selection, so a failure says
    // what was shown instead.
    return {.pane = detail ? QString::fromLatin1(detail->metaObject()->className()) : QStringLiteral("none")};
}

} // namespace

// Each data row runs with its own fixture, so no selection, scroll position or built row carries
// over from one case to the next.
class RequestedEntryShownTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theEntryIsSelectedAndOnScreen_data() {
        // Values are streamed in the order of these columns. The test compares `path` as text, and
        // one it does not recognise is handled as the Upcoming path. A `before` other than
        // "Completed" or "Upcoming" is looked up as a board name.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("before"); // the pane shown before the request
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("pane"); // the pane expected to show it

        // Completed: the pane is brought up by the request, or already shown (scrolled to its top).
        QTest::newRow("search Return, Completed, first screen") << "search Return"
                                                                << "A"
                                                                << "done0001"
                                                                << "Completed";
        QTest::newRow("search Return, Completed, 4th") << "search Return"
                                                       << "A"
                                                       << "done0004"
                                                       << "Completed";
        QTest::newRow("search Return, Completed, 37th, rows not built") << "search Return"
                                                                        << "A"
                                                                        << "done0037"
                                                                        << "Completed";
        // 450,060 seconds old, a little over five days, so several day sections lie above it.
        QTest::newRow("search Return, Completed, another day far below") << "search Return"
                                                                         << "A"
                                                                         << "done0250"
                                                                         << "Completed";
        // The tall row directly above makes a position worked out from ordinary row heights fall
        // far short.
        QTest::newRow("search Return, Completed, below a tall row") << "search Return"
                                                                    << "A"
                                                                    << "done0300"
                                                                    << "Completed";
        QTest::newRow("search Return, Completed, half a year ago") << "search Return"
                                                                   << "A"
                                                                   << "june"
                                                                   << "Completed";
        QTest::newRow("search click, Completed, 37th") << "search click"
                                                       << "A"
                                                       << "done0037"
                                                       << "Completed";
        QTest::newRow("notification Open, Completed brought up, 120th") << "notification Open"
                                                                        << "A"
                                                                        << "done0120"
                                                                        << "Completed";
        QTest::newRow("notification Open, Completed shown, 200th") << "notification Open"
                                                                   << "Completed"
                                                                   << "done0200"
                                                                   << "Completed";
        // The last entry of the list, and the pane is already up, so the request must scroll it
        // without the help of a freshly built pane.
        QTest::newRow("notification Open, Completed shown, half a year ago") << "notification Open"
                                                                             << "Completed"
                                                                             << "june"
                                                                             << "Completed";
        // The second request names the entry that is already selected. The selection does not
        // change, so a pane that scrolls only on a change would fail here.
        QTest::newRow("notification Open again, Completed shown, scrolled away") << "notification Open again"
                                                                                 << "Completed"
                                                                                 << "done0150"
                                                                                 << "Completed";
        // Boards, active and archived.
        QTest::newRow("search Return, board, first screen") << "search Return"
                                                            << "B"
                                                            << "note0003"
                                                            << "board A";
        QTest::newRow("notification Open, board shown, near the top") << "notification Open"
                                                                      << "A"
                                                                      << "note0002"
                                                                      << "board A";
        // Nothing follows it, so it may stand below the middle as long as the list is scrolled to
        // its end.
        QTest::newRow("search Return, board, the last entry") << "search Return"
                                                              << "B"
                                                              << "note0500"
                                                              << "board A";
        QTest::newRow("search Return, Completed, near the end") << "search Return"
                                                                << "B"
                                                                << "done0400"
                                                                << "Completed";
        QTest::newRow("search Return, board, far below") << "search Return"
                                                         << "B"
                                                         << "note0350"
                                                         << "board A";
        QTest::newRow("search Return, board, below a tall row") << "search Return"
                                                                << "B"
                                                                << "note0400"
                                                                << "board A";
        QTest::newRow("search click, board, far below") << "search click"
                                                        << "B"
                                                        << "note0480"
                                                        << "board A";
        QTest::newRow("search Return, archived board, far below") << "search Return"
                                                                  << "A"
                                                                  << "old0250"
                                                                  << "board Z";
        // Board A is already shown, so the request has to move an existing list; the next row asks
        // the same of a board that must first replace Completed.
        QTest::newRow("notification Open, board shown, far below") << "notification Open"
                                                                   << "A"
                                                                   << "note0450"
                                                                   << "board A";
        QTest::newRow("notification Open, board brought up, far below") << "notification Open"
                                                                        << "Completed"
                                                                        << "note0300"
                                                                        << "board A";
        QTest::newRow("Upcoming Open in Board, far below") << "Upcoming Open in Board"
                                                           << "Upcoming"
                                                           << "soon0002"
                                                           << "board B";
    }
    void theEntryIsSelectedAndOnScreen() {
        QFETCH(QString, path);
        QFETCH(QString, before);
        QFETCH(QString, target);
        QFETCH(QString, pane);
        Fixture f;
        // Rows get their real geometry only in a window that is on screen, so nothing is requested
        // before that.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const QUuid id = f.id(target);

        if (before == QLatin1String("Completed"))
            f.windows.openCompleted();
        else if (before == QLatin1String("Upcoming"))
            f.windows.openUpcoming();
        else
            f.windows.openBoard(f.store.board(before)->id());
        QTest::qWait(50); // the pane shows its first rows

        if (path.startsWith(QLatin1String("search"))) {
            f.windows.showSearch();
            SearchView* search = f.content().searchPane();
            QVERIFY(search);
            // Focus arrives through the event loop, so typing waits for it.
            QTRY_VERIFY(search->field().hasFocus());
            QTest::keyClicks(&search->field(), target);
            SearchResultsModel& results = search->state().results();
            // Results follow the typing, and the first letters match many entries, so the wait is
            // for the target itself to come first. The row count is tested before result 0 is
            // read, as the list may be empty.
            QTRY_VERIFY(results.rowCount() > 0 && results.result(0).id.id == id);
            if (path == QLatin1String("search Return")) {
                QTest::keyClick(&search->field(), Qt::Key_Return);
            } else {
                QListView& list = search->list();
                // An item view takes mouse events on its viewport, and visualRect gives viewport
                // coordinates, so the click goes there and not to the list itself.
                QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                                  list.visualRect(results.index(0)).center());
            }
        } else if (path == QLatin1String("notification Open")) {
            f.windows.requestNotificationOpen(id);
        } else if (path == QLatin1String("notification Open again")) {
            // Shown once, then the person scrolls the list back to its top and opens it again.
            f.windows.requestNotificationOpen(id);
            QString why;
            // The first request must have scrolled the list before it is moved back. Otherwise
            // that late scroll could bring the row into view, and the second request would prove
            // nothing.
            QTRY_VERIFY(onScreen(shownIn(f.content(), id).row, why));
            auto* area = f.content().detail()->findChild<QAbstractScrollArea*>();
            QVERIFY(area);
            // Goes the way of a scroll action by the person: it emits actionTriggered, which
            // setValue does not.
            area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
            // Confirms the row really left the view; a row no longer built counts as well.
            QTRY_VERIFY(!onScreen(shownIn(f.content(), id).row, why));
            f.windows.requestNotificationOpen(id);
        } else {
            auto* upcoming = qobject_cast<UpcomingView*>(f.content().detail());
            QVERIFY(upcoming);
            UpcomingEntryRow* row = nullptr;
            // Rows may still be under construction, so the search is repeated until one matches.
            // The lambda writes `row` by reference, and the lines below use it.
            QTRY_VERIFY([&] {
                for (UpcomingEntryRow* shown : upcoming->findChildren<UpcomingEntryRow*>())
                    row = shown->entryID() == id ? shown : row;
                return row != nullptr;
            }());
            // Found by type and not by its text, so another button of this type in the row could
            // be picked instead.
            auto* board = row->findChild<ElidedTextButton*>();
            QVERIFY(board);
            QTest::mouseClick(board, Qt::LeftButton);
        }

        QString why;
        // Pane, selection and position are checked in this order, so a failure names the first
        // step that went wrong. Each poll asks for a new snapshot, since the pane may change
        // between polls.
        QTRY_VERIFY2(shownIn(f.content(), id).pane == pane,
                     qPrintable(QStringLiteral("shown in %1").arg(shownIn(f.content(), id).pane)));
        QTRY_VERIFY2(shownIn(f.content(), id).selected, "the entry is not selected");
        QTRY_VERIFY2(onScreen(shownIn(f.content(), id).row, why), qPrintable(why));
        // Its keys (Ctrl+Return, Delete, the arrows) act on it: the pane has the keyboard.
        const auto keysGoToThePane = [&] {
            // No widget has the focus while the window is inactive. Focus on the pane or on a
            // widget inside it is accepted, as the keys reach the pane either way.
            const QWidget* focused = QApplication::focusWidget();
            const QWidget* detail = f.content().detail();
            return focused && detail && (focused == detail || detail->isAncestorOf(focused));
        };
        // On the search paths the search field held the focus before the request, so opening the
        // result must have moved it.
        QTRY_VERIFY2(keysGoToThePane(),
                     qPrintable(QStringLiteral("the keys go to %1")
                                    .arg(QApplication::focusWidget()
                                             ? QApplication::focusWidget()->metaObject()->className()
                                             : "nothing")));
        // It stays so once the pane has settled (the rest of its rows built, rows measured).
        QTest::qWait(300);
        // Taken once and checked without polling, because a retry could pass at a lucky moment and
        // hide a lost selection or a list that drifted. The middle is judged only here, since rows
        // measured late can still shift the list before this. The event loop does not run between
        // these checks, so the row pointer stays valid.
        const Shown settled = shownIn(f.content(), id);
        QVERIFY2(settled.selected, "the selection went");
        QVERIFY2(onScreen(settled.row, why), qPrintable(QStringLiteral("after settling: ") + why));
        // The row asked for stands in the middle, where the list scrolls that far.
        QVERIFY2(centred(settled.row, why), qPrintable(why));
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included after it.
VARNIK_WIDGET_TEST_MAIN(RequestedEntryShownTests)
#include "tst_requested_entry_shown.moc"
