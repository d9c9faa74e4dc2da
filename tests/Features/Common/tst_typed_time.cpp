// A time typed one key at a time reads "am" and "pm" after it on either clock: the marker sets the half of
// the day of an hour of 0 to 12, and is refused after an hour that is on the 24-hour clock already.
#include "Features/Common/TypedTime.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>

using namespace varnik;

class TypedTimeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markers_data() {
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("expected");
        QTest::addColumn<QString>("refused"); // the characters not taken, in order
        const struct {
            const char* hours;
            QTime none; // without a marker, on a field that showed 15:30
            QTime am;
            QTime pm;
        } hours[] = {
            {"12:15", QTime(12, 15), QTime(0, 15), QTime(12, 15)},
            {"7:45", QTime(7, 45), QTime(7, 45), QTime(19, 45)},
            {"0:15", QTime(0, 15), QTime(0, 15), QTime(12, 15)},
            {"11:05", QTime(11, 5), QTime(11, 5), QTime(23, 5)},
            {"7", QTime(7, 30), QTime(7, 30), QTime(19, 30)},
        };
        const struct {
            const char* text;
            std::optional<bool> pm;
        } markers[] = {
            {"", std::nullopt}, {" am", false},   {" pm", true},   {" AM", false},
            {" PM", true},      {" a.m.", false}, {" p.m.", true}, {"pm", true},
        };
        for (const auto& hour : hours) {
            for (const auto& marker : markers) {
                const QString typed = QLatin1String(hour.hours) + QLatin1String(marker.text);
                const QTime expected = !marker.pm ? hour.none : *marker.pm ? hour.pm : hour.am;
                QTest::addRow("24-hour, %s", qPrintable(typed)) << false << typed << expected << QString();
                // On the 12-hour clock an hour of 1 to 12 without a marker keeps the afternoon shown.
                const int shownHalf = hour.none.hour() == 0 ? 0 : hour.none.hour() % 12 + 12;
                QTest::addRow("12-hour, %s", qPrintable(typed))
                    << true << typed << (marker.pm ? expected : QTime(shownHalf, hour.none.minute()))
                    << QString();
            }
        }
        // An hour of 13 or more is on the 24-hour clock already: a marker after it is not taken.
        for (const bool twelveHour : {false, true}) {
            const char* clock = twelveHour ? "12-hour" : "24-hour";
            QTest::addRow("%s, 13:00 pm", clock) << twelveHour << "13:00 pm" << QTime(13, 0) << "pm";
            QTest::addRow("%s, 19:45 am", clock) << twelveHour << "19:45 am" << QTime(19, 45) << "am";
            QTest::addRow("%s, 23 PM", clock) << twelveHour << "23 PM" << QTime(23, 30) << "PM";
        }
    }
    void markers() {
        QFETCH(bool, twelveHour);
        QFETCH(QString, typed);
        QFETCH(QTime, expected);
        QFETCH(QString, refused);
        const QLocale previous;
        QLocale::setDefault(QLocale(twelveHour ? QStringLiteral("en_US") : QStringLiteral("en_GB")));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        TypedTime time({.from = QTime(15, 30), .twelveHour = twelveHour});
        QString notTaken;
        for (const QChar c : typed) {
            if (!time.type(c))
                notTaken += c;
        }
        QCOMPARE(time.time(), expected);
        QCOMPARE(notTaken.trimmed(), refused);
    }
};

QTEST_GUILESS_MAIN(TypedTimeTest)
#include "tst_typed_time.moc"
