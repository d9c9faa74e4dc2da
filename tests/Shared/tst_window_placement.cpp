// Where a window goes so that its whole frame, decorations included, lies on a screen: kept where it was,
// or brought onto the screen it mostly covers, or onto the pointer's screen when its own is gone.

#include "Shared/WindowPlacement.h"
#include "Support/TestSupport.h"

using namespace varnik;

namespace {
// Left, top, right and bottom, so the frame is 2 px wider and 25 px taller than the client area
// the tests pass in.
const QMargins decorations{1, 20, 1, 5};
const QRect left(0, 0, 1280, 800);
// Starts where the left screen ends, so a window can lie across both without a gap.
const QRect right(1280, 0, 1920, 1080);
} // namespace

class WindowPlacementTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clientAreasOnScreen_data() {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("on a screen, frame and all: kept")
            << QRect(100, 60, 1000, 680) << QList<QRect>{left} << QRect(100, 60, 1000, 680);
        // With the client at 0 the frame would start at -20, so the client moves down to 20.
        QTest::newRow("the title bar above the screen")
            << QRect(100, 0, 1000, 680) << QList<QRect>{left} << QRect(100, 20, 1000, 680);
        // The frame ends at 230 + 585 + 5 = 820, which is 20 below the screen, so the window moves
        // up by 20 and keeps its size.
        QTest::newRow("the bottom below the screen")
            << QRect(300, 230, 648, 585) << QList<QRect>{left} << QRect(300, 210, 648, 585);
        // Of the 800 px, 25 go to the decorations and leave 775. The width fits and is kept.
        QTest::newRow("taller than the screen: shrunk")
            << QRect(0, 20, 900, 900) << QList<QRect>{left} << QRect(1, 20, 900, 775);
        // About 280 px lie on the left screen and 720 on the right one. The frame then starts at
        // 1280, and the client one pixel further in.
        QTest::newRow("across two screens: onto the one it mostly covers")
            << QRect(1000, 100, 1000, 680) << QList<QRect>{left, right} << QRect(1281, 100, 1000, 680);
        // Not centred but moved by the least that fits: 279 + 1000 + 1 = 1280 and 115 + 680 + 5 =
        // 800.
        QTest::newRow("its screen is gone: onto the pointer's")
            << QRect(2400, 1300, 1000, 680) << QList<QRect>{left} << QRect(279, 115, 1000, 680);
    }
    void clientAreasOnScreen() {
        QFETCH(QRect, client);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        // The last argument stands for the pointer's screen and matters when the window touches
        // none of the others.
        const QRect placed = WindowPlacement::onScreen(client, decorations, screens, left);
        QCOMPARE(placed, expected);
        bool onOne = false;
        for (const QRect& screen : screens)
            onOne = onOne || screen.contains(placed.marginsAdded(decorations));
        // The frame has to fit within a single screen; being covered by two screens together is
        // not enough.
        QVERIFY(onOne);
    }

    void aNewWindowIsCentredOnTheScreen() {
        const QRect placed = WindowPlacement::centred(QSize(900, 600), decorations, right);
        QVERIFY(right.contains(placed.marginsAdded(decorations)));
        QCOMPARE(placed.size(), QSize(900, 600));
        // The frame is centred, not the client area. The spare height of 455 px is odd and cannot
        // be split evenly, so the match relies on QRect::center() rounding.
        QCOMPARE(placed.marginsAdded(decorations).center(), right.center());
    }

    // A popover as it opens and each time it grows: a 1440 x 900 screen, the anchor a 20 px button.
    void popoversStayOnTheScreen_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("room below: under the anchor")
            << QRect(300, 200, 20, 20) << QSize(360, 150) << QPoint(300, 220);
        // Below, it would end at 720 + 409 = 1129, past 900; above, it starts at 700 - 409 = 291.
        QTest::newRow("grown past the bottom: above the anchor")
            << QRect(300, 700, 20, 20) << QSize(360, 409) << QPoint(300, 291);
        // It would end at 987 below and start at -167 above, so it covers the anchor and starts at
        // 900 - 567 = 333.
        QTest::newRow("room on neither side: shifted up onto the screen")
            << QRect(300, 400, 20, 20) << QSize(360, 567) << QPoint(300, 333);
        QTest::newRow("taller than the screen: its top on the screen")
            << QRect(300, 400, 20, 20) << QSize(360, 1000) << QPoint(300, 0);
        // 1000 + 360 is still on the screen but passes the window's edge at 1040, so the popover
        // ends at 1020 and starts at 660.
        QTest::newRow("near the window's right edge: ends at the anchor's right edge")
            << QRect(1000, 200, 20, 20) << QSize(360, 150) << QPoint(660, 220);
        QTest::newRow("near the screen's left edge: shifted right onto it")
            << QRect(-30, 200, 20, 20) << QSize(360, 150) << QPoint(0, 220);
    }
    void popoversStayOnTheScreen() {
        QFETCH(QRect, anchor);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        const QRect screen(0, 0, 1440, 900);
        // Reaches 40 px past the left edge of the screen, so the anchor at -30 lies inside the
        // window but off the screen.
        const QRect window(-40, 100, 1080, 700);
        const QPoint placed = WindowPlacement::popover(anchor, size, window, screen);
        QCOMPARE(placed, expected);
        // A popover taller than the screen cannot fit, so for it only the position is checked.
        if (size.height() <= screen.height())
            QVERIFY(screen.contains(QRect(placed, size)));
    }
};

VARNIK_TEST_MAIN(WindowPlacementTests)
#include "tst_window_placement.moc"
