// A button's menu opens below it, ending at the button's right edge and never past the window's edges.
#include "Features/Common/TrailingEdgeMenu.h"

#include <QTest>

using namespace varnik;

class TrailingEdgeMenuTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void position_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("menu");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QPoint>("expected");
        const QRect window(0, 0, 640, 468);
        // Right-aligned, the menu's x is the anchor's x plus its width less the menu's width, 580
        // + 28 - 120 = 488, and its y lies just under the anchor, 62 + 28 = 90.
        QTest::newRow("button at the trailing edge")
            << QRect(580, 62, 28, 28) << QSize(120, 50) << window << QPoint(488, 90);
        QTest::newRow("button past the middle")
            << QRect(300, 62, 28, 28) << QSize(120, 50) << window << QPoint(208, 90);
        // Right-aligned, x would be 20 + 28 - 120 = -72, so it stops at the window's left edge, 0.
        QTest::newRow("menu wider than the room to its left")
            << QRect(20, 10, 28, 28) << QSize(120, 50) << window << QPoint(0, 38);
        // The result shares the bounds' coordinates and is not counted from their corner: 1580 +
        // 28 - 120 = 1488.
        QTest::newRow("window elsewhere on the screen")
            << QRect(1580, 162, 28, 28) << QSize(120, 50) << QRect(1000, 100, 612, 400) << QPoint(1488, 190);
        // An x of 528 would end the menu at 648, so it moves back to 640 - 120 = 520.
        QTest::newRow("button cut by the window's edge")
            << QRect(620, 62, 28, 28) << QSize(120, 50) << window << QPoint(520, 90);
    }
    void position() {
        QFETCH(QRect, anchor);
        QFETCH(QSize, menu);
        QFETCH(QRect, bounds);
        QFETCH(QPoint, expected);
        QCOMPARE(TrailingEdgeMenu::position(anchor, menu, bounds), expected);
    }
};

QTEST_MAIN(TrailingEdgeMenuTests)
#include "tst_trailing_edge_menu.moc"
