// The reminder's date and time is typed as a person writes it: whole in the locale's form, or a time or a
// date alone; text that names no moment is refused where it can be seen.

#include "App/AppTestSupport.h"
#include "Features/Common/DateTexts.h"
#include "Features/EntryRows/ReminderDateTimeText.h"
#include "Features/EntryRows/TodoScheduleEditor.h"
#include "Shared/CalendarDays.h"
#include "Shared/Timestamp.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace varnik;

namespace {

const QDateTime current(QDate(2031, 5, 20), QTime(14, 5));

QLineEdit* lineOf(QDateTimeEdit* field) {
    return field->findChild<QLineEdit*>();
}

bool isShown(const QWidget& editor, const QString& text) {
    for (const QLabel* label : editor.findChildren<QLabel*>()) {
        if (label->text().startsWith(text))
            return label->isVisibleTo(&editor);
    }
    return false;
}

} // namespace

class ReminderDateTimeFieldTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedTexts_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime none;
        QTest::newRow("US, the field's form")
            << "en_US"
            << "Jun 3, 2031, 9:30 AM" << QDateTime(QDate(2031, 6, 3), QTime(9, 30));
        QTest::newRow("US, the short form")
            << "en_US"
            << "6/3/2031 9:30 PM" << QDateTime(QDate(2031, 6, 3), QTime(21, 30));
        QTest::newRow("US, a time alone keeps the day") << "en_US"
                                                        << "09:30" << QDateTime(current.date(), QTime(9, 30));
        QTest::newRow("US, a date alone keeps the time")
            << "en_US"
            << "Jun 3, 2031" << QDateTime(QDate(2031, 6, 3), current.time());
        QTest::newRow("UK, the field's form")
            << "en_GB"
            << "3 Jun 2031, 09:30" << QDateTime(QDate(2031, 6, 3), QTime(9, 30));
        QTest::newRow("UK, a time alone with a dot") << "en_GB"
                                                     << "08.00" << QDateTime(current.date(), QTime(8, 0));
        QTest::newRow("UK, the field's form with a dot")
            << "en_GB"
            << "3 Jun 2031, 09.30" << QDateTime(QDate(2031, 6, 3), QTime(9, 30));
        QTest::newRow("US, the short form with a dot")
            << "en_US"
            << "6/3/2031 9.30 PM" << QDateTime(QDate(2031, 6, 3), QTime(21, 30));
        QTest::newRow("Germany, the short form")
            << "de_DE"
            << "03.06.2031 09:30" << QDateTime(QDate(2031, 6, 3), QTime(9, 30));
        QTest::newRow("no moment") << "en_US"
                                   << "next tuesday" << none;
        QTest::newRow("an hour past the day") << "en_US"
                                              << "25:30" << none;
        QTest::newRow("a day past the month") << "en_GB"
                                              << "31 Jun 2031, 09:30" << none;
        QTest::newRow("nothing") << "en_US"
                                 << "  " << none;
    }
    void typedTexts() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QDateTime, expected);
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        const auto parsed = ReminderDateTimeText::parse(typed, current, DateTexts::dateFieldFormat(),
                                                        DateTexts::timeFieldFormat());
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(parsed->date(), expected.date());
            QCOMPARE(parsed->time(), expected.time());
        }
    }

    // In the schedule editor: what is typed becomes the reminder on Return, on Tab, when the field is left
    // and on Save, and that is what is saved; a text that names no moment stays in the field, in red, with
    // the reason beneath, and Save waits.
    void typingIntoTheEditor_data() {
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime whole(QDate(2031, 6, 3), QTime(9, 30));
        const QDateTime time(current.date(), QTime(9, 30));
        for (const QString ending : {"Return", "Tab", "another field", "Save"}) {
            const auto row = [&ending](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(ending + QStringLiteral(": ") + QLatin1String(name)));
            };
            row("the whole text replaced by a date and time")
                << true << "Jun 3, 2031, 9:30 AM" << ending << whole;
            row("the whole text replaced by a time") << true << "09:30" << ending << time;
            row("the whole text replaced by a time with a dot") << true << "09.30" << ending << time;
            row("refused") << true << "Jun 31, 2031, 9:30 AM" << ending << QDateTime();
        }
    }
    void typingIntoTheEditor() {
        QFETCH(bool, selectAll);
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(QDateTime, expected);
        const QLocale previous;
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const Timestamp original = *CalendarDays::timestampOfLocal(current.date(), current.time(), zone);
        std::optional<TodoSchedule> saved;
        int saves = 0;
        TodoScheduleEditor::Options options;
        options.original.reminderDate = original;
        options.onSave = [&](const TodoSchedule& schedule) {
            ++saves;
            saved = schedule;
            return Status();
        };
        TodoScheduleEditor editor(options);
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QDateTimeEdit* field = nullptr;
        for (QDateTimeEdit* each : editor.findChildren<QDateTimeEdit*>()) {
            if (each->accessibleName() == QStringLiteral("Remind me"))
                field = each;
        }
        QPushButton* save = nullptr;
        for (QPushButton* each : editor.findChildren<QPushButton*>()) {
            if (each->text() == QStringLiteral("Save"))
                save = each;
        }
        QVERIFY(field && field->isVisible() && save);
        field->setFocus();
        QVERIFY(field->hasFocus());
        // The keys reach the field as the focus sends them, never its line edit directly.
        if (selectAll)
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, typed);
        if (ending == QLatin1String("Return")) {
            QTest::keyClick(field, Qt::Key_Return);
        } else if (ending == QLatin1String("Tab")) {
            QTest::keyClick(field, Qt::Key_Tab);
            QVERIFY(!field->hasFocus());
        } else if (ending == QLatin1String("another field")) {
            editor.findChild<QComboBox*>()->setFocus(Qt::MouseFocusReason);
            QVERIFY(!field->hasFocus());
        } else if (expected.isValid()) {
            QTest::mouseClick(save, Qt::LeftButton);
        }
        if (expected.isValid()) {
            QCOMPARE(CalendarDays::localDateTime(*editor.draft().reminderDate, zone), expected);
            QVERIFY(!isShown(editor, QStringLiteral("Type a date and time like")));
            if (saves == 0)
                QTest::mouseClick(save, Qt::LeftButton);
            QCOMPARE(saves, 1);
            QVERIFY(saved && saved->reminderDate);
            QCOMPARE(CalendarDays::localDateTime(*saved->reminderDate, zone), expected);
            return;
        }
        QCOMPARE(*editor.draft().reminderDate, original);
        QCOMPARE(lineOf(field)->text(), typed);
        QVERIFY(isShown(editor, QStringLiteral("Type a date and time like")));
        QVERIFY(!save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(lineOf(field)->text(), typed);
        QCOMPARE(saves, 0);
    }
};

VARNIK_WIDGET_TEST_MAIN(ReminderDateTimeFieldTests)
#include "tst_reminder_date_time_field.moc"
