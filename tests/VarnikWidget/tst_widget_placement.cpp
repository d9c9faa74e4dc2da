// Where a new desktop widget goes: on the screen, beside the widgets already there.

#include "Support/TestSupport.h"
#include "VarnikWidget/Host/WidgetPlacement.h"

using namespace varnik;

namespace {

const QSize medium(364, 170);
const QSize extraLarge(748, 382);
const QRect wide(0, 0, 1600, 900);
const QRect small(0, 0, 800, 600);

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

        const QRect first(1195, 40, 364, 170);
        QTest::newRow("the first widget: the top-right corner")
            << wide << QList<QRect>{} << medium << -1 << QPoint(1195, 40);
        QTest::newRow("another from the first's menu: beside it")
            << wide << QList<QRect>{first} << medium << 0 << QPoint(815, 40);
        QTest::newRow("extra large from the first's menu: beside it, on the screen")
            << wide << QList<QRect>{first} << extraLarge << 0 << QPoint(431, 40);
        QTest::newRow("without a menu's widget: beside any")
            << wide << QList<QRect>{first} << medium << -1 << QPoint(815, 40);
        QTest::newRow("a full row: below") << small << QList<QRect>{{395, 40, 364, 170}, {15, 40, 364, 170}}
                                           << medium << 0 << QPoint(395, 226);
        QTest::newRow("below a widget at the right edge: slid left to stay on the screen")
            << QRect(0, 0, 800, 700) << QList<QRect>{{395, 40, 364, 170}} << extraLarge << 0
            << QPoint(52, 226);
        QTest::newRow("a screen with a panel, right of another screen")
            << QRect(1600, 30, 1280, 994) << QList<QRect>{} << medium << -1 << QPoint(2475, 70);
        QTest::newRow("no free place: a step from the menu's widget, still on the screen")
            << small << QList<QRect>{{10, 40, 364, 170}} << extraLarge << 0 << QPoint(26, 56);
        QTest::newRow("no free place, no menu's widget: the corner")
            << small << QList<QRect>{{10, 40, 364, 170}} << extraLarge << -1 << QPoint(11, 40);
        QTest::newRow("no free place, the menu's widget in the far corner: a step back, not over all of it")
            << small << QList<QRect>{{52, 218, 748, 382}} << extraLarge << 0 << QPoint(36, 202);
        QTest::newRow("larger than the screen: its top-left")
            << QRect(0, 0, 300, 200) << QList<QRect>{} << extraLarge << -1 << QPoint(0, 0);
    }
    void position() {
        QFETCH(QRect, area);
        QFETCH(QList<QRect>, others);
        QFETCH(QSize, size);
        QFETCH(int, near);
        QFETCH(QPoint, expected);
        const QPoint placed = WidgetPlacement::position(
            area, others, size, near < 0 ? std::nullopt : std::optional<QRect>(others[near]));
        QCOMPARE(placed, expected);
    }

    // Widgets added one after another from the first one's menu fill the screen without overlapping, and
    // every one of them lies wholly on it.
    void manyWidgetsNeverOverlap() {
        QList<QRect> placed{QRect(WidgetPlacement::position(wide, {}, medium), medium)};
        const QList<QSize> sizes{medium, extraLarge, {170, 170}, {364, 382}, medium, {170, 170}};
        for (const QSize& size : sizes) {
            const QRect next(WidgetPlacement::position(wide, placed, size, placed.first()), size);
            QVERIFY2(wide.contains(next), qPrintable(QStringLiteral("off the screen: %1,%2 %3x%4")
                                                         .arg(next.x())
                                                         .arg(next.y())
                                                         .arg(next.width())
                                                         .arg(next.height())));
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
        const QRect screen(0, 0, 1600, 1000);
        QList<QRect> placed;
        for (int added = 0; added < 8; ++added) {
            const std::optional<QRect> near =
                placed.isEmpty() ? std::nullopt : std::optional(fromLast ? placed.last() : placed.first());
            const QRect next(WidgetPlacement::position(screen, placed, extraLarge, near), extraLarge);
            QVERIFY(screen.contains(next));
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
};

VARNIK_TEST_MAIN(WidgetPlacementTests)
#include "tst_widget_placement.moc"
