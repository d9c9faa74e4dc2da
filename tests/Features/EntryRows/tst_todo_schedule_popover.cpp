// A todo's schedule popover stays as tall as its content on every change inside it: nothing is squeezed, the
// bottom margin is shown, and a press on Save is not moved away from under the pointer before its release,
// so one click saves what the editor shows. With every section and note shown it lies wholly inside its
// window, Quick Entry's panel or a Desktop Board sized window, and its Save is reached there and saves; the
// other popovers, opened from the bottom of a small window, lie inside it too.
#include "App/AppTestSupport.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "AppState/StoreHub.h"
#include "Features/Board/BoardAppearancePopover.h"
#include "Features/Board/BoardPageScene.h"
#include "Features/Common/Popover.h"
#include "Features/Common/ToggleSwitchButton.h"
#include "Features/EntryRows/ReminderDateTimeField.h"
#include "Features/EntryRows/TableSizePopover.h"
#include "Features/EntryRows/TodoScheduleButton.h"
#include "Features/EntryRows/TodoScheduleEditor.h"
#include "Features/QuickEntry/QuickEntryPanel.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryToolbar.h"
#include "Features/QuickEntry/QuickEntryView.h"
#include "Features/QuickEntry/QuickEntryWindow.h"
#include "Features/Settings/ShortcutChoicePanel.h"
#include "Reminders/ReminderFixtures.h"
#include "Shared/CalendarDays.h"
#include "Support/NamedControl.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QWheelEvent>

#include <functional>

using namespace varnik;
using namespace varnik::test;

namespace {

// The editor fills the popover inside its frame at exactly its ideal height for its width, so its bottom
// margin below the buttons is shown in full.
void checkFits(const Popover& popover, const TodoScheduleEditor& editor, const QPushButton& save) {
    const int ideal =
        editor.hasHeightForWidth() ? editor.heightForWidth(editor.width()) : editor.sizeHint().height();
    QCOMPARE(editor.height(), ideal);
    QCOMPARE(editor.mapTo(&popover, QPoint(0, editor.height() - 1)).y(), popover.contentsRect().bottom());
    QCOMPARE(save.mapTo(&editor, QPoint(0, save.height())).y() + 18, editor.height());
}

// The popover lies inside `window`, and its buttons titled `buttons`, scrolled into view where the popover
// scrolls, are shown whole inside it.
void checkWhole(const QWidget& window, Popover& popover,
                const QStringList& buttons = {QStringLiteral("Cancel"), QStringLiteral("Save")}) {
    const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QRect placed(popover.mapToGlobal(QPoint(0, 0)), popover.size());
    QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("the popover at %1,%2 %3x%4 reaches out of its "
                                                              "window at %5,%6 %7x%8")
                                                   .arg(placed.x())
                                                   .arg(placed.y())
                                                   .arg(placed.width())
                                                   .arg(placed.height())
                                                   .arg(area.x())
                                                   .arg(area.y())
                                                   .arg(area.width())
                                                   .arg(area.height())));
    auto* scroll = popover.findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QString& title : buttons) {
        auto* button = named<QPushButton>(popover, title);
        QVERIFY(button && button->isVisible());
        if (scroll)
            scroll->ensureWidgetVisible(button, 0, 0);
        QCoreApplication::processEvents();
        const QWidget* shownIn = scroll ? scroll->viewport() : static_cast<QWidget*>(&popover);
        const QRect shown(shownIn->mapToGlobal(QPoint(0, 0)), shownIn->size());
        const QRect drawn(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(shown.contains(drawn) && area.contains(drawn),
                 qPrintable(title + QStringLiteral(" is not shown whole inside the window")));
    }
}

// Due Date and Reminder switched on in the popover's editor.
void openSections(TodoScheduleEditor& editor) {
    named<ToggleSwitchButton>(editor, QStringLiteral("Due Date"))->click();
    QCoreApplication::processEvents();
    named<ToggleSwitchButton>(editor, QStringLiteral("Reminder"))->click();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TodoSchedulePopoverTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fitsItsContent_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("a reminder typed, then Save pressed") << "reminder";
        QTest::newRow("the time window's warning shown") << "window";
        QTest::newRow("a day clicked in the calendar") << "calendar";
    }
    void fitsItsContent() {
        QFETCH(QString, change);
        const QLocale previous;
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        BoardPageScene scene({"call A todo 0"}, {.name = QStringLiteral("Home")}, "VARNIK_UNUSED_SCENES");
        scene.store["call"]->setContent(QStringLiteral("Call the plumber about the kitchen sink"));
        scene.open(QStringLiteral("A"), QSize(720, 560));
        auto* button = scene.row("call")->findChild<TodoScheduleButton*>();
        QVERIFY(button);
        button->click();
        settle();
        QVERIFY(button->isEditorShown());
        auto* popover = scene.page->window()->findChild<Popover*>();
        QVERIFY(popover);
        auto* editor = popover->findChild<TodoScheduleEditor*>();
        auto* save = named<QPushButton>(*editor, QStringLiteral("Save"));
        QVERIFY(editor && save);
        checkFits(*popover, *editor, *save);

        if (change == QLatin1String("reminder")) {
            named<ToggleSwitchButton>(*editor, QStringLiteral("Reminder"))->click();
            settle();
            checkFits(*popover, *editor, *save);
            auto* field = named<QDateTimeEdit>(*editor, QStringLiteral("Remind me"));
            QVERIFY(field && field->isVisible());
            QTest::mouseClick(field->findChild<QLineEdit*>(), Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QStringLiteral("17 Dec 2031, 08:15"));
            settle();
            // The press takes the focus from the field, which takes the typed text: Save stays where it was
            // pressed, so the release lands on it.
            const QPoint pressed = save->mapToGlobal(save->rect().center());
            QTest::mousePress(save, Qt::LeftButton);
            settle();
            QCOMPARE(save->mapToGlobal(save->rect().center()), pressed);
            checkFits(*popover, *editor, *save);
            QTest::mouseRelease(save, Qt::LeftButton);
            settle();
            QVERIFY(!button->isEditorShown());
            const auto reminder = scene.store["call"]->reminderDate();
            QVERIFY(reminder);
            QCOMPARE(CalendarDays::localDateTime(*reminder, QTimeZone::systemTimeZone()),
                     QDateTime(QDate(2031, 12, 17), QTime(8, 15)));
            return;
        }
        named<ToggleSwitchButton>(*editor, QStringLiteral("Due Date"))->click();
        settle();
        checkFits(*popover, *editor, *save);
        if (change == QLatin1String("window")) {
            named<QCheckBox>(*editor, QStringLiteral("Include Time"))->click();
            named<QCheckBox>(*editor, QStringLiteral("Time window"))->click();
            settle();
            checkFits(*popover, *editor, *save);
            // Fixed times: an hour after the current end could wrap past midnight into a valid window.
            named<QDateTimeEdit>(*editor, QStringLiteral("End"))->setTime(QTime(10, 0));
            named<QDateTimeEdit>(*editor, QStringLiteral("Start"))->setTime(QTime(11, 0));
            settle();
            auto* warning = named<QLabel>(
                *editor, QStringLiteral("Choose a start time before the end time on this date."));
            QVERIFY(warning && warning->isVisible());
        } else {
            auto* days = editor->findChild<QCalendarWidget*>()->findChild<QTableView*>();
            QVERIFY(days);
            const QModelIndex cell = days->model()->index(3, 3);
            QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(cell).center());
        }
        settle();
        checkFits(*popover, *editor, *save);
    }

    // With Due Date and Reminder on, and on a desktop whose notifications are off the note saying so, the
    // popover lies inside its window at every Font Size; Save, reached there, saves and closes it.
    void wholeInsideItsWindow_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("notificationsOff");
        QTest::newRow("Quick Entry, 10 pt, notifications off") << "quick entry" << 10 << true;
        QTest::newRow("Quick Entry, 24 pt, notifications off") << "quick entry" << 24 << true;
        QTest::newRow("a row in a 380 x 500 window, notifications off") << "board" << 13 << true;
    }
    void wholeInsideItsWindow() {
        QFETCH(QString, host);
        QFETCH(int, points);
        QFETCH(bool, notificationsOff);
        SchedulerRig rig(notificationsOff ? NotificationAuthorizationStatus::denied
                                          : NotificationAuthorizationStatus::authorized);
        ReminderScheduling::setShared(rig.scheduler);
        const auto unshare = qScopeGuard([] { ReminderScheduling::setShared(nullptr); });
        // A due day a week ahead: the reminder the editor proposes lies in the future.
        QWidget* window = nullptr;
        Popover* popover = nullptr;
        std::function<bool()> saved;
        std::unique_ptr<EntryStore> store;
        std::unique_ptr<StoreHub> hub;
        std::unique_ptr<AppPreferences> preferences;
        std::unique_ptr<QuickEntryWindow> quickEntry;
        std::unique_ptr<BoardPageScene> scene;
        if (host == QLatin1String("quick entry")) {
            store = std::make_unique<EntryStore>(QStringList{}, QStringList{"Inbox 1 0 inbox - - s"});
            hub = std::make_unique<StoreHub>();
            hub->setContext(store->container, *store->context);
            preferences = std::make_unique<AppPreferences>(std::make_shared<AppPreferencesMemoryBackend>());
            preferences->setFontSize(AppPreferences::FontSize(points));
            quickEntry = std::make_unique<QuickEntryWindow>(*hub, *preferences);
            quickEntry->show();
            window = quickEntry->panel();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            quickEntry->state().setEntryType(EntryType::todo);
            QCoreApplication::processEvents();
            QuickEntryToolbar& toolbar = quickEntry->view()->toolbar();
            toolbar.showSchedule();
            QCoreApplication::processEvents();
            popover = qobject_cast<Popover*>(toolbar.schedulePopover());
            saved = [&] { return quickEntry->state().schedule().reminderDate.has_value(); };
        } else {
            scene = std::make_unique<BoardPageScene>(QStringList{"call A todo 0"},
                                                     BoardPageScene::Look{.name = QStringLiteral("Home")},
                                                     "VARNIK_UNUSED_SCENES");
            scene->open(QStringLiteral("A"), QSize(380, 500));
            window = scene->page->window();
            auto* button = scene->row("call")->findChild<TodoScheduleButton*>();
            QVERIFY(button);
            button->click();
            scene->settle();
            popover = window->findChild<Popover*>();
            saved = [&] { return scene->store["call"]->reminderDate().has_value(); };
        }
        QVERIFY(popover && popover->isVisible());
        auto* editor = popover->findChild<TodoScheduleEditor*>();
        QVERIFY(editor);
        openSections(*editor);
        auto* note = named<QLabel>(*editor, QStringLiteral("Notifications are disabled on this desktop. Your "
                                                           "reminder can still be saved. Enable them in "
                                                           "Varnik Settings → Notifications."));
        QVERIFY(note);
        QCOMPARE(note->isVisibleTo(editor), notificationsOff);
        checkWhole(*window, *popover);
        QTest::mouseClick(named<QPushButton>(*editor, QStringLiteral("Save")), Qt::LeftButton);
        QTRY_VERIFY(saved());
    }

    // In a window too low for it, the popover scrolls with the wheel over any control inside it, which keeps
    // its value: a menu button, the calendar or a time field under the pointer does not stop the scrolling,
    // so Save is reached. A time field being typed in keeps the wheel for itself.
    void theWheelScrollsThePopoverOverEveryControl_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("focused");
        QTest::newRow("Remind me menu") << "Remind me" << false;
        QTest::newRow("calendar") << "Due" << false;
        QTest::newRow("Time field") << "Time" << false;
        QTest::newRow("reminder's date and time field") << "reminder" << false;
        QTest::newRow("Time field being typed in") << "Time" << true;
    }
    void theWheelScrollsThePopoverOverEveryControl() {
        QFETCH(QString, control);
        QFETCH(bool, focused);
        BoardPageScene scene(QStringList{"call A todo 0"},
                             BoardPageScene::Look{.name = QStringLiteral("Home")}, "VARNIK_UNUSED_SCENES");
        scene.open(QStringLiteral("A"), QSize(640, 500));
        QWidget* window = scene.page->window();
        auto* button = scene.row("call")->findChild<TodoScheduleButton*>();
        QVERIFY(button);
        button->click();
        scene.settle();
        auto* popover = window->findChild<Popover*>();
        QVERIFY(popover && popover->isVisible());
        auto* editor = popover->findChild<TodoScheduleEditor*>();
        QVERIFY(editor);
        openSections(*editor);
        named<QCheckBox>(*editor, QStringLiteral("Include Time"))->click();
        scene.settle();
        QWidget* target = nullptr;
        std::function<QString()> value;
        if (control == QLatin1String("Remind me")) {
            auto* menu = editor->findChild<QComboBox*>();
            target = menu;
            value = [menu] { return menu->currentText(); };
        } else if (control == QLatin1String("Due")) {
            auto* calendar = editor->findChild<QCalendarWidget*>();
            target = calendar->findChild<QTableView*>()->viewport();
            value = [calendar] {
                return QStringLiteral("%1-%2").arg(calendar->yearShown()).arg(calendar->monthShown());
            };
        } else {
            if (control == QLatin1String("reminder")) {
                // The custom date and time, the menu's last item.
                auto* menu = editor->findChild<QComboBox*>();
                menu->setCurrentIndex(menu->count() - 1);
                scene.settle();
            }
            auto* field = control == QLatin1String("reminder")
                              ? static_cast<QDateTimeEdit*>(editor->findChild<ReminderDateTimeField*>())
                              : named<QDateTimeEdit>(*editor, control);
            target = field;
            value = [field] { return field->dateTime().toString(Qt::ISODate); };
        }
        QVERIFY(target && target->isVisible());
        // Nor does the wheel give it the keyboard, after which it would take the wheel for itself.
        for (const QWidget* part = target; part != editor; part = part->parentWidget())
            QVERIFY(part->focusPolicy() != Qt::WheelFocus);
        auto* scroll = popover->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the popover does not scroll in the window");
        scroll->ensureWidgetVisible(target, 0, 0);
        QCoreApplication::processEvents();
        if (focused) {
            // Clicked into its hours, as a person does before typing.
            popover->activateWindow();
            auto* text = target->findChild<QLineEdit*>();
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(4, text->height() / 2));
            QTRY_VERIFY(target->hasFocus());
        }
        // Downward, unless the popover is at its end already.
        const bool down = bar->value() < bar->maximum();
        const int before = bar->value();
        const QString valueBefore = value();
        const QPoint global = target->mapToGlobal(target->rect().center());
        QWidget* under = popover->childAt(popover->mapFromGlobal(global));
        QVERIFY(under && (under == target || target->isAncestorOf(under)));
        QWheelEvent wheel(under->mapFromGlobal(global), global, QPoint(), QPoint(0, down ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &wheel);
        QCoreApplication::processEvents();
        if (focused) {
            QCOMPARE(bar->value(), before); // the field's own
            return;
        }
        QVERIFY2(bar->value() != before,
                 qPrintable(QStringLiteral("the wheel over %1 did not scroll the popover").arg(control)));
        QCOMPARE(value(), valueBefore);
    }

    // The other popovers, opened from a button at the bottom of a small window, lie inside the window with
    // their buttons.
    void everyPopoverLiesInsideItsWindow_data() {
        QTest::addColumn<QString>("popover");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("Insert Table") << "table size" << QStringList{"Cancel", "Insert"};
        QTest::newRow("board icon and colour") << "board appearance" << QStringList{};
        QTest::newRow("shortcut chooser") << "shortcut" << QStringList{"Use Shortcut"};
    }
    void everyPopoverLiesInsideItsWindow() {
        QFETCH(QString, popover);
        QFETCH(QStringList, buttons);
        QWidget window;
        window.resize(380, 300);
        auto* anchor = new QPushButton(QStringLiteral("Open"), &window);
        anchor->move(20, 300 - anchor->sizeHint().height() - 4);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Popover* shown = nullptr;
        if (popover == QLatin1String("table size")) {
            shown = new TableSizePopover({.initial = {}}, &window);
            shown->showAt(anchor);
        } else if (popover == QLatin1String("board appearance")) {
            auto* appearance = new BoardAppearancePopover({}, &window);
            appearance->setBoard(std::nullopt, std::nullopt, QStringLiteral("tray"));
            appearance->popup(*anchor);
            shown = appearance;
        } else {
            auto* chooser = new ShortcutChoicePanel(&window);
            chooser->popUp(anchor);
            shown = chooser;
        }
        QCoreApplication::processEvents();
        QVERIFY(shown->isVisible());
        checkWhole(window, *shown, buttons);
        shown->hide();
    }
};

VARNIK_WIDGET_TEST_MAIN(TodoSchedulePopoverTests)
#include "tst_todo_schedule_popover.moc"
