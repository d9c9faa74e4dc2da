// A board named with one unbroken word of 250 characters, in every picker, menu and title that shows a board
// on one line: the name ends in "…" there (whole in its tooltip), a closed picker has room for all of it,
// the control stays inside its window, the window and the opened list or menu stay within the screen, and a
// settings pane gets no sideways scroll bar. (Alerts that quote the name wrap it: tst_alert_layout; rows,
// headers and titles that elide at their width: the sidebar, board, search, Upcoming, Completed and widget
// tests.)

#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/HotKeyManager.h"
#include "AppState/LaunchAtLoginManager.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/EntryContextMenu.h"
#include "Features/Completed/CompletedView.h"
#include "Features/DesktopBoard/DesktopBoardView.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Features/Settings/SettingsWindow.h"
#include "Services/CloudSyncStatusService.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace varnik;
using namespace varnik::test;

namespace {

QString longName() {
    return QStringLiteral("Householdfinancesandquarterlyplanning").repeated(7).left(250);
}

// A login item that is not registered, and is registered or removed at once when asked.
LaunchAtLoginManager::Operations loginItemOperations() {
    return {.readStatus = [] { return LaunchAtLoginManager::LoginItemStatus::notRegistered; },
            .registerItem = [] { return Status(); },
            .unregisterItem = [] { return Status(); }};
}

// The store (the Inbox and the long-named board holding a completed todo) and what the windows work on.
struct Scene {
    EntryStore store{{QStringLiteral("done %1 todo 0 c").arg(longName())},
                     {QStringLiteral("Inbox 1 0 inbox - - s"), longName() + QStringLiteral(" 2 1")}};
    StoreHub hub;
    std::shared_ptr<AppPreferences> preferences =
        std::make_shared<AppPreferences>(std::make_shared<AppPreferencesMemoryBackend>());
    HotKeyManager hotkey{nullptr};
    LaunchAtLoginManager loginItem{loginItemOperations()};
    AppWindowCoordinator windows{QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory()};
    CloudSyncStatusService cloud{std::nullopt, false};
    std::vector<std::unique_ptr<QWidget>> shown;
    std::unique_ptr<QuickEntryWindow> quickEntry;

    Scene() {
        hub.setContext(store.container, *store.context);
        const QUuid id = store.board(longName())->id();
        preferences->setLaunchDestination(AppPreferences::LaunchDestination::board);
        preferences->setLaunchBoardID(id);
        preferences->setDefaultBoardID(id);
        preferences->setQuickEntryFixedBoardID(id);
        preferences->setDesktopBoardSelectedBoardID(id);
    }
    SettingsServices services() {
        return {.preferences = *preferences,
                .hotkey = hotkey,
                .loginItem = loginItem,
                .windows = windows,
                .store = &hub,
                .cloudSync = &cloud};
    }
    // Shows `window` at `width` (its own minimum where that is wider) and its default height.
    template <typename Window> Window& show(std::unique_ptr<Window> window, int width) {
        Window& kept = *window;
        kept.resize(std::max(width, kept.minimumWidth()), std::max(kept.sizeHint().height(), 400));
        kept.show();
        shown.push_back(std::move(window));
        return kept;
    }
};

// The window and the control in it that shows the name.
struct Place {
    QWidget* window = nullptr;
    QWidget* control = nullptr; // none for a menu opened from a row
    QMenu* menu = nullptr;      // a menu of names the control or the row opens, if any
};

using Builder = std::function<Place(Scene&)>;

// The pane is open before the board has its long name, as when the board is renamed meanwhile: the picker
// has been shown with the names it had then.
Place settingsPicker(Scene& scene, const QString& pane, const char* picker) {
    Board* board = scene.store.board(longName());
    board->setName(QStringLiteral("Plans"));
    if (!scene.store.context->save())
        return {};
    auto& window = scene.show(std::make_unique<SettingsWindow>(scene.services()), 0);
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("settingsTabs"));
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->findChild<QWidget*>(QStringLiteral("settingsPane-") + pane))
            tabs->setCurrentIndex(i);
    }
    auto* box = window.findChild<QComboBox*>(QString::fromLatin1(picker));
    if (!QTest::qWaitForWindowExposed(&window) || !box)
        return {};
    QCoreApplication::processEvents();
    board->setName(longName());
    if (!scene.store.context->save())
        return {};
    if (!QTest::qWaitFor([box] { return box->itemData(box->currentIndex(), Qt::ToolTipRole) == longName(); },
                         5000))
        return {};
    return {&window, box};
}

// The width a closed picker's style gives the text of its current item.
int closedTextRoom(const QComboBox& picker) {
    QStyleOptionComboBox option;
    option.initFrom(&picker);
    option.frame = picker.hasFrame();
    option.editable = picker.isEditable();
    option.currentText = picker.currentText();
    option.currentIcon = picker.itemIcon(picker.currentIndex());
    option.iconSize = picker.iconSize();
    option.subControls = QStyle::SC_All;
    const QRect field =
        picker.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &picker);
    // The styles draw the text one pixel in from each side, after the icon and its spacing.
    return field.width() - 2 - (option.currentIcon.isNull() ? 0 : picker.iconSize().width() + 4);
}

// The text a control shows the name with.
QString shownText(const QWidget& control) {
    if (const auto* picker = qobject_cast<const QComboBox*>(&control))
        return picker->currentText();
    if (const auto* button = qobject_cast<const QToolButton*>(&control))
        return button->text();
    return {};
}

QString wholeText(const QWidget& control) {
    if (const auto* picker = qobject_cast<const QComboBox*>(&control))
        return picker->itemData(picker->currentIndex(), Qt::ToolTipRole).toString();
    return control.toolTip();
}

} // namespace

Q_DECLARE_METATYPE(Builder)

class LongBoardNameTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLongNameEndsInAnEllipsisInsideItsWindow_data() {
        QTest::addColumn<Builder>("build");
        QTest::newRow("Settings, General: Launch Board") << Builder(
            [](Scene& scene) { return settingsPicker(scene, QStringLiteral("general"), "launchBoard"); });
        QTest::newRow("Settings, General: Default Board") << Builder(
            [](Scene& scene) { return settingsPicker(scene, QStringLiteral("general"), "defaultBoard"); });
        QTest::newRow("Settings, Quick Entry: Destination") << Builder([](Scene& scene) {
            return settingsPicker(scene, QStringLiteral("quickEntry"), "destinationBoard");
        });
        QTest::newRow("Quick Entry: board picker") << Builder([](Scene& scene) {
            scene.quickEntry = std::make_unique<QuickEntryWindow>(scene.hub, *scene.preferences);
            scene.quickEntry->show();
            QWidget* panel = scene.quickEntry->panel();
            return Place{panel, panel->findChild<QComboBox*>(QStringLiteral("quick-entry-board-picker"))};
        });
        QTest::newRow("Completed: board filter") << Builder([](Scene& scene) {
            auto& view = scene.show(
                std::make_unique<CompletedView>(CompletedView::Options{
                    .environment = {.contextSource = [&scene] { return scene.store.context.get(); }}}),
                700);
            QComboBox* boards = nullptr;
            for (auto* picker : view.findChildren<QComboBox*>()) {
                if (picker->accessibleName() == QStringLiteral("Filter by board"))
                    boards = picker;
            }
            // The picker lists the boards once the view has read them.
            const QVariant id = scene.store.board(longName())->id();
            if (!QTest::qWaitFor([boards, id] { return boards->findData(id) >= 0; }, 5000))
                return Place{};
            boards->setCurrentIndex(boards->findData(id));
            return Place{&view, boards};
        });
        QTest::newRow("Entry menu: Move to Board") << Builder([](Scene& scene) {
            auto& host = scene.show(std::make_unique<QWidget>(), 400);
            EntryContextMenuModel model;
            model.canReorder = true;
            model.destinationBoards = {
                {scene.store.board(QStringLiteral("Inbox"))->id(), QStringLiteral("Inbox")},
                {scene.store.board(longName())->id(), longName()}};
            auto* menu = new EntryContextMenu(
                model, [](const EntryContextMenuModel::Item&) {}, &host);
            for (QAction* item : menu->actions()) {
                if (item->menu() && item->text() == QStringLiteral("Move to Board…"))
                    return Place{&host, nullptr, item->menu()};
            }
            return Place{&host, nullptr, nullptr};
        });
        QTest::newRow("Desktop Board at 280: selector and board menu") << Builder([](Scene& scene) {
            auto& view = scene.show(
                std::make_unique<DesktopBoardView>(scene.hub, *scene.preferences, scene.windows), 280);
            return Place{&view, view.findChild<QToolButton*>(QStringLiteral("desktop-board-selector")),
                         &view.boardMenu()};
        });
        QTest::newRow("Desktop Board at 400: selector and board menu") << Builder([](Scene& scene) {
            auto& view = scene.show(
                std::make_unique<DesktopBoardView>(scene.hub, *scene.preferences, scene.windows), 400);
            return Place{&view, view.findChild<QToolButton*>(QStringLiteral("desktop-board-selector")),
                         &view.boardMenu()};
        });
    }
    void aLongNameEndsInAnEllipsisInsideItsWindow() {
        QFETCH(Builder, build);
        Scene scene;
        const Place place = build(scene);
        QVERIFY(place.window && (place.control || place.menu));
        QVERIFY(QTest::qWaitForWindowExposed(place.window->window()));
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        const QRect screen = place.window->screen()->availableGeometry();
        const QWidget& window = *place.window->window();

        QVERIFY2(window.width() <= screen.width(),
                 qPrintable(QStringLiteral("the window is %1 wide on a screen of %2")
                                .arg(window.width())
                                .arg(screen.width())));
        if (place.control) {
            checkControl(window, *place.control);
            if (QTest::currentTestFailed())
                return;
        }

        // The opened list or menu of names: no wider than half the screen, each long name cut.
        const int half = screen.width() / 2;
        if (auto* picker = qobject_cast<QComboBox*>(place.control)) {
            picker->showPopup();
            QWidget* popup = picker->view()->window();
            QTRY_VERIFY(popup->isVisible());
            QVERIFY2(popup->width() <= std::max(half, picker->width()),
                     qPrintable(QStringLiteral("the list is %1 wide").arg(popup->width())));
            picker->hidePopup();
        }
        if (place.menu) {
            const QWidget* opener = place.control ? place.control : place.window;
            place.menu->popup(opener->mapToGlobal(QPoint(0, opener->height())));
            QTRY_VERIFY(place.menu->isVisible());
            QVERIFY2(place.menu->width() <= half,
                     qPrintable(QStringLiteral("the menu is %1 wide").arg(place.menu->width())));
            int named = 0;
            for (const QAction* item : place.menu->actions()) {
                if (!item->text().startsWith(longName().left(20)))
                    continue;
                ++named;
                QVERIFY2(item->text().endsWith(QChar(0x2026)), qPrintable(item->text()));
                QCOMPARE(item->toolTip(), longName());
            }
            QCOMPARE(named, 1);
            place.menu->hide();
        }
    }

private:
    // The control stays inside its window, with no sideways scrolling, and shows the name cut with a
    // whole "…": a closed picker has room for all of its current item's text.
    static void checkControl(const QWidget& window, QWidget& shown) {
        for (const QScrollArea* area : window.findChildren<QScrollArea*>()) {
            if (area->isVisibleTo(&window) && area->isAncestorOf(&shown))
                QVERIFY2(!area->horizontalScrollBar()->isVisible(),
                         qPrintable(QStringLiteral("the pane scrolls sideways by %1")
                                        .arg(area->horizontalScrollBar()->maximum())));
        }
        const QRect control(shown.mapTo(&window, QPoint()), shown.size());
        QVERIFY2(window.rect().contains(control),
                 qPrintable(QStringLiteral("the control spans %1 to %2 in a window of %3")
                                .arg(control.left())
                                .arg(control.right())
                                .arg(window.width())));
        QVERIFY2(shownText(shown).contains(QChar(0x2026)),
                 qPrintable(QStringLiteral("the name shows as '%1'").arg(shownText(shown))));
        QCOMPARE(wholeText(shown), longName());
        if (const auto* picker = qobject_cast<const QComboBox*>(&shown)) {
            const int needed = picker->fontMetrics().horizontalAdvance(picker->currentText());
            QVERIFY2(needed <= closedTextRoom(*picker),
                     qPrintable(QStringLiteral("the closed picker shows %1 of the %2 pixels of '%3'")
                                    .arg(closedTextRoom(*picker))
                                    .arg(needed)
                                    .arg(picker->currentText())));
        }
    }
};

VARNIK_WIDGET_TEST_MAIN(LongBoardNameTests)
#include "tst_long_board_names.moc"
