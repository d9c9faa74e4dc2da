/*
 * Checks the arithmetic of a vertical list whose rows differ in height and may be unmeasured,
 * without creating a widget. One small fixture serves the lookups from row to position and back,
 * and the tracking of a held row while rows are measured, inserted and removed. A list of 100,000
 * rows then checks centring and the same lookups at large offsets. Expected values are worked out
 * by hand from heights and spacing, so a change to the fixture means recomputing the data tables.
 */
#include "Features/Common/ListGeometry.h"

#include <QtTest>

using namespace varnik;

namespace {

// Rows of 10, 30, 20, unknown (the estimate, 40) and 50 pixels, 4 apart: tops 0, 14, 48, 72, 116; 166 high.
ListGeometry sample() {
    ListGeometry geometry(4, 40);
    // -1 marks a row not measured yet; it counts with the estimate, and follows it when the
    // estimate changes.
    geometry.reset({10, 30, 20, -1, 50});
    return geometry;
}

} // namespace

class ListGeometryTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void positionsFollowTheHeights_data() {
        QTest::addColumn<qsizetype>("row");
        QTest::addColumn<qint64>("top");
        QTest::newRow("first") << qsizetype(0) << qint64(0);
        QTest::newRow("second") << qsizetype(1) << qint64(14);
        QTest::newRow("estimated") << qsizetype(3) << qint64(72);
        QTest::newRow("last") << qsizetype(4) << qint64(116);
        // One past the last row is a valid argument and gives the list's end: 116 + 50 = 166, with
        // no spacing after the last row.
        QTest::newRow("end: the list's height") << qsizetype(5) << qint64(166);
    }
    void positionsFollowTheHeights() {
        QFETCH(qsizetype, row);
        QFETCH(qint64, top);
        const ListGeometry geometry = sample();
        QCOMPARE(geometry.yOf(row), top);
        QCOMPARE(geometry.totalHeight(), 166);
    }

    void theRowAtAPosition_data() {
        QTest::addColumn<qint64>("y");
        QTest::addColumn<qsizetype>("row");
        QTest::newRow("above the list") << qint64(-20) << qsizetype(0);
        QTest::newRow("first row's top") << qint64(0) << qsizetype(0);
        // The first row covers 0 to 9 and the spacing 10 to 13; a position in the spacing belongs
        // to the row above it. Positions outside the list go to the nearest end row.
        QTest::newRow("spacing after the first") << qint64(12) << qsizetype(0);
        QTest::newRow("second row's top") << qint64(14) << qsizetype(1);
        QTest::newRow("inside the estimated row") << qint64(100) << qsizetype(3);
        QTest::newRow("last row's bottom") << qint64(165) << qsizetype(4);
        QTest::newRow("past the end") << qint64(5000) << qsizetype(4);
    }
    void theRowAtAPosition() {
        QFETCH(qint64, y);
        QFETCH(qsizetype, row);
        QCOMPARE(sample().rowAt(y), row);
    }

    // Changes as a list lives: "h<row>=<height>" measures a row, "i<row>" inserts an estimated row there,
    // "r<row>" removes one, "e<height>" changes the estimate. The row held (2, top 48) keeps its place when
    // the changes are below it and moves by what they add or take above it.
    void theHeldRowKnowsHowFarItMoved_data() {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<qsizetype>("heldRow");
        QTest::addColumn<qint64>("shift");
        QTest::addColumn<qint64>("total");
        QTest::newRow("nothing") << "" << qsizetype(2) << qint64(0) << qint64(166);
        QTest::newRow("a row above grows") << "h0=60" << qsizetype(2) << qint64(50) << qint64(216);
        QTest::newRow("a row below grows") << "h4=90" << qsizetype(2) << qint64(0) << qint64(206);
        QTest::newRow("the held row itself grows") << "h2=80" << qsizetype(2) << qint64(0) << qint64(226);
        // The new row takes the estimate plus one spacing, 40 + 4 = 44, and the held row's index
        // goes up by one.
        QTest::newRow("an insert above") << "i0" << qsizetype(3) << qint64(44) << qint64(210);
        QTest::newRow("an insert below") << "i3" << qsizetype(2) << qint64(0) << qint64(210);
        // The removed row takes its spacing with it: 30 + 4 = 34 less above the held row.
        QTest::newRow("a removal above") << "r1" << qsizetype(1) << qint64(-34) << qint64(132);
        QTest::newRow("the held row removed: the next takes its place")
            << "r2" << qsizetype(2) << qint64(0) << qint64(142);
        QTest::newRow("an estimate changes: only the estimated rows follow")
            << "e10" << qsizetype(2) << qint64(0) << qint64(136);
        // Each change uses the indices left by the one before. The heights end as 6, 100, 20, 40,
        // 50, 40, so the held row's top is 6 + 4 + 100 + 4 = 114, which is 66 below 48; the total
        // is 256 + 5 × 4 = 276.
        QTest::newRow("several above and below")
            << "i0 h0=6 r1 h1=100 i5" << qsizetype(2) << qint64(66) << qint64(276);
    }
    void theHeldRowKnowsHowFarItMoved() {
        QFETCH(QString, changes);
        QFETCH(qsizetype, heldRow);
        QFETCH(qint64, shift);
        QFETCH(qint64, total);
        ListGeometry geometry = sample();
        // The hold must come before the changes, because the shift is counted from the row's top
        // at this moment, 48.
        geometry.hold(2);
        // Skipping empty parts matters because front() below needs at least one character.
        for (const QString& change : changes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList parts = change.mid(1).split(QLatin1Char('='));
            const qsizetype row = parts.first().toLongLong();
            switch (change.front().toLatin1()) {
            case 'h':
                geometry.setHeight(row, parts.last().toInt());
                break;
            case 'i':
                geometry.insert(row);
                break;
            case 'r':
                geometry.remove(row);
                break;
            // Here the parsed number is the new estimate, not a row.
            case 'e':
                geometry.setEstimatedHeight(int(row));
                break;
            }
        }
        QCOMPARE(geometry.heldRow(), std::optional(heldRow));
        QCOMPARE(geometry.anchorShift(), shift);
        QCOMPARE(geometry.totalHeight(), total);
        // Settling makes the current position the new starting point, so the shift reads zero
        // again.
        geometry.settle();
        QCOMPARE(geometry.anchorShift(), 0);
    }

    // A jump to any row of a long list: the row in the middle of the view, where the list reaches that far.
    void aJumpCentresTheRow_data() {
        QTest::addColumn<qsizetype>("row");
        QTest::addColumn<qint64>("scroll");
        // 100,000 rows of 30 and 50 pixels in turn, 2 apart: 4,199,998 high, a view of 400.
        QTest::newRow("the first: the list's top") << qsizetype(0) << qint64(0);
        // Two rows with their spacing take 84, so row 50,000 starts at 2,100,000 and this one 32
        // further down. It is 50 high, which leaves (400 - 50) / 2 = 175 above it in the view.
        QTest::newRow("in the middle") << qsizetype(50'001) << qint64(2'100'032 - 175);
        // Centring would ask for 4,199,948 - 175, more than the furthest scroll, so the result
        // stops at the total less the view.
        QTest::newRow("the last: the list's end") << qsizetype(99'999) << qint64(4'199'998 - 400);
    }
    void aJumpCentresTheRow() {
        QFETCH(qsizetype, row);
        QFETCH(qint64, scroll);
        ListGeometry geometry(2);
        QList<int> heights(100'000);
        for (qsizetype i = 0; i < heights.size(); ++i)
            heights[i] = i % 2 ? 50 : 30;
        geometry.reset(heights);
        QCOMPARE(geometry.totalHeight(), 4'199'998);
        QCOMPARE(geometry.centredScroll(row, 400), scroll);
        QCOMPARE(geometry.rowAt(geometry.yOf(row)), row);
        // The pixel above a row's top is in the spacing and so gives the previous row; for row 0
        // it is -1, which still gives row 0.
        QCOMPARE(geometry.rowAt(geometry.yOf(row) - 1), row - (row > 0 ? 1 : 0));
    }
};

QTEST_MAIN(ListGeometryTests)
#include "tst_list_geometry.moc"
