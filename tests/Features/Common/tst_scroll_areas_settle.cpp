// Every list that wraps its rows' text to the width its scroll bar leaves settles at each size of its
// window: the Desktop Board, a board in the main window, Upcoming, Completed, the search, Quick Entry and
// every pane of Settings, at Font Size 13 and 24, swept from their narrowest over a range of sizes. A size at
// which the content overflows without the scroll bar but fits beside it must not bring the bar and take it
// away for ever. And no scroll bar of any of these lists, the sidebar's and the archived boards' takes the
// keyboard: pressing or dragging one leaves the focus where it was.

#include "App/AppWindowCoordinator.h"
#include "App/ContentView.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/HotKeyManager.h"
#include "AppState/LaunchAtLoginManager.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardEntryListView.h"
#include "Features/Completed/CompletedView.h"
#include "Features/DesktopBoard/DesktopBoardWindow.h"
#include "Features/QuickEntry/QuickEntryTextView.h"
#include "Features/QuickEntry/QuickEntryView.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Features/Search/NavigationSearchFieldWidget.h"
#include "Features/Search/SearchView.h"
#include "Features/Settings/SettingsTab.h"
#include "Features/Settings/SettingsWindow.h"
#include "Features/Sidebar/ArchivedBoardRow.h"
#include "Features/Sidebar/ArchivedBoardsView.h"
#include "Features/Upcoming/TodoListPane.h"
#include "Features/Upcoming/UpcomingView.h"
#include "Services/Backup/AutomaticBackupService.h"
#include "Services/BoardService.h"
#include "Services/CloudSyncStatusService.h"
#include "Shared/Timestamp.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>

using namespace varnik;
using namespace varnik::test;

namespace {

// The demo's Inbox, with files on a text entry and on a todo, some todos due and some completed; texts long
// enough to wrap in a narrow window.
struct Fixture {
    // The first word of each entry is the label that the rest of the file looks it up by. The
    // texts are set by label in the constructor, and the focus test selects "call" in Upcoming and
    // "done1" in Completed, so a label renamed here must be renamed there too.
    EntryStore store{{"call Inbox todo 0 - - 20400101", "pick Inbox todo 1 - - 20400102", "gift Inbox text 2",
                      "renew Inbox todo 3 - - 20400103", "plan Inbox todo 4 - - 20400104",
                      "done1 Inbox todo 5 c 100", "done2 Inbox todo 6 c 200", "done3 Inbox todo 7 c 300"},
                     {"Inbox 1 0 inbox - - s", "A 2 1"}};
    StoreHub hub;
    // Held by shared pointer because the backup service takes it that way, while the windows are
    // given the object itself.
    std::shared_ptr<AppPreferences> preferences =
        std::make_shared<AppPreferences>(std::make_shared<AppPreferencesMemoryBackend>());
    AppWindowCoordinator windows{QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory()};

    // Fills in texts and files, saves, and only then hands the context to the hub. No view exists
    // yet at this point, so each one is built over finished content and the chosen font size.
    explicit Fixture(int points) {
        const QList<std::pair<const char*, const char*>> texts{
            {"call", "Call the dentist about Thursday"},
            {"pick", "Pick up the dry cleaning"},
            {"gift", "Gift ideas: a good notebook, the jazz record, tea from the market"},
            {"renew", "Renew the library card"},
            {"plan", "Plan the appointments for the quarterly review with the whole team"},
            {"done1", "Send the release notes to the team"},
            {"done2", "Book the room for the design review"},
            {"done3", "Water the plants on the balcony before the trip"}};
        for (const auto& [label, text] : texts)
            store[QString::fromLatin1(label)]->setContent(QString::fromLatin1(text));
        for (const char* label : {"gift", "renew"}) {
            const EntryAttachment file{.id = QUuid::createUuid(),
                                       .filename = QStringLiteral("quarterly-numbers-2026.txt"),
                                       .data = "hello\n"};
            if (!store.service().appendAttachments({file}, *store[QString::fromLatin1(label)], now()).ok())
                qFatal("cannot attach the fixture's file");
        }
        if (!store.context->save())
            qFatal("cannot save the fixture");
        hub.setContext(store.container, *store.context);
        preferences->setFontSize(AppPreferences::FontSize(points));
    }
    // Settings with every pane: the cloud status and automatic backups over the fixture's store.
    struct SettingsParts {
        HotKeyManager hotkey{nullptr};
        // The callbacks are stubs: the status is always "not registered", and both changes return
        // a default Status without touching the session's login items.
        LaunchAtLoginManager loginItem{
            {.readStatus = [] { return LaunchAtLoginManager::LoginItemStatus::notRegistered; },
             .registerItem = [] { return Status(); },
             .unregisterItem = [] { return Status(); }}};
        CloudSyncStatusService cloud{std::nullopt, false};
        AutomaticBackupService backups;
        explicit SettingsParts(Fixture& f)
            : backups(f.preferences, f.store.container) {}
    };
    // Kept in the fixture because the settings window is given pointers to these parts. They have
    // to outlive it, which holds in the tests since the fixture is declared before the window and
    // so destroyed after it.
    std::unique_ptr<SettingsParts> settings;
    // Each call replaces the parts, so a window from an earlier call must be gone before the next
    // one is made.
    std::unique_ptr<SettingsWindow> settingsWindow() {
        settings = std::make_unique<SettingsParts>(*this);
        return std::make_unique<SettingsWindow>(SettingsServices{.preferences = *preferences,
                                                                 .hotkey = settings->hotkey,
                                                                 .loginItem = settings->loginItem,
                                                                 .windows = windows,
                                                                 .store = &hub,
                                                                 .cloudSync = &settings->cloud,
                                                                 .automaticBackups = &settings->backups});
    }
    // The context source captures this fixture and reads the context when asked, so a view using
    // the environment must not outlive the fixture.
    EntryViewEnvironment environment() {
        return {.contextSource = [this] { return store.context.get(); },
                .undoManager = &store.undo,
                .preferences = preferences.get()};
    }
};

// A pane in a window of its own.
std::unique_ptr<QWidget> windowWith(QWidget* pane) {
    auto window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window.get());
    // Without margins the pane gets the window's full size, so the sizes a test tries are the
    // pane's own.
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the pane a child of the window, which then deletes it; callers can pass a
    // plain new.
    layout->addWidget(pane);
    pane->setParent(window.get());
    return window;
}

// Counts the resizes of the viewports of a window's scroll areas that scroll vertically: each time their
// scroll bar comes or goes, their viewport's width changes.
class ViewportResizes : public QObject {
public:
    // Looks at the scroll areas that exist now; one created later is not counted. It must
    // therefore be built after the window is shown and its first events have run.
    explicit ViewportResizes(QWidget& window) {
        for (QAbstractScrollArea* area : window.findChildren<QAbstractScrollArea*>()) {
            // An area whose bar is always off cannot gain or lose width to it, so its resizes say
            // nothing here.
            if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
                area->viewport()->installEventFilter(this);
                areas.append(area);
            }
        }
    }
    QList<QAbstractScrollArea*> areas;
    int count = 0;

protected:
    // A change of height counts as well, so the window's own resize may add to the count before
    // things calm down. Only a count that keeps growing means trouble.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            ++count;
        // The event goes on to the viewport, which still has to lay out its rows.
        return false;
    }
};

// Turns of the event loop until none resizes a viewport for `quiet` turns in a row; false after `limit`.
bool settles(ViewportResizes& resizes, int quiet = 8, int limit = 120) {
    int still = 0;
    for (int turn = 0; turn < limit; ++turn) {
        const int before = resizes.count;
        QCoreApplication::processEvents();
        // Any resize restarts the run, so quiet turns count only when they follow one another.
        still = resizes.count == before ? still + 1 : 0;
        if (still >= quiet)
            return true;
    }
    return false;
}

} // namespace

class ScrollAreasSettleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each view appears once per font size. The view's string is what show() matches on, so the
    // two must agree.
    void settlesAtEverySize_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("points");
        for (const char* view :
             {"Desktop Board", "board", "Upcoming", "Completed", "search", "Quick Entry"}) {
            for (const int points : {13, 24})
                QTest::addRow("%s, %d pt", view, points) << QString::fromLatin1(view) << points;
        }
        for (const SettingsTab::Pane pane : SettingsTab::allPanes()) {
            // show() cuts this ten-character prefix off again to find the pane.
            const QString view = QStringLiteral("Settings, ") + SettingsTab::rawValue(pane);
            for (const int points : {13, 24})
                QTest::addRow("%s, %d pt", qPrintable(view), points) << view << points;
        }
    }
    void settlesAtEverySize() {
        QFETCH(QString, view);
        QFETCH(int, points);
        Fixture f(points);
        std::unique_ptr<QWidget> window;
        // Quick Entry needs a holder of its own type, as the widget under test is its panel and
        // not the window object. For each view just one of the two holders is filled.
        std::unique_ptr<QuickEntryWindow> quickEntry;
        QWidget* shown = show(f, view, window, quickEntry);
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // Lets the first layout finish before the counter looks for scroll areas, so that startup
        // resizes are not counted.
        QCoreApplication::processEvents();
        ViewportResizes resizes(*shown);
        // With no area to watch, every size would seem to settle and the test would prove nothing.
        QVERIFY(!resizes.areas.isEmpty());
        // Takes the larger value in each direction: a window with no minimum starts at 200 × 120,
        // one with a minimum of 300 × 100 at 300 × 120.
        const QSize least = shown->minimumSize().expandedTo(QSize(200, 120));
        QStringList unsettled;
        // Every width just above the narrowest, where the rows' texts fill the window, then a few wider.
        QList<int> widths;
        // For a least width of 200 these give 200, 201, 202, 203, 205, 208, 220, 260 and 360.
        for (const int extra : {0, 1, 2, 3, 5, 8, 20, 60, 160})
            widths.append(least.width() + extra);
        for (const int width : std::as_const(widths)) {
            // Steps of 6 up to 480 make 81 heights for each of the nine widths, 729 sizes in a row
            // of the table. The window is reused, so each size starts from the scroll bar state
            // the one before it left.
            for (int height = least.height(); height <= least.height() + 480; height += 6) {
                shown->resize(width, height);
                // A failing size is noted and the sweep goes on, so the message can give the full
                // count, though it names only the first twelve.
                if (!settles(resizes))
                    unsettled.append(QStringLiteral("%1 × %2").arg(width).arg(height));
            }
        }
        QVERIFY2(unsettled.isEmpty(), qPrintable(QStringLiteral("never settles at %1 of the sizes tried: %2")
                                                     .arg(unsettled.size())
                                                     .arg(unsettled.mid(0, 12).join(QStringLiteral(", ")))));
    }

    // Each list's scroll bar pressed, dragged and released: the widget that had the keyboard keeps it. (The
    // main window's row covers the board and the sidebar.)
    void noScrollBarTakesTheKeyboard_data() {
        QTest::addColumn<QString>("view");
        for (const char* view :
             {"Desktop Board", "board", "Upcoming", "Completed", "search", "archived boards"})
            QTest::newRow(view) << QString::fromLatin1(view);
        for (const SettingsTab::Pane pane : SettingsTab::allPanes()) {
            const QString view = QStringLiteral("Settings, ") + SettingsTab::rawValue(pane);
            QTest::newRow(qPrintable(view)) << view;
        }
    }
    void noScrollBarTakesTheKeyboard() {
        QFETCH(QString, view);
        Fixture f(13);
        // Lists longer than their views: the Inbox's todos, due ones, done ones and boards.
        const BoardService boards{*f.store.context};
        // Forty boards make the sidebar's list longer than the window used below.
        for (int i = 0; i < 40; ++i)
            QVERIFY(boards.createBoard(QStringLiteral("Board %1").arg(i), now()).ok());
        QStringList todos;
        for (int i = 0; i < 30; ++i)
            todos.append(QStringLiteral("Todo %1").arg(i));
        QVERIFY(f.store.service()
                    .createTodos(todos, *f.store.board(QStringLiteral("Inbox")), std::nullopt, std::nullopt,
                                 now(), TodoSchedule{.dueDay = 20400101})
                    .ok());
        QVERIFY(f.store.context->save());
        std::unique_ptr<QWidget> window;
        std::unique_ptr<QuickEntryWindow> quickEntry;
        QWidget* shown = nullptr;
        // show() does not know this view, so it is built here. Its boards are handed over directly
        // and need not be in the store.
        if (view == QLatin1String("archived boards")) {
            auto* archived = new ArchivedBoardsView([&f] { return f.store.context.get(); });
            std::vector<SidebarBoardItem> items;
            for (int i = 0; i < 40; ++i)
                items.push_back({.id = QUuid::createUuid(),
                                 .name = QStringLiteral("Archived %1").arg(i),
                                 .iconSystemName = QStringLiteral("archivebox"),
                                 .isArchived = true});
            archived->setBoards(items);
            window = windowWith(archived);
            window->show();
            shown = window.get();
        } else {
            shown = show(f, view, window, quickEntry);
        }
        QVERIFY(shown);
        // At least 560 × 260, and low on purpose: a taller window could hold a whole list and
        // leave no bar to press.
        shown->resize(shown->minimumSize().expandedTo(QSize(560, 260)));
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        shown->activateWindow();
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // focus steps below have to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(shown));
        // Several turns, as work done in one turn can queue more for the next.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        // The keys with the list where it takes them, else with whatever has them (the search field, a
        // control of the pane); a window with none gives them to its first control.
        // Upcoming and Completed keep a selection too, which a press outside their rows drops.
        TodoListController* listed = nullptr;
        if (auto* upcoming = shown->findChild<UpcomingView*>())
            listed = &upcoming->controller();
        else if (auto* completed = shown->findChild<CompletedView*>())
            listed = &completed->controller();
        if (listed)
            listed->setSelectedEntryID(f.store[view == QLatin1String("Upcoming") ? "call" : "done1"]->id());
        // Only the first kind of list found gets the keyboard. Views with none of these, such as
        // the Settings panes, are left to the search step or the fallback loop below.
        if (auto* board = shown->findChild<BoardEntryListView*>())
            board->setFocus(Qt::MouseFocusReason);
        else if (auto* pane = shown->findChild<TodoListPane*>())
            pane->setFocus(Qt::MouseFocusReason);
        else if (auto* row = shown->findChild<ArchivedBoardRow*>())
            row->findChild<QAbstractButton*>()->setFocus(Qt::MouseFocusReason);
        if (view == QLatin1String("search")) {
            auto* search = shown->findChild<SearchView*>();
            search->field().setText(QStringLiteral("Todo"));
            search->state().refresh();
            search->field().setFocus(Qt::MouseFocusReason);
        }
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        // Tests for a focus widget before each candidate, so it changes nothing when something
        // already has the keyboard and stops after the first control that accepts it. Scroll areas
        // are passed over, so that the keyboard starts outside the lists whose bars are pressed.
        for (QWidget* control : shown->findChildren<QWidget*>()) {
            if (QApplication::focusWidget())
                break;
            if (control->isVisible() && (control->focusPolicy() & Qt::TabFocus) &&
                !qobject_cast<QAbstractScrollArea*>(control))
                control->setFocus(Qt::TabFocusReason);
        }
        // Taken once, before any press, so every bar is checked against the same widget.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        int pressed = 0;
        for (QAbstractScrollArea* area : shown->findChildren<QAbstractScrollArea*>()) {
            QScrollBar* bar = area->verticalScrollBar();
            // A hidden bar, or one whose range is empty, has nothing to drag.
            if (!bar->isVisible() || bar->maximum() == 0)
                continue;
            // Midway across the bar and three bar widths down: a bar 14 wide is pressed at (7, 42)
            // and released at (7, 62).
            const QPoint handle(bar->width() / 2, 3 * bar->width());
            QTest::mousePress(bar, Qt::LeftButton, {}, handle);
            QTest::mouseMove(bar, handle + QPoint(0, 20));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, handle + QPoint(0, 20));
            // Gives a focus or selection change that was queued by the press a turn to happen
            // before the checks.
            QCoreApplication::processEvents();
            QVERIFY2(QApplication::focusWidget() == focused,
                     qPrintable(QStringLiteral("%1's scroll bar took the keyboard from %2 to %3")
                                    .arg(area->objectName(), focused->metaObject()->className(),
                                         QApplication::focusWidget()
                                             ? QApplication::focusWidget()->metaObject()->className()
                                             : "nothing")));
            // The press must not have counted as one outside the rows, which would have dropped
            // the selection made above.
            if (listed)
                QCOMPARE(listed->selectedEntryID(),
                         std::optional(f.store[view == QLatin1String("Upcoming") ? "call" : "done1"]->id()));
            ++pressed;
        }
        // Without this the test would pass when every bar was skipped.
        QVERIFY2(pressed > 0, "no list scrolls");
    }

private:
    // Builds and shows the named view, leaves ownership in one of the two holders and returns the
    // top-level widget, which lives only as long as that holder. A Settings pane that cannot be
    // found or selected gives null, and a name matching no branch gets Quick Entry.
    static QWidget* show(Fixture& f, const QString& view, std::unique_ptr<QWidget>& window,
                         std::unique_ptr<QuickEntryWindow>& quickEntry) {
        QWidget* shown = nullptr;
        if (view == QLatin1String("Desktop Board")) {
            window = std::make_unique<DesktopBoardWindow>(f.windows, f.hub, *f.preferences);
        } else if (view == QLatin1String("board")) {
            // Set before the ContentView is built, so that it opens on the Inbox.
            f.preferences->setLaunchDestination(AppPreferences::LaunchDestination::board);
            f.preferences->setLaunchBoardID(f.store.board(QStringLiteral("Inbox"))->id());
            auto main = std::make_unique<QMainWindow>();
            main->setCentralWidget(new ContentView(f.hub, f.windows, *f.preferences, main.get()));
            window = std::move(main);
        } else if (view == QLatin1String("Upcoming")) {
            window = windowWith(new UpcomingView({.environment = f.environment()}));
        } else if (view == QLatin1String("Completed")) {
            window = windowWith(new CompletedView({.environment = f.environment()}));
        } else if (view == QLatin1String("search")) {
            auto* search = new SearchView(f.hub);
            window = windowWith(search);
            // "the" occurs in several of the fixture's texts, long ones among them, so the results
            // have rows that wrap.
            search->field().setText(QStringLiteral("the"));
            search->state().refresh();
        } else if (view.startsWith(QLatin1String("Settings, "))) {
            auto settings = f.settingsWindow();
            // Skips "Settings, ", which is ten characters, and leaves the pane's raw value.
            const auto pane = SettingsTab::paneFromRawValue(view.mid(10));
            if (!pane)
                return nullptr;
            settings->selectPane(*pane);
            // If the selection did not take, null fails the test instead of letting it measure
            // another pane under this name.
            if (settings->selectedPane() != pane)
                return nullptr;
            window = std::move(settings);
        } else {
            quickEntry = std::make_unique<QuickEntryWindow>(f.hub, *f.preferences);
            quickEntry->show();
            // Six copies of the sentence make the input wrap over many lines, so its height
            // depends on the width left to it.
            quickEntry->view()->input().setPlainText(
                QStringLiteral("Plan the appointments for the quarterly review with the whole team ")
                    .repeated(6));
            shown = quickEntry->panel();
        }
        // Quick Entry leaves this holder empty and was already shown above, so its panel stays the
        // result.
        if (window) {
            window->show();
            shown = window.get();
        }
        return shown;
    }
};

QTEST_MAIN(ScrollAreasSettleTest)
#include "tst_scroll_areas_settle.moc"
