#include "Features/Common/DateTexts.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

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
        const QDateTime moment(QDate(2026, 12, 16), QTime(14, 5, 30), zone);
        const Timestamp t = timestampFromDateTime(moment);
        const QString label = DateTexts::abbreviatedDateTime(t, zone);
        const QString field = QLocale().toString(moment, DateTexts::dateTimeFieldFormat());
        QLocale::setDefault(previous);
        QCOMPARE(label, expected);
        QCOMPARE(field, label);
    }
};

QTEST_GUILESS_MAIN(DateTextsTest)
#include "tst_date_texts.moc"
