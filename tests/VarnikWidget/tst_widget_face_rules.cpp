// The rules behind the widget's face: its due badges and the link a click opens.

#include "Support/TestSupport.h"
#include "VarnikWidget/Plugin/TodoDueBadge.h"
#include "VarnikWidget/Plugin/TodoWidgetLink.h"

#include "Shared/AppConstants.h"

#include <QUrl>

Q_DECLARE_METATYPE(varnik::TodoSchedule)

using namespace varnik;
using namespace varnik::test;

namespace {

const QTimeZone zone("Europe/Berlin");

Timestamp at(int day, int hour, int minute = 0) {
    return timestampFromDateTime(QDateTime(QDate(2026, 6, day), QTime(hour, minute), zone));
}

TodoSchedule dueAt(Timestamp date) {
    TodoSchedule schedule;
    schedule.dueDate = date;
    return schedule;
}

TodoSchedule dueOn(qint64 day) {
    TodoSchedule schedule;
    schedule.dueDay = day;
    return schedule;
}

TodoSchedule remindAt(Timestamp date) {
    TodoSchedule schedule;
    schedule.reminderDate = date;
    return schedule;
}

} // namespace

class WidgetFaceRulesTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void badge_data() {
        QTest::addColumn<TodoSchedule>("schedule");
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<QString>("text"); // empty: no badge
        QTest::addColumn<bool>("overdue");

        const auto small = WidgetFamily::systemSmall;
        const auto medium = WidgetFamily::systemMedium;
        const TodoSchedule laterToday = dueAt(at(10, 15));
        const TodoSchedule tomorrow = dueAt(at(11, 9));
        const TodoSchedule yesterday = dueAt(at(9, 9));
        const TodoSchedule dayToday = dueOn(20260610);
        const TodoSchedule dayBefore = dueOn(20260609);
        const TodoSchedule rightNow = dueAt(at(10, 12));
        const QString yesterdayLabel = *yesterday.dueLabel(at(10, 12), zone);

        QTest::newRow("small, due later today") << laterToday << small << "Today" << false;
        QTest::newRow("small, due tomorrow") << tomorrow << small << "" << false;
        QTest::newRow("small, due yesterday") << yesterday << small << "Overdue" << true;
        QTest::newRow("small, due day today") << dayToday << small << "Today" << false;
        QTest::newRow("small, due day before") << dayBefore << small << "Overdue" << true;
        QTest::newRow("small, due this very moment") << rightNow << small << "Overdue" << true;
        QTest::newRow("small, no due") << remindAt(at(10, 15)) << small << "" << false;
        QTest::newRow("medium, due later today")
            << laterToday << medium << *laterToday.dueLabel(at(10, 12), zone) << false;
        QTest::newRow("medium, due tomorrow")
            << tomorrow << medium << *tomorrow.dueLabel(at(10, 12), zone) << false;
        QTest::newRow("medium, overdue")
            << yesterday << medium << QStringLiteral("Overdue · ") + yesterdayLabel << true;
        QTest::newRow("medium, due day today") << dayToday << medium << "Today" << false;
        QTest::newRow("extra large, no due")
            << TodoSchedule{} << WidgetFamily::systemExtraLarge << "" << false;
    }
    void badge() {
        QFETCH(TodoSchedule, schedule);
        QFETCH(WidgetFamily, family);
        QFETCH(QString, text);
        QFETCH(bool, overdue);
        const auto badge = TodoDueBadge::make(schedule, family, at(10, 12), zone);
        if (text.isEmpty()) {
            QVERIFY(!badge);
            return;
        }
        QVERIFY(badge);
        QCOMPARE(badge->text, text);
        QCOMPARE(badge->overdue, overdue);
    }

    void link() {
        QCOMPARE(TodoWidgetLink::text(std::nullopt), QStringLiteral("varnik://board/inbox"));
        const QUuid board = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
        QCOMPARE(TodoWidgetLink::text(board),
                 QStringLiteral("varnik://board/1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
        QVERIFY(TodoWidgetLink::url(board).isValid());
        QCOMPARE(AppConstants::Widget::boardID(TodoWidgetLink::text(board)), std::optional<QUuid>(board));
        QVERIFY(AppConstants::Widget::isInboxURL(TodoWidgetLink::text(std::nullopt)));
    }
};

VARNIK_TEST_MAIN(WidgetFaceRulesTests)
#include "tst_widget_face_rules.moc"
