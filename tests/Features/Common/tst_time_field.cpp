// A time is typed as a person writes it, in each time field of the schedule editor and in its reminder's
// date and time: after a click or Home the digits fill the hours, then the minutes; a whole time typed over
// the selected field replaces it; a double-clicked minutes part takes the digits alone. The keys come as a
// keyboard sends them, with Shift pressed alone before ":" and released after it.

#include "App/AppTestSupport.h"
#include "Features/Common/TimeField.h"
#include "Features/EntryRows/TodoScheduleEditor.h"
#include "Shared/CalendarDays.h"
#include "Support/KeyboardTyping.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimeEdit>

using namespace varnik;

namespace {

const QDate day(2031, 5, 20);

QTimeEdit* timeField(const TodoScheduleEditor& editor, const QString& name) {
    for (QTimeEdit* each : editor.findChildren<QTimeEdit*>()) {
        if (each->accessibleName() == name)
            return each;
    }
    return nullptr;
}

// A step as a person takes it: "click" (at the end of the text), "double-click minutes", "Home", "End",
// "Backspace", "select all" (Ctrl+A), "Up"; anything else is typed as a keyboard sends it.
void take(QDateTimeEdit* field, const QString& step) {
    auto* line = field->findChild<QLineEdit*>();
    if (step == QLatin1String("click")) {
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 4, line->height() / 2));
    } else if (step == QLatin1String("double-click minutes")) {
        // Within the last digit of the text.
        const QString text = line->text();
        const QPoint last(line->fontMetrics().horizontalAdvance(text.left(text.size() - 1)) + 4,
                          line->height() / 2);
        QTest::mouseDClick(line, Qt::LeftButton, {}, last);
    } else if (step == QLatin1String("Home")) {
        QTest::keyClick(field, Qt::Key_Home);
    } else if (step == QLatin1String("End")) {
        QTest::keyClick(field, Qt::Key_End);
    } else if (step == QLatin1String("Backspace")) {
        QTest::keyClick(field, Qt::Key_Backspace);
    } else if (step == QLatin1String("Up")) {
        QTest::keyClick(field, Qt::Key_Up);
    } else if (step == QLatin1String("select all")) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    } else {
        test::typeAsKeyboard(field, step);
    }
}

} // namespace

class TimeFieldTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedTimes_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QTime>("shown");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QTime>("expected");
        const QTime afternoon(15, 30);
        const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        row("Home, the hours") << "en_GB" << afternoon << QStringList{"Home", "10"} << QTime(10, 30);
        row("a click, the hours") << "en_GB" << afternoon << QStringList{"click", "10"} << QTime(10, 30);
        row("a click, hours and minutes")
            << "en_GB" << afternoon << QStringList{"click", "0945"} << QTime(9, 45);
        row("Home, one digit") << "en_GB" << afternoon << QStringList{"Home", "7"} << QTime(7, 30);
        row("Home, a separator ends the hours")
            << "en_GB" << afternoon << QStringList{"Home", "7:5"} << QTime(7, 5);
        row("all selected, a whole time")
            << "en_GB" << afternoon << QStringList{"select all", "18:30"} << QTime(18, 30);
        row("all selected, one digit of hours before the colon")
            << "en_GB" << afternoon << QStringList{"select all", "9:05"} << QTime(9, 5);
        row("all selected, a dot between hours and minutes")
            << "en_GB" << afternoon << QStringList{"select all", "18.30"} << QTime(18, 30);
        row("all selected, digits alone")
            << "en_GB" << afternoon << QStringList{"select all", "1830"} << QTime(18, 30);
        row("all selected, a digit past the hours starts the minutes")
            << "en_GB" << afternoon << QStringList{"select all", "25"} << QTime(2, 5);
        row("what has no place in a time is ignored")
            << "en_GB" << afternoon << QStringList{"select all", "1x8:3q0"} << QTime(18, 30);
        row("Backspace takes back a digit")
            << "en_GB" << afternoon << QStringList{"Home", "18", "Backspace", "2"} << QTime(12, 30);
        row("a click starts again at the hours")
            << "en_GB" << afternoon << QStringList{"Home", "10", "click", "8"} << QTime(8, 30);
        row("End starts again at the hours")
            << "en_GB" << afternoon << QStringList{"Home", "1045", "End", "9"} << QTime(9, 45);
        row("a double-clicked minutes part alone")
            << "en_GB" << afternoon << QStringList{"double-click minutes", "45"} << QTime(15, 45);
        row("the arrow keys still step")
            << "en_GB" << afternoon << QStringList{"Home", "Up"} << QTime(16, 30);
        row("12-hour, the half of the day stays")
            << "en_US" << afternoon << QStringList{"Home", "10"} << QTime(22, 30);
        row("12-hour, a marker") << "en_US" << afternoon << QStringList{"select all", "9:15 am"}
                                 << QTime(9, 15);
        row("12-hour, a 24-hour time")
            << "en_US" << afternoon << QStringList{"select all", "18:30"} << QTime(18, 30);
        row("12-hour, the half of the day stays after a colon")
            << "en_US" << afternoon << QStringList{"select all", "11:45"} << QTime(23, 45);
        row("12-hour, a dot") << "en_US" << afternoon << QStringList{"select all", "9.05"} << QTime(21, 5);
        row("12-hour, a letter of a marker")
            << "en_US" << afternoon << QStringList{"select all", "1:45a"} << QTime(1, 45);
        row("12-hour, a marker in capitals")
            << "en_US" << QTime(9, 0) << QStringList{"select all", "1:45 PM"} << QTime(13, 45);
        // An hour of 0 is just after midnight whichever half the field showed; 12 keeps the half shown.
        const QTime morning(9, 0);
        const struct {
            const char* typed;
            QTime fromAfternoon;
            QTime fromMorning;
        } hours[] = {
            {"0:00", QTime(0, 0), QTime(0, 0)},      {"0:15", QTime(0, 15), QTime(0, 15)},
            {"00:15", QTime(0, 15), QTime(0, 15)},   {"0015", QTime(0, 15), QTime(0, 15)},
            {"0", QTime(0, 30), QTime(0, 0)},        {"12:15", QTime(12, 15), QTime(0, 15)},
            {"23:59", QTime(23, 59), QTime(23, 59)}, {"0:15 pm", QTime(12, 15), QTime(12, 15)},
            {"0:15 am", QTime(0, 15), QTime(0, 15)}, {"12:15 am", QTime(0, 15), QTime(0, 15)},
        };
        for (const auto& each : hours) {
            const QString typed = QLatin1String(each.typed);
            QTest::addRow("12-hour, PM shown, %s", each.typed)
                << "en_US" << afternoon << QStringList{"select all", typed} << each.fromAfternoon;
            QTest::addRow("12-hour, AM shown, %s", each.typed)
                << "en_US" << morning << QStringList{"select all", typed} << each.fromMorning;
        }
        row("24-hour, an hour of 0") << "en_GB" << afternoon << QStringList{"select all", "0:15"}
                                     << QTime(0, 15);
    }
    void typedTimes() {
        QFETCH(QString, locale);
        QFETCH(QTime, shown);
        QFETCH(QStringList, steps);
        QFETCH(QTime, expected);
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        TodoScheduleEditor::Options options;
        options.original.dueDate = CalendarDays::timestampOfLocal(day, shown, QTimeZone::systemTimeZone());
        TodoScheduleEditor editor(options);
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QTimeEdit* field = timeField(editor, QStringLiteral("Time"));
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->time(), shown);
        QTest::mouseClick(field->findChild<QLineEdit*>(), Qt::LeftButton);
        QVERIFY(field->hasFocus());
        for (const QString& step : steps)
            take(field, step);
        QCOMPARE(field->time(), expected);
        // The schedule holds what the field shows, also once the field is left.
        field->clearFocus();
        QCOMPARE(field->time(), expected);
        QCOMPARE(CalendarDays::localTime(*editor.draft().dueDate, QTimeZone::systemTimeZone()), expected);
    }

    // The time window's Start and End take typed times the same way as the due time.
    void everyFieldOfTheEditor_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Start") << "Start";
        QTest::newRow("End") << "End";
    }
    void everyFieldOfTheEditor() {
        QFETCH(QString, name);
        const QLocale previous;
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        const QTimeZone zone = QTimeZone::systemTimeZone();
        TodoScheduleEditor::Options options;
        options.original.dueStartDate = CalendarDays::timestampOfLocal(day, QTime(9, 0), zone);
        options.original.dueDate = CalendarDays::timestampOfLocal(day, QTime(17, 0), zone);
        TodoScheduleEditor editor(options);
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QTimeEdit* field = timeField(editor, name);
        QVERIFY(field && field->isVisible());
        const auto edited = [&] {
            const TodoSchedule draft = editor.draft();
            return CalendarDays::localTime(
                name == QLatin1String("Start") ? *draft.dueStartDate : *draft.dueDate, zone);
        };
        QTest::mouseClick(field->findChild<QLineEdit*>(), Qt::LeftButton);
        take(field, QStringLiteral("Home"));
        take(field, QStringLiteral("10"));
        QCOMPARE(edited(), QTime(10, 0));
        take(field, QStringLiteral("select all"));
        take(field, QStringLiteral("12:45"));
        field->clearFocus();
        QCOMPARE(edited(), QTime(12, 45));
    }

    // "am" and "pm" typed after a time set the half of the day in every time field, on the 12-hour clock and
    // on the 24-hour clock alike; without one, a 24-hour clock takes the hours as typed. The fields: the due
    // time, the window's Start and End and the reminder (the schedule editor, which Quick Entry shows too),
    // the reminder's whole text typed over its selection, and a field alone, as Settings shows the default
    // reminder time.
    void markersInEveryField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("expected");
        const struct {
            const char* typed;
            QTime expected;
        } times[] = {
            {"7:45 am", QTime(7, 45)},  {"7:45 pm", QTime(19, 45)},  {"7:45 AM", QTime(7, 45)},
            {"7:45 PM", QTime(19, 45)}, {"7:45 a.m.", QTime(7, 45)}, {"7:45 p.m.", QTime(19, 45)},
            {"12:15 am", QTime(0, 15)}, {"12:15 pm", QTime(12, 15)}, {"0:15 pm", QTime(12, 15)},
        };
        for (const char* field : {"Time", "Start", "End", "Remind me", "Remind me, whole", "alone"}) {
            for (const char* locale : {"en_GB", "en_US"}) {
                for (const auto& each : times) {
                    QTest::addRow("%s, %s, %s", field, locale, each.typed)
                        << field << locale << each.typed << each.expected;
                }
            }
            // Without a marker the 24-hour clock takes the hours as typed.
            QTest::addRow("%s, en_GB, 7:45", field) << field << "en_GB"
                                                    << "7:45" << QTime(7, 45);
            QTest::addRow("%s, en_GB, 19:45", field) << field << "en_GB"
                                                     << "19:45" << QTime(19, 45);
        }
    }
    void markersInEveryField() {
        QFETCH(QString, field);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QTime, expected);
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        const QTimeZone zone = QTimeZone::systemTimeZone();
        // Shown in the afternoon, where a 12-hour time typed without a marker would stay.
        const QTime shown(15, 30);
        TodoScheduleEditor::Options options;
        if (field == QLatin1String("Start") || field == QLatin1String("End")) {
            // A window of the whole day, which every typed Start and End keeps valid.
            options.original.dueStartDate = CalendarDays::timestampOfLocal(day, QTime(0, 0), zone);
            options.original.dueDate = CalendarDays::timestampOfLocal(day, QTime(23, 59), zone);
        } else if (field.startsWith(QLatin1String("Remind me"))) {
            options.original.reminderDate = CalendarDays::timestampOfLocal(day, shown, zone);
        } else {
            options.original.dueDate = CalendarDays::timestampOfLocal(day, shown, zone);
        }
        TodoScheduleEditor editor(options);
        TimeField alone;
        alone.setTime(shown);
        QWidget& window = field == QLatin1String("alone") ? static_cast<QWidget&>(alone) : editor;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QDateTimeEdit* edit = nullptr;
        for (QDateTimeEdit* each : window.findChildren<QDateTimeEdit*>()) {
            if (field.startsWith(each->accessibleName()) && !each->accessibleName().isEmpty())
                edit = each;
        }
        if (field == QLatin1String("alone"))
            edit = &alone;
        QVERIFY(edit && edit->isVisible());
        QTest::mouseClick(edit->findChild<QLineEdit*>(), Qt::LeftButton);
        QVERIFY(edit->hasFocus());
        take(edit,
             field == QLatin1String("Remind me") ? QStringLiteral("click") : QStringLiteral("select all"));
        take(edit, typed);
        edit->clearFocus();
        const TodoSchedule draft = editor.draft();
        const QTime stored = field == QLatin1String("alone") ? alone.time()
                             : field == QLatin1String("Start")
                                 ? CalendarDays::localTime(*draft.dueStartDate, zone)
                             : field.startsWith(QLatin1String("Remind me"))
                                 ? CalendarDays::localTime(*draft.reminderDate, zone)
                                 : CalendarDays::localTime(*draft.dueDate, zone);
        QCOMPARE(stored, expected);
    }

    // The reminder's date and time field takes digits typed after a click or Home as its time, on the day it
    // shows; a whole time typed over the selected field replaces the time alone.
    void theReminderField_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QTime>("expected");
        for (const char* locale : {"en_GB", "en_US"}) {
            const auto row = [locale](const char* name) -> QTestData& {
                return QTest::newRow(
                    qPrintable(QLatin1String(locale) + QStringLiteral(": ") + QLatin1String(name)));
            };
            row("Home, the hours") << locale << QStringList{"Home", "10"} << QTime(10, 30);
            row("a click, hours and minutes") << locale << QStringList{"click", "0945"} << QTime(9, 45);
            row("a click, hours, a colon and minutes")
                << locale << QStringList{"click", "7:05"} << QTime(7, 5);
            row("a click, hours, a dot and minutes") << locale << QStringList{"click", "7.05"} << QTime(7, 5);
            row("all selected, a whole time")
                << locale << QStringList{"select all", "18:30"} << QTime(18, 30);
            row("all selected, a time with a dot")
                << locale << QStringList{"select all", "08.00"} << QTime(8, 0);
        }
    }
    void theReminderField() {
        QFETCH(QString, locale);
        QFETCH(QStringList, steps);
        QFETCH(QTime, expected);
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        const QTimeZone zone = QTimeZone::systemTimeZone();
        TodoScheduleEditor::Options options;
        // In the morning, where a 12-hour time typed without a marker stays.
        options.original.reminderDate = CalendarDays::timestampOfLocal(day, QTime(8, 30), zone);
        TodoScheduleEditor editor(options);
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QDateTimeEdit* field = nullptr;
        for (QDateTimeEdit* each : editor.findChildren<QDateTimeEdit*>()) {
            if (each->accessibleName() == QStringLiteral("Remind me"))
                field = each;
        }
        QVERIFY(field && field->isVisible());
        QTest::mouseClick(field->findChild<QLineEdit*>(), Qt::LeftButton);
        QVERIFY(field->hasFocus());
        for (const QString& step : steps)
            take(field, step);
        field->clearFocus();
        QCOMPARE(CalendarDays::localDateTime(*editor.draft().reminderDate, zone), QDateTime(day, expected));
    }
};

VARNIK_WIDGET_TEST_MAIN(TimeFieldTests)
#include "tst_time_field.moc"
