// Escape closes only the innermost pop-up: a list, menu or calendar opened inside a todo's schedule popover,
// the Quick Entry panel or the Desktop Board closes, and the popover or window around it stays open with its
// draft. Return in a list chooses there and acts on nothing around it either. The key comes through the
// window as the window system sends it (its shortcut check first), not straight to a widget.

#include "App/AppTestSupport.h"
#include "App/AppWindowCoordinator.h"
#include "App/WindowFrameStore.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/StoreHub.h"
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardPageScene.h"
#include "Features/Common/Popover.h"
#include "Features/Common/ToggleSwitchButton.h"
#include "Features/DesktopBoard/DesktopBoardWindow.h"
#include "Features/EntryRows/TodoScheduleButton.h"
#include "Features/EntryRows/TodoScheduleEditor.h"
#include "Features/QuickEntry/QuickEntryPanel.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryToolbar.h"
#include "Features/QuickEntry/QuickEntryView.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Support/NamedControl.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace varnik;
using namespace varnik::test;

namespace {

// The schedule popover of the first todo under `root`, opened with its reminder turned on: that is its draft.
TodoScheduleEditor* openSchedule(QWidget& root) {
    auto* button = root.findChild<TodoScheduleButton*>();
    if (!button)
        return nullptr;
    button->click();
    settle();
    auto* editor = root.window()->findChild<TodoScheduleEditor*>();
    if (!editor)
        return nullptr;
    named<ToggleSwitchButton>(*editor, QStringLiteral("Reminder"))->click();
    named<ToggleSwitchButton>(*editor, QStringLiteral("Due Date"))->click();
    settle();
    return editor;
}

// What a pop-up is opened in and how it opens. `open` may run the pop-up's own event loop (a tool button's
// menu does); the key is sent while it shows.
struct Host {
    QWidget* window = nullptr;       // the window that has the keyboard
    QPointer<QWidget> outer;         // the pop-up around the one opened, if any: it stays
    std::function<void()> open;      // opens the innermost pop-up
    std::function<bool()> keptDraft; // the container's draft is as it was
};

void openSchedulePopup(TodoScheduleEditor& editor, const QString& popup) {
    if (popup == QLatin1String("Remind me list")) {
        auto* presets = named<QComboBox>(editor, QStringLiteral("Remind me"));
        presets->setFocus(Qt::MouseFocusReason);
        presets->showPopup();
    } else if (popup == QLatin1String("reminder calendar")) {
        auto* preset = named<QComboBox>(editor, QStringLiteral("Remind me"));
        preset->setCurrentIndex(preset->count() - 1); // "Custom date & time" shows the field
        settle();
        auto* field = named<QDateTimeEdit>(editor, QStringLiteral("Remind me"));
        // A press on the field's arrow, at its trailing end.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 6, field->height() / 2));
    } else if (popup == QLatin1String("month menu")) {
        auto* calendar = editor.findChild<QCalendarWidget*>();
        calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))->showMenu();
    }
}

} // namespace

class EscapeInPopupsTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapeClosesOnlyTheInnermostPopup_data() {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<int>("key");
        const auto row = [](const char* container, const char* popup, int key = Qt::Key_Escape) {
            QTest::addRow("%s: %s%s", container, popup, key == Qt::Key_Return ? ", Return" : "")
                << QString::fromLatin1(container) << QString::fromLatin1(popup) << key;
        };
        for (const char* popup : {"Remind me list", "reminder calendar", "month menu"})
            row("a todo's schedule popover", popup);
        for (const char* popup : {"board picker list", "text style list", "schedule popover"})
            row("Quick Entry", popup);
        row("Quick Entry's schedule popover", "Remind me list");
        for (const char* popup : {"board selector menu", "window menu"})
            row("Desktop Board", popup);
        row("a Desktop Board todo's schedule popover", "Remind me list");
        // Return chooses in a list and acts on nothing around it either.
        row("a todo's schedule popover", "Remind me list", Qt::Key_Return);
        for (const char* popup : {"board picker list", "text style list"})
            row("Quick Entry", popup, Qt::Key_Return);
    }
    void escapeClosesOnlyTheInnermostPopup() {
        QFETCH(QString, container);
        QFETCH(QString, popup);
        QFETCH(int, key);
        const QLocale previous;
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });

        // Every container lives for the whole row; only the one asked for is built.
        std::unique_ptr<BoardPageScene> scene;
        EntryStore store{{"call Inbox todo 0"}, {"Inbox 1 0 inbox - - s", "A 2 1"}};
        StoreHub hub;
        hub.setContext(store.container, *store.context);
        const auto preferences =
            std::make_shared<AppPreferences>(std::make_shared<AppPreferencesMemoryBackend>());
        AppWindowCoordinator windows{QStringLiteral("Varnik.DesktopBoard"), WindowFrameStore::inMemory()};
        std::unique_ptr<QuickEntryWindow> quickEntry;
        std::unique_ptr<DesktopBoardWindow> desktop;

        Host host;
        if (container.contains(QLatin1String("Quick Entry"))) {
            quickEntry = std::make_unique<QuickEntryWindow>(hub, *preferences);
            quickEntry->show();
            QVERIFY(QTest::qWaitForWindowExposed(quickEntry->panel()));
            QuickEntryState& state = quickEntry->state();
            state.setEntryType(popup == QLatin1String("text style list") ? EntryType::text : EntryType::todo);
            state.setContent(QStringLiteral("kept draft"));
            settle();
            QuickEntryToolbar& toolbar = quickEntry->view()->toolbar();
            host.window = quickEntry->panel();
            host.keptDraft = [&quickEntry, &state] {
                return quickEntry->panel()->isVisible() && state.content() == QLatin1String("kept draft");
            };
            if (container.startsWith(QLatin1String("Quick Entry's schedule popover"))) {
                toolbar.showSchedule();
                settle();
                const QPointer<TodoScheduleEditor> editor =
                    toolbar.schedulePopover()->findChild<TodoScheduleEditor*>();
                QVERIFY(editor);
                host.outer = toolbar.schedulePopover();
                host.open = [editor, popup] { openSchedulePopup(*editor, popup); };
            } else if (popup == QLatin1String("schedule popover")) {
                host.open = [&toolbar] { toolbar.showSchedule(); };
            } else {
                const QString name = popup == QLatin1String("board picker list")
                                         ? QStringLiteral("quick-entry-board-picker")
                                         : QStringLiteral("quick-entry-text-style");
                auto* picker = named<QComboBox>(*quickEntry->panel(), name);
                QVERIFY(picker && picker->isVisible());
                host.open = [picker] {
                    picker->setFocus(Qt::MouseFocusReason);
                    picker->showPopup();
                };
            }
        } else if (container.contains(QLatin1String("Desktop Board"))) {
            desktop = std::make_unique<DesktopBoardWindow>(windows, hub, *preferences);
            desktop->resize(380, 500);
            desktop->show();
            QVERIFY(QTest::qWaitForWindowExposed(desktop.get()));
            settle();
            host.window = desktop.get();
            if (popup == QLatin1String("Remind me list")) {
                const QPointer<TodoScheduleEditor> editor = openSchedule(*desktop);
                QVERIFY(editor);
                host.outer = editor->window();
                host.open = [editor, popup] { openSchedulePopup(*editor, popup); };
                host.keptDraft = [editor, &desktop] {
                    return desktop->isVisible() && editor && editor->draft().reminderDate.has_value();
                };
            } else {
                auto* button = named<QToolButton>(*desktop, popup == QLatin1String("window menu")
                                                                ? QStringLiteral("desktop-board-more")
                                                                : QStringLiteral("desktop-board-selector"));
                QVERIFY(button);
                host.open = [button] { button->showMenu(); };
                host.keptDraft = [&desktop] { return desktop->isVisible(); };
            }
        } else {
            scene = std::make_unique<BoardPageScene>(QStringList{"call A todo 0"},
                                                     BoardPageScene::Look{.name = QStringLiteral("Home")},
                                                     "VARNIK_UNUSED_SCENES");
            scene->open(QStringLiteral("A"), QSize(720, 560));
            const QPointer<TodoScheduleEditor> editor = openSchedule(*scene->page);
            QVERIFY(editor);
            host.window = scene->page.get();
            host.outer = editor->window();
            host.open = [editor, popup] { openSchedulePopup(*editor, popup); };
            host.keptDraft = [editor] { return editor && editor->draft().reminderDate.has_value(); };
        }
        QVERIFY(host.keptDraft());
        QCOMPARE(QApplication::activePopupWidget(), host.outer.data());
        const bool hadOuter = host.outer;

        // Escape once the pop-up shows, through the window that has the keyboard.
        QPointer<QWidget> opened;
        bool sent = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* active = QApplication::activePopupWidget();
            if (!active || active == host.outer)
                return;
            poll.stop();
            opened = active;
            sent = true;
            QTest::keyClick(host.window->windowHandle(), Qt::Key(key));
        });
        poll.start();
        host.open();
        QTRY_VERIFY2(sent, "the pop-up opened");
        QTRY_VERIFY2(!opened || !opened->isVisible(), "the key closed the pop-up");
        settle();
        if (hadOuter)
            QVERIFY2(host.outer && host.outer->isVisible(), "the popover around the pop-up stays open");
        QCOMPARE(QApplication::activePopupWidget(), host.outer.data());
        QVERIFY2(host.keptDraft(), "the container and its draft stay");
    }
};

VARNIK_WIDGET_TEST_MAIN(EscapeInPopupsTests)
#include "tst_escape_in_popups.moc"
