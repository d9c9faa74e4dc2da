// A todo's schedule popover stays as tall as its content on every change inside it: nothing is squeezed, the
// bottom margin is shown, and a press on Save is not moved away from under the pointer before its release,
// so one click saves what the editor shows.
#include "App/AppTestSupport.h"
#include "Features/Board/BoardPageScene.h"
#include "Features/Common/Popover.h"
#include "Features/Common/ToggleSwitchButton.h"
#include "Features/EntryRows/TodoScheduleButton.h"
#include "Features/EntryRows/TodoScheduleEditor.h"
#include "Shared/CalendarDays.h"
#include "Support/NamedControl.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

using namespace varnik;
using namespace varnik::test;

namespace {

// The editor fills the popover inside its frame at exactly its ideal height for its width, so its bottom
// margin below the buttons is shown in full.
void checkFits(const Popover& popover, const TodoScheduleEditor& editor, const QPushButton& save) {
    const int ideal =
        editor.hasHeightForWidth() ? editor.heightForWidth(editor.width()) : editor.sizeHint().height();
    QCOMPARE(editor.height(), ideal);
    QCOMPARE(editor.geometry().bottom(), popover.contentsRect().bottom());
    QCOMPARE(save.mapTo(&editor, QPoint(0, save.height())).y() + 18, editor.height());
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
};

VARNIK_WIDGET_TEST_MAIN(TodoSchedulePopoverTests)
#include "tst_todo_schedule_popover.moc"
