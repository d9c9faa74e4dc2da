// The reminder's date and time is typed as a person writes it: whole in the locale's form, or a time or a
// date alone; text that names no moment is refused where it can be seen.

#include "App/AppTestSupport.h"
#include "Features/Common/DateTexts.h"
#include "Features/EntryRows/ReminderDateTimeText.h"
#include "Features/EntryRows/TodoScheduleEditor.h"
#include "Shared/CalendarDays.h"
#include "Shared/Timestamp.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace varnik;

namespace {

// Supplies whatever half the typed text leaves out: "09:30" becomes 20 May 2031 at 09:30, and "Jun
// 3, 2031" becomes that day at 14:05.
const QDateTime current(QDate(2031, 5, 20), QTime(14, 5));

// The line edit inside the field holds the raw text and the text colour. Tests read from it, but
// send their keys to the field.
QLineEdit* lineOf(QDateTimeEdit* field) {
    return field->findChild<QLineEdit*>();
}

const QColor refusedRed(0xff, 0x3b, 0x30);

// A refusal is recognised by its colour alone, compared exactly, so the editor's red and the
// constant above have to change together.
bool isRefused(QDateTimeEdit* field) {
    return lineOf(field)->palette().color(QPalette::Text) == refusedRed;
}

// Returns null when no field carries the accessible name, so callers verify the pointer before
// using it.
QDateTimeEdit* fieldNamed(const QWidget& editor, const QString& name) {
    for (QDateTimeEdit* each : editor.findChildren<QDateTimeEdit*>()) {
        if (each->accessibleName() == name)
            return each;
    }
    return nullptr;
}

QPushButton* buttonNamed(const QWidget& editor, const QString& text) {
    for (QPushButton* each : editor.findChildren<QPushButton*>()) {
        if (each->text() == text)
            return each;
    }
    return nullptr;
}

// Matches the beginning of the label, so a message may go on with an example or other detail. The
// first match decides. A label that doesn't exist counts as not shown, which means a reworded
// message would let the negative checks pass unnoticed; the positive checks on the same text guard
// against that.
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
        // An invalid date and time marks the rows whose text has to be refused.
        const QDateTime none;
        QTest::newRow("US, the field's form")
            << "en_US"
            << "Jun 3, 2031, 9:30 AM" << QDateTime(QDate(2031, 6, 3), QTime(9, 30));
        // The US order puts the month first, so 6/3 is 3 June, and 9:30 PM is 21:30.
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
        // The dot is accepted between hour and minute even where the locale writes a colon.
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
        // June has 30 days. The text has to be refused, not rolled over to 1 July.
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
        // The field formats below are requested without naming a locale, so the default has to be
        // switched before they are read. The guard puts the previous one back even when a failed
        // comparison leaves the function early; otherwise later rows would run in the wrong
        // locale.
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        const auto parsed = ReminderDateTimeText::parse(typed, current, DateTexts::dateFieldFormat(),
                                                        DateTexts::timeFieldFormat());
        // Refused rows end here, since an invalid expectation must meet an empty result.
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
        // Four endings times four texts give sixteen rows, so each way of leaving the field is
        // tried with accepted and refused text alike.
        for (const QString ending : {"Return", "Tab", "another field", "Save"}) {
            // The return type is spelled out because a plain lambda would return the row by value,
            // while the values have to be streamed into the row that Qt Test keeps.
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
        // The reminder starts at 14:05 on 20 May 2031, which is why a time typed alone is expected
        // on that day. The same zone turns timestamps back into local time below, so the result
        // doesn't depend on the machine's zone.
        const Timestamp original = *CalendarDays::timestampOfLocal(current.date(), current.time(), zone);
        std::optional<TodoSchedule> saved;
        int saves = 0;
        TodoScheduleEditor::Options options;
        options.original.reminderDate = original;
        // Saves are counted as well as kept, so that a single action saving twice is noticed.
        options.onSave = [&](const TodoSchedule& schedule) {
            ++saves;
            saved = schedule;
            return Status();
        };
        TodoScheduleEditor editor(options);
        editor.show();
        editor.activateWindow();
        // Keyboard focus exists only in an active window. Without this wait the focus checks, and
        // the endings that work by losing focus, would be unreliable.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QDateTimeEdit* field = fieldNamed(editor, QStringLiteral("Remind me"));
        QPushButton* save = buttonNamed(editor, QStringLiteral("Save"));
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
            // Moves the focus as a mouse click would, without opening the combo box's list.
            editor.findChild<QComboBox*>()->setFocus(Qt::MouseFocusReason);
            QVERIFY(!field->hasFocus());
        } else if (expected.isValid()) {
            // Nothing has ended the typing yet, so this one click has to take the text and save
            // it. The refused row skips it and clicks Save further down, once the refusal has been
            // checked.
            QTest::mouseClick(save, Qt::LeftButton);
        }
        if (expected.isValid()) {
            QCOMPARE(CalendarDays::localDateTime(*editor.draft().reminderDate, zone), expected);
            QVERIFY(!isShown(editor, QStringLiteral("Type a date and time like")));
            // With "Save" as the ending the schedule is already saved, and another click would
            // raise the count to 2.
            if (saves == 0)
                QTest::mouseClick(save, Qt::LeftButton);
            QCOMPARE(saves, 1);
            QVERIFY(saved && saved->reminderDate);
            QCOMPARE(CalendarDays::localDateTime(*saved->reminderDate, zone), expected);
            return;
        }
        // From here on the text was refused, and the draft must still hold the original reminder.
        // In the "Save" row no ending key or click has been sent at this point, so the message and
        // the disabled button have to come from the typing alone.
        QCOMPARE(*editor.draft().reminderDate, original);
        QCOMPARE(lineOf(field)->text(), typed);
        QVERIFY(isShown(editor, QStringLiteral("Type a date and time like")));
        QVERIFY(!save->isEnabled());
        // A click on the disabled button must neither save nor replace the refused text with the
        // old value.
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(lineOf(field)->text(), typed);
        QCOMPARE(saves, 0);
    }

    // A field that refuses what was typed (shown in red, Save waiting) takes that back as soon as it is given
    // a value by any way; its calendar never takes the red.
    void aRefusalEndsWithAValue_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");  // refused
        QTest::addColumn<QString>("ending"); // how the typing ends: "Tab" or nothing
        QTest::addColumn<QString>("path");   // how the field is given a value
        // The hour 13 contradicts the marker, so the text is refused although 13:00 by itself is a
        // time of day.
        const QString hourWithMarker = QStringLiteral("13:00 pm");
        for (const char* path : {"another day in the calendar", "the same day in the calendar", "stepping",
                                 "a preset and back", "typing a whole moment"}) {
            QTest::addRow("reminder, an hour past the day, %s", path) << "Remind me"
                                                                      << "Dec 18, 2026, 25:00"
                                                                      << "Tab" << QString::fromLatin1(path);
        }
        // These rows have no ending: the field keeps the focus and has to turn red during the
        // typing. Backspace appears only in such rows, because it continues the same typing.
        for (const char* path : {"another day in the calendar", "stepping", "Backspace"})
            QTest::addRow("reminder, a marker after 13 typed at the caret, %s", path)
                << "Remind me" << hourWithMarker << "" << QString::fromLatin1(path);
        for (const char* field : {"Time", "Start", "End"}) {
            for (const char* path : {"stepping", "Backspace"})
                QTest::addRow("%s, a marker after 13, %s", field, path)
                    << QString::fromLatin1(field) << hourWithMarker << "" << QString::fromLatin1(path);
        }
    }
    void aRefusalEndsWithAValue() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(QString, path);
        const QLocale previous;
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        const QTimeZone zone = QTimeZone::systemTimeZone();
        // Due at 20:00 on 20 May 2031. Offsets from it are in seconds: the start is ten hours
        // earlier, and the reminder three days earlier plus one minute, which keeps it off a whole
        // number of days before the due time.
        const Timestamp due = *CalendarDays::timestampOfLocal(QDate(2031, 5, 20), QTime(20, 0), zone);
        TodoScheduleEditor::Options options;
        options.original.dueDate = due;
        // The "Time" rows run without a start date; the "Start", "End" and "Remind me" rows have
        // one.
        if (field != QLatin1String("Time"))
            options.original.dueStartDate = due - 10 * 3600;
        options.original.reminderDate = due - 86400 * 3 + 60;
        TodoScheduleEditor editor(options);
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QDateTimeEdit* edit = fieldNamed(editor, field);
        QPushButton* save = buttonNamed(editor, QStringLiteral("Save"));
        QVERIFY(edit && edit->isVisible() && save && save->isEnabled());
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        // A comma marks a whole moment, which replaces everything in the field. The short text is
        // typed at the start instead, with the existing text left in place.
        if (typed.contains(QLatin1Char(',')))
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        else
            QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, typed);
        if (ending == QLatin1String("Tab"))
            QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY2(isRefused(edit), qPrintable(lineOf(edit)->text()));
        QVERIFY(!save->isEnabled());
        // The popup calendar belongs to the field and could inherit its palette, so colouring the
        // field must not reach it. A field without a popup has no calendar to ask.
        if (edit->calendarPopup())
            QVERIFY(edit->calendarWidget()->palette().color(QPalette::Text) != refusedRed);

        // The date the field still holds despite the refused text. The calendar paths count from
        // it.
        const QDate shown = edit->date();
        if (path == QLatin1String("another day in the calendar")) {
            edit->calendarWidget()->setSelectedDate(shown.addDays(2));
            QCOMPARE(edit->date(), shown.addDays(2));
        } else if (path == QLatin1String("the same day in the calendar")) {
            // Selecting the date that is already selected signals no change, so the click is
            // emitted by hand. Picking the same day again must still clear the refusal.
            edit->calendarWidget()->setSelectedDate(shown);
            Q_EMIT edit->calendarWidget()->clicked(shown);
        } else if (path == QLatin1String("stepping")) {
            // Rows that ended with Tab have moved the focus away, so it is brought back before the
            // key is sent.
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Up);
        } else if (path == QLatin1String("Backspace")) {
            // One press for each character of " pm", the end of what was typed. The refusal has to
            // lift as the text is edited, with no Tab or Return.
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else if (path == QLatin1String("a preset and back")) {
            auto* preset = editor.findChild<QComboBox*>();
            // The first preset hides the field while it is still refused, and the last one shows
            // it again. It has to come back with a value, not with the old red text.
            preset->setCurrentIndex(0);
            QVERIFY(!edit->isVisible());
            preset->setCurrentIndex(preset->count() - 1);
            QVERIFY(edit->isVisible());
        } else {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("Dec 20, 2026, 8:10 PM"));
            QTest::keyClick(edit, Qt::Key_Tab);
        }
        // Each path has to clear all three signs together: the red, the message and the disabled
        // Save button.
        QVERIFY2(!isRefused(edit), qPrintable(lineOf(edit)->text()));
        QVERIFY(!isShown(editor, QStringLiteral("Type a date and time like")));
        QVERIFY(save->isEnabled());
        // The field shows the value it holds.
        QCOMPARE(lineOf(edit)->text(), edit->locale().toString(edit->dateTime(), edit->displayFormat()));
    }

    // "Choose a reminder in the future." follows the typing: it goes as soon as the typed text names a
    // moment in the future, before the text is taken.
    void thePastReminderMessageFollowsTheTyping() {
        const QLocale previous;
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        TodoScheduleEditor::Options options;
        // Starts two hours ahead, so the message checked below is caused by the typed text and not
        // by the initial reminder.
        options.original.reminderDate = now() + 7200;
        TodoScheduleEditor editor(options);
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QDateTimeEdit* edit = fieldNamed(editor, QStringLiteral("Remind me"));
        QPushButton* save = buttonNamed(editor, QStringLiteral("Save"));
        QVERIFY(edit && save);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // A past date is still a moment, so Return takes it; the complaint is about the reminder
        // being past, not about unreadable text.
        QTest::keyClicks(edit, QStringLiteral("Jan 5, 2021, 9:30 AM"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(isShown(editor, QStringLiteral("Choose a reminder in the future.")));
        QVERIFY(!save->isEnabled());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("Jan 5, 2099, 9:30 AM"));
        // No key has ended the typing, and the focus shows that the field hasn't been left either.
        // The message and the disabled button must therefore have cleared from the text alone.
        QVERIFY(edit->hasFocus());
        QVERIFY(!isShown(editor, QStringLiteral("Choose a reminder in the future.")));
        QVERIFY(save->isEnabled());
    }
};

VARNIK_WIDGET_TEST_MAIN(ReminderDateTimeFieldTests)
#include "tst_reminder_date_time_field.moc"
