#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/HotKeyManager.h"
#include "AppState/LaunchAtLoginManager.h"
#include "AppState/StoreHub.h"
#include "Backup/BackupFixtures.h"
#include "Features/Settings/SettingsWindow.h"
#include "Models/Board.h"
#include "Services/BoardService.h"
#include "Services/CloudSyncStatusService.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace varnik;

namespace {

// Everything the settings window works on, over an in-memory store with the Inbox and two boards.
struct Fixture {
    AppPreferences preferences{std::make_shared<AppPreferencesMemoryBackend>()};
    HotKeyManager hotkey{nullptr};
    LaunchAtLoginManager::LoginItemStatus status = LaunchAtLoginManager::LoginItemStatus::notRegistered;
    int statusReads = 0;
    LaunchAtLoginManager loginItem{{.readStatus =
                                        [this] {
                                            ++statusReads;
                                            return status;
                                        },
                                    .registerItem = [] { return Status(); },
                                    .unregisterItem = [] { return Status(); }}};
    AppWindowCoordinator windows{QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory()};
    CloudSyncStatusService cloud{std::nullopt, false};
    std::shared_ptr<ModelContainer> container = test::openContainer();
    StoreHub store;
    Board* work = nullptr;

    Fixture() {
        ModelContext& context = container->mainContext();
        store.setContext(container, context);
        const BoardService boards{context};
        QVERIFY(boards.initializeDefaultBoards(now(), true));
        auto created = boards.createBoard(QStringLiteral("Work"), now());
        QVERIFY(created);
        work = *created;
    }

    SettingsServices services(bool withStore = true) {
        return {.preferences = preferences,
                .hotkey = hotkey,
                .loginItem = loginItem,
                .windows = windows,
                .store = withStore ? &store : nullptr,
                .cloudSync = &cloud};
    }
};

QStringList tabTitles(const SettingsWindow& window) {
    const auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("settingsTabs"));
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabsWithAndWithoutTheStore() {
        Fixture f;
        SettingsWindow withStore(f.services());
        QCOMPARE(tabTitles(withStore), QStringList({"General", "Quick Entry", "Notifications",
                                                    "Desktop Board", "Cloud Sync", "Data"}));
        SettingsWindow withoutStore(f.services(false));
        QCOMPARE(tabTitles(withoutStore),
                 QStringList({"General", "Quick Entry", "Notifications", "Desktop Board", "Cloud Sync"}));
        // Without a store the shortcut controls are off and the board pickers offer only their fallbacks.
        QVERIFY(!withoutStore.findChild<QWidget*>(QStringLiteral("shortcutRecorder"))->isEnabled());
        auto* defaultBoard = withoutStore.findChild<QComboBox*>(QStringLiteral("defaultBoard"));
        QCOMPARE(defaultBoard->count(), 1);
        QVERIFY(!defaultBoard->isEnabled());
    }

    void opensSizedOnTheGeneralTabAndReReadsTheLoginItem() {
        Fixture f;
        SettingsWindow window(f.services());
        window.show();
        QCOMPARE(window.size(), SettingsWindow::defaultSize);
        QCOMPARE(window.selectedPane(), SettingsTab::Pane::general);
        window.selectPane(SettingsTab::Pane::data);
        window.resize(700, 500);
        window.hide();
        const int reads = f.statusReads;
        f.status = LaunchAtLoginManager::LoginItemStatus::enabled;
        window.show();
        QCOMPARE(window.selectedPane(), SettingsTab::Pane::general);
        QCOMPARE(window.size(), QSize(700, 500)); // sized once, the user's size is kept
        QVERIFY(f.statusReads > reads);
        QCOMPARE(f.loginItem.status(), LaunchAtLoginManager::LoginItemStatus::enabled);
        QVERIFY(window.minimumWidth() >= 480 && window.minimumHeight() >= 360);
    }

    void paneButtonsSwitchThePanes() {
        Fixture f;
        // A large desktop font: the buttons then need more than the window's own minimum width.
        const QFont font = QGuiApplication::font();
        QFont large = font;
        large.setPointSizeF(font.pointSizeF() * 1.6);
        QGuiApplication::setFont(large);
        const auto restore = qScopeGuard([&] { QGuiApplication::setFont(font); });
        SettingsWindow window(f.services());
        window.show();
        const auto button = [&](const char* pane) {
            return window.findChild<QToolButton*>(QStringLiteral("settingsTab-") + QLatin1String(pane));
        };
        QTest::mouseClick(button("data"), Qt::LeftButton);
        QCOMPARE(window.selectedPane(), SettingsTab::Pane::data);
        QVERIFY(button("data")->isChecked() && !button("general")->isChecked());
        window.selectPane(SettingsTab::Pane::quickEntry);
        QVERIFY(button("quickEntry")->isChecked() && !button("data")->isChecked());
        // At the window's narrowest every button is whole.
        window.resize(window.minimumSize());
        QTest::qWait(0);
        for (const QToolButton* each :
             window.findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^settingsTab-")))) {
            QCOMPARE(each->width(), each->sizeHint().width());
            QVERIFY(each->geometry().left() >= 0 && each->geometry().right() < window.width());
        }
    }

    void archivingABoardMakesItsPreferencesFallBack() {
        Fixture f;
        f.preferences.setDefaultBoardID(f.work->id());
        f.preferences.setQuickEntryFixedBoardID(f.work->id());
        SettingsWindow window(f.services());
        auto* destination = window.findChild<QComboBox*>(QStringLiteral("destinationBoard"));
        QCOMPARE(destination->count(), 3); // Last Used Board, Inbox, Work
        QCOMPARE(destination->currentText(), QStringLiteral("Work"));

        ModelContext& context = f.container->mainContext();
        QVERIFY(BoardService{context}.setArchived(true, *f.work, now()));
        QTRY_COMPARE(destination->count(), 2);
        // Both now name the Inbox, the fallback board.
        QVERIFY(f.preferences.quickEntryFixedBoardID() &&
                f.preferences.quickEntryFixedBoardID() != f.work->id());
        QCOMPARE(f.preferences.defaultBoardID(), f.preferences.quickEntryFixedBoardID());
        QCOMPARE(destination->currentText(), QStringLiteral("Inbox"));
    }
};

VARNIK_WIDGET_TEST_MAIN(SettingsWindowTest)
#include "tst_settings_window.moc"
