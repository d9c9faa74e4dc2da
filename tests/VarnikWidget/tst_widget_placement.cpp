// Where a new desktop widget goes: on the screen, beside the widgets already there.

#include "Platform/WidgetHosting/WidgetFamily.h"
#include "Support/TestSupport.h"
#include "VarnikWidget/Host/WidgetPlacement.h"

#include <QRegion>

using namespace varnik;

namespace {

// Exercises the placement function, which takes a screen area, the rectangles already placed, a
// size and optionally the widget whose menu was used, and returns a top-left point. One test pins
// exact points; the others feed each result back in as an existing widget and check what holds for
// the whole sequence. The order of such a list matters: a later widget counts as lying over the
// earlier ones. The shared sizes and screens below are in pixels, and positions are absolute, not
// relative to the screen's own corner.
const QSize medium(364, 170);
const QSize extraLarge(748, 382);
const QRect wide(0, 0, 1600, 900);
const QRect small(0, 0, 800, 600);

// Turns the 1-based numbers used in the data rows into 0-based positions in the family list: 1
// reads entry 0 and 4 reads entry 3. Numbers outside that range name no entry, so rows must keep
// to 1 to 4.
QSize familySize(int family) {
    return WidgetFamilies::size(WidgetFamilies::all().value(family - 1));
}

// Adds up the areas of the rectangles that make up the region. QRegion keeps them free of overlap,
// so no pixel counts twice; a single 364x170 rectangle gives 61880. The width is widened before
// multiplying so that the product is computed in 64 bits.
qint64 pixels(const QRegion& region) {
    qint64 count = 0;
    for (const QRect& rect : region)
        count += qint64(rect.width()) * rect.height();
    return count;
}

// Gives size first, then position, for failure messages: the medium widget in the corner of the
// wide screen reads "364x170 at 1195,40".
QString describe(const QRect& rect) {
    return QStringLiteral("%1x%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

} // namespace

class WidgetPlacementTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void position_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<QRect>>("others");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("near"); // index into `others`, -1 for none
        QTest::addColumn<QPoint>("expected");

        // The corner position leaves 40 px above and 41 px to the right: 1195 + 364 = 1559 of
        // 1600. Neighbours stand 16 px apart, so the next medium one starts at 1195 - 16 - 364 =
        // 815 and an extra large one at 1195 - 16 - 748 = 431.
        const QRect first(1195, 40, 364, 170);
        QTest::newRow("the first widget: the top-right corner")
            << wide << QList<QRect>{} << medium << -1 << QPoint(1195, 40);
        QTest::newRow("another from the first's menu: beside it")
            << wide << QList<QRect>{first} << medium << 0 << QPoint(815, 40);
        QTest::newRow("extra large from the first's menu: beside it, on the screen")
            << wide << QList<QRect>{first} << extraLarge << 0 << QPoint(431, 40);
        QTest::newRow("without a menu's widget: beside any")
            << wide << QList<QRect>{first} << medium << -1 << QPoint(815, 40);
        // Never under another's foot, where its header would cut across the screen below the others.
        QTest::newRow("a full row: below the header of the menu's widget, over it")
            << small << QList<QRect>{{395, 40, 364, 170}, {15, 40, 364, 170}} << medium << 0
            << QPoint(395, 104);
        // Keeping x at 395 would end at 395 + 748 = 1143, past the 800 px edge, so x becomes 800 -
        // 748 = 52. The y of 104 is the widget's top, 40, plus a 64 px step that keeps its header
        // clear.
        QTest::newRow("below the header of a widget at the right edge: slid left to stay on the screen")
            << QRect(0, 0, 800, 700) << QList<QRect>{{395, 40, 364, 170}} << extraLarge << 0
            << QPoint(52, 104);
        // Below the foot at 422 there are 478 px free, enough for a height of 170, yet the
        // expected place is over the widget, one step under its top.
        QTest::newRow("free room under a widget's foot: beside it, below its header")
            << wide << QList<QRect>{{40, 40, 1520, 382}} << medium << 0 << QPoint(40, 104);
        // The offsets start from the area's own corner: y is 30 + 40 = 70, and x is 1600 + 1280 -
        // 41 - 364 = 2475.
        QTest::newRow("a screen with a panel, right of another screen")
            << QRect(1600, 30, 1280, 994) << QList<QRect>{} << medium << -1 << QPoint(2475, 70);
        QTest::newRow("no free place: below the menu's widget's header, still on the screen")
            << small << QList<QRect>{{10, 40, 364, 170}} << extraLarge << 0 << QPoint(10, 104);
        // The corner would be 800 - 41 - 748 = 11 across and 40 down, but the existing header lies
        // there, so y moves one 64 px step down to 104.
        QTest::newRow("no free place, no menu's widget: the corner, below the header there")
            << small << QList<QRect>{{10, 40, 364, 170}} << extraLarge << -1 << QPoint(11, 104);
        // A step below the header would end at 218 + 64 + 382 = 664, past 600, so y stays at 218.
        // Sliding to x 0 covers columns 0 to 747 and leaves the last 52 px of the header, 748 to
        // 799, in sight.
        QTest::newRow("no room below the header of the menu's widget: over as little of the header as can be")
            << small << QList<QRect>{{52, 218, 748, 382}} << extraLarge << 0 << QPoint(0, 218);
        // When the size exceeds the area both ways the widget cannot lie wholly inside, so the
        // result falls back to the area's origin rather than a negative offset.
        QTest::newRow("larger than the screen: its top-left")
            << QRect(0, 0, 300, 200) << QList<QRect>{} << extraLarge << -1 << QPoint(0, 0);
    }
    void position() {
        QFETCH(QRect, area);
        QFETCH(QList<QRect>, others);
        QFETCH(QSize, size);
        QFETCH(int, near);
        QFETCH(QPoint, expected);
        // The -1 must be tested before indexing, since others[-1] is out of range and the list is
        // empty in some rows.
        const QPoint placed = WidgetPlacement::position(
            area, others, size, near < 0 ? std::nullopt : std::optional<QRect>(others[near]));
        QCOMPARE(placed, expected);
    }

    // Widgets added one after another from the first one's menu go side by side without overlapping while
    // the top row has room, and every one of them lies wholly on the screen.
    void widgetsSideBySideWhileTheyFit() {
        QList<QRect> placed{QRect(WidgetPlacement::position(wide, {}, medium), medium)};
        // Both fit in the row beside the first: 364 + 364 + 748 plus two 16 px gaps is 1508 of
        // 1600. Other sizes added here must keep that sum within the screen, or the overlap check
        // no longer applies.
        const QList<QSize> sizes{medium, extraLarge};
        for (const QSize& size : sizes) {
            const QRect next(WidgetPlacement::position(wide, placed, size, placed.first()), size);
            QVERIFY2(wide.contains(next), qPrintable(QStringLiteral("off the screen: %1,%2 %3x%4")
                                                         .arg(next.x())
                                                         .arg(next.y())
                                                         .arg(next.width())
                                                         .arg(next.height())));
            // Rectangles that merely touch do not intersect, so this demands no overlap but does
            // not check the gap. The new one is appended only afterwards, as it would otherwise be
            // compared with itself.
            for (const QRect& other : std::as_const(placed))
                QVERIFY(!other.intersects(next));
            placed.append(next);
        }
    }

    // On a full screen a new widget may overlap others, but never covers one wholly: each can still be seen
    // and moved. Widgets added from the first one's menu and from the last one's.
    void aFullScreenHidesNoWidget_data() {
        QTest::addColumn<bool>("fromLast");
        QTest::newRow("from the first widget's menu") << false;
        QTest::newRow("from the last widget's menu") << true;
    }
    void aFullScreenHidesNoWidget() {
        QFETCH(bool, fromLast);
        // Eight extra large widgets cover 8 x 748 x 382 = 2285888 px, more than the 1600000 px of
        // this screen, so some overlap is unavoidable.
        const QRect screen(0, 0, 1600, 1000);
        QList<QRect> placed;
        for (int added = 0; added < 8; ++added) {
            // The first pass has no widget to start from, and first() or last() on an empty list
            // is not allowed.
            const std::optional<QRect> near =
                placed.isEmpty() ? std::nullopt : std::optional(fromLast ? placed.last() : placed.first());
            const QRect next(WidgetPlacement::position(screen, placed, extraLarge, near), extraLarge);
            QVERIFY(screen.contains(next));
            // contains() is also true for equal rectangles, so placing a widget exactly on top of
            // another of the same size fails too.
            for (const QRect& other : std::as_const(placed))
                QVERIFY2(!next.contains(other), qPrintable(QStringLiteral("widget %1 at %2,%3 covers %4,%5")
                                                               .arg(added + 1)
                                                               .arg(next.x())
                                                               .arg(next.y())
                                                               .arg(other.x())
                                                               .arg(other.y())));
            placed.append(next);
        }
    }

    // However many widgets are added, each keeps its header (its icon, board name and date) in sight under
    // all the widgets added after it, and so shown above it, taken together: the whole header where the
    // screen has room for that, a part of it where more widgets were added than the screen holds so. Sizes
    // as numbers (1 small … 4 extra large); each added from the first widget's menu, or from the one added
    // last.
    void everyHeaderStaysInSight_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<bool>("fromLast");
        QTest::addColumn<bool>("whole");
        const QList<int> mixed{2, 4, 3, 4, 3, 2, 2, 1, 1, 4, 3, 2, 1, 4, 4};
        QList<int> extraLargeAfterSmall{1};
        // The parentheses matter: they make eight copies of 4, while braces would make a list of
        // the two numbers 8 and 4.
        extraLargeAfterSmall.append(QList<int>(8, 4));
        const QRect laptop(0, 0, 1280, 800);
        const QRect panel(0, 0, 1920, 1048);
        // Starts at x 1920, so a result computed as if the screen began at 0 falls outside the
        // area and fails.
        const QRect secondScreen(1920, 0, 1366, 768);
        // The first widget, sixteen of every size from its menus, then eight extra large: far more than a
        // 1600x1000 screen holds side by side.
        QList<int> reported{2, 4, 3, 4, 3, 2, 2, 1, 1, 4, 3, 2, 1, 4, 4, 3, 2};
        reported.append(QList<int>(8, 4));
        const QRect reportedScreen(0, 0, 1600, 1000);
        QTest::newRow("1600x1000: sixteen of every size, then eight extra large, from the last")
            << reportedScreen << reported << true << true;
        QTest::newRow("1600x1000: sixteen of every size, then eight extra large, from the first")
            << reportedScreen << reported << false << true;
        QTest::newRow("1920x1080 with a panel: fifteen of every size from the first")
            << panel << mixed << false << true;
        QTest::newRow("1920x1080 with a panel: eight extra large after a small from the first")
            << panel << extraLargeAfterSmall << false << true;
        QTest::newRow("1920x1080 with a panel: eight extra large after a small from the last")
            << panel << extraLargeAfterSmall << true << true;
        QTest::newRow("1024x768: six extra large")
            << QRect(0, 0, 1024, 768) << QList<int>(6, 4) << true << true;
        // Two extra large widgets need 1496 px and cannot stand side by side on 1280. In one stack
        // with 64 px steps, even from the very top, the eighth would end at 7 x 64 + 382 = 830,
        // past 800, so only part of each header is required.
        QTest::newRow("1280x800: eight extra large after a small from the first")
            << laptop << extraLargeAfterSmall << false << false;
        QTest::newRow("1280x800: eight extra large after a small from the last")
            << laptop << extraLargeAfterSmall << true << false;
        QTest::newRow("1920x1080 with a panel: fifteen of every size from the last")
            << panel << mixed << true << true;
        QTest::newRow("1280x800: fifteen of every size from the first") << laptop << mixed << false << false;
        QTest::newRow("1280x800: fifteen of every size from the last") << laptop << mixed << true << false;
        QTest::newRow("1366x768 right of another: fifteen of every size from the first")
            << secondScreen << mixed << false << true;
        QTest::newRow("1366x768 right of another: eight extra large after a small from the last")
            << secondScreen << extraLargeAfterSmall << true << false;
        // Two columns of ten have room: from a top of 40, the tenth would start at 40 + 9 x 64 =
        // 616 and end at 998, within 1080, so whole headers can be demanded.
        QTest::newRow("1920x1080: twenty extra large")
            << QRect(0, 0, 1920, 1080) << QList<int>(20, 4) << false << true;
        QTest::newRow("1280x800: forty small") << laptop << QList<int>(40, 1) << true << true;
        QTest::newRow("1280x800: twenty large") << laptop << QList<int>(20, 3) << false << false;
        QTest::newRow("800x600: ten medium") << small << QList<int>(10, 2) << false << true;
    }
    void everyHeaderStaysInSight() {
        QFETCH(QRect, area);
        QFETCH(QList<int>, sizes);
        QFETCH(bool, fromLast);
        QFETCH(bool, whole);
        QList<QRect> placed;
        for (const int family : std::as_const(sizes)) {
            const QSize size = familySize(family);
            // Holds a copy of the rectangle, so appending to the list below cannot leave it
            // pointing at moved storage.
            const std::optional<QRect> near =
                placed.isEmpty() ? std::nullopt : std::optional(fromLast ? placed.last() : placed.first());
            placed.append(QRect(WidgetPlacement::position(area, placed, size, near), size));
            QVERIFY2(area.contains(placed.last()), qPrintable(describe(placed.last()) + " off the screen"));
        }
        // Runs only once all widgets are placed, because a header clear at first can still be
        // covered by a later widget.
        for (qsizetype index = 0; index < placed.size(); ++index) {
            const QRect header(placed[index].topLeft(),
                               QSize(placed[index].width(), WidgetPlacement::headerHeight));
            // Starts as the whole header and loses the area of each later widget in turn. Two
            // widgets that each cover half of it leave nothing, which comparing them one at a time
            // would miss.
            QRegion shown(header);
            for (qsizetype above = index + 1; above < placed.size(); ++above)
                shown -= placed[above];
            // With whole set, a single lost pixel fails the row; otherwise one remaining pixel is
            // enough. The last widget has nothing above it, so its header passes either way.
            QVERIFY2(whole ? shown == QRegion(header) : !shown.isEmpty(),
                     qPrintable(QStringLiteral(
                                    "widget %1 (%2) shows %3 of its %4 px header under the %5 added after it")
                                    .arg(index + 1)
                                    .arg(describe(placed[index]))
                                    .arg(pixels(shown))
                                    .arg(pixels(QRegion(header)))
                                    .arg(placed.size() - index - 1)));
        }
    }
};

VARNIK_TEST_MAIN(WidgetPlacementTests)
#include "tst_widget_placement.moc"
