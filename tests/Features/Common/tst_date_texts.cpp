#include "Features/Common/DateTexts.h"
#include "Features/EntryRows/TodoScheduleEditor.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTimeEdit>

using namespace varnik;

// A date and time field shows a moment as the rows' labels write it, in the user's locale.
class DateTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldFormatWritesWhatTheLabelsWrite_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("British") << "en_GB"
                                 << "16 Dec 2026, 14:05";
        QTest::newRow("American") << "en_US"
                                  << "Dec 16, 2026, 2:05 PM";
        QTest::newRow("German") << "de_DE"
                                << "16. Dez. 2026, 14:05";
    }
    void fieldFormatWritesWhatTheLabelsWrite() {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const QTimeZone zone = QTimeZone::utc();
        // The 30 seconds appear in no expected text, so a format that wrote seconds would fail
        // here.
        const QDateTime moment(QDate(2026, 12, 16), QTime(14, 5, 30), zone);
        const Timestamp t = timestampFromDateTime(moment);
        const QString label = DateTexts::abbreviatedDateTime(t, zone);
        const QString field = QLocale().toString(moment, DateTexts::dateTimeFieldFormat());
        QLocale::setDefault(previous);
        QCOMPARE(label, expected);
        QCOMPARE(field, label);
    }

    // The schedule editor's time fields write hours as the labels do: 12- or 24-hour by the locale.
    void timeFieldsFollowTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("twelveHour");
        QTest::newRow("British") << "en_GB" << false;
        QTest::newRow("American") << "en_US" << true;
        QTest::newRow("German") << "de_DE" << false;
    }
    void timeFieldsFollowTheLocale() {
        QFETCH(QString, locale);
        QFETCH(bool, twelveHour);
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const Timestamp due = timestampFromDateTime(QDateTime(QDate(2040, 1, 2), QTime(14, 5), zone));
        TodoScheduleEditor editor({.original = TodoSchedule{.dueDate = due, .dueStartDate = due - 3600}});
        QStringList shown;
        QStringList labels;
        for (const QTimeEdit* field : editor.findChildren<QTimeEdit*>()) {
            shown.append(field->text());
            // Each label is made from the field's own time, so the comparison tests the format,
            // whichever time a field holds.
            const QDateTime moment(QDate(2040, 1, 2), field->time(), zone);
            labels.append(DateTexts::shortTime(timestampFromDateTime(moment), zone));
        }
        QLocale::setDefault(previous);
        // Two empty lists would compare equal, so the fields must be found first.
        QVERIFY(shown.size() >= 3);
        QCOMPARE(shown, labels);
        // AM or PM must end every text or none.
        QCOMPARE(shown.filter(QRegularExpression(QStringLiteral("[AP]M$"))).size(),
                 twelveHour ? shown.size() : 0);
    }
};

QTEST_MAIN(DateTextsTest)
#include "tst_date_texts.moc"
