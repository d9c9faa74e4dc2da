// Where board rows are drawn while the sidebar's order changes: moved rows start at their old places and
// settle on their new ones without overshoot; a change that keeps the order moves nothing; a slide that is
// interrupted continues from where its rows are drawn.
#include "Features/Sidebar/SidebarReorderMotion.h"

#include <QTest>

using namespace varnik;

namespace {

constexpr double rowHeight = 30;

QUuid board(char name) {
    return QUuid(uint(name), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

std::vector<QUuid> boards(const QString& names) {
    std::vector<QUuid> ids;
    for (const QChar name : names)
        ids.push_back(board(name.toLatin1()));
    return ids;
}

} // namespace

class SidebarReorderMotionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startingOffsets_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<double>>("offsets"); // of the rows of `after`, at the start
        QTest::newRow("same order") << "ABC"
                                    << "ABC" << QList<double>{0, 0, 0};
        QTest::newRow("first moved down") << "ABC"
                                          << "BAC" << QList<double>{30, -30, 0};
        QTest::newRow("last moved to the top") << "ABC"
                                               << "CAB" << QList<double>{60, -30, -30};
        QTest::newRow("new board in the middle") << "AB"
                                                 << "ANB" << QList<double>{0, 0, -30};
        QTest::newRow("board gone") << "ABC"
                                    << "AC" << QList<double>{0, 30};
        QTest::newRow("from nothing") << ""
                                      << "AB" << QList<double>{0, 0};
    }
    void startingOffsets() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QList<double>, offsets);
        SidebarReorderMotion motion;
        const bool moves = std::any_of(offsets.begin(), offsets.end(), [](double o) { return o != 0; });
        QCOMPARE(motion.start(boards(before), boards(after), rowHeight), moves);
        QList<double> drawn;
        for (const QUuid& id : boards(after))
            drawn.append(motion.offset(id));
        QCOMPARE(drawn, offsets);
    }

    void rowsSettleWithoutOvershoot() {
        SidebarReorderMotion motion;
        QVERIFY(motion.start(boards("AB"), boards("BA"), rowHeight));
        double previous = motion.offset(board('B'));
        for (int ms = 10; ms < SidebarReorderMotion::durationMilliseconds; ms += 10) {
            motion.setElapsed(ms / 1000.0);
            const double now = motion.offset(board('B'));
            QVERIFY2(now >= 0 && now <= previous,
                     qPrintable(QStringLiteral("at %1 ms: %2").arg(ms).arg(now)));
            previous = now;
        }
        QVERIFY(previous < 0.005 * rowHeight);
        motion.setElapsed(SidebarReorderMotion::durationMilliseconds / 1000.0);
        QVERIFY(!motion.isMoving());
        QCOMPARE(motion.offset(board('B')), 0.0);
    }

    void anInterruptedSlideContinuesFromWhereRowsAreDrawn() {
        SidebarReorderMotion motion;
        QVERIFY(motion.start(boards("ABC"), boards("CAB"), rowHeight));
        motion.setElapsed(0.05);
        const double drawnC = 0 + motion.offset(board('C')); // C rests at row 0
        // C goes back to the end while it is still sliding up.
        QVERIFY(motion.start(boards("CAB"), boards("ABC"), rowHeight));
        QCOMPARE(2 * rowHeight + motion.offset(board('C')), drawnC);
    }
};

QTEST_GUILESS_MAIN(SidebarReorderMotionTest)
#include "tst_sidebar_reorder_motion.moc"
