// The picture a drag shows: opaque when the screen has no compositor, where transparent pixels come out
// black.

#include "Features/Common/DragPicture.h"
#include "Platform/Appearance/DesktopCompositing.h"

#include <QPainter>
#include <QWidget>
#include <QtTest>

using namespace varnik;

namespace {

// A widget that paints only a dark square in its middle and leaves the rest to whatever lies behind it.
class SparseWidget final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(20, 10, 20, 10), Qt::darkBlue); }
};

} // namespace

class DragPictureTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opaquePictureLiesOnTheBackground_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expected"); // what a transparent pixel becomes
        QTest::newRow("light") << QColor(250, 250, 250) << QColor(250, 250, 250);
        QTest::newRow("dark") << QColor(30, 30, 32) << QColor(30, 30, 32);
        QTest::newRow("translucent background") << QColor(30, 30, 32, 40) << QColor(30, 30, 32);
    }
    void opaquePictureLiesOnTheBackground() {
        QFETCH(QColor, background);
        QFETCH(QColor, expected);
        QPixmap picture(60, 30);
        picture.fill(Qt::transparent);
        QPainter(&picture).fillRect(QRect(20, 10, 20, 10), Qt::darkBlue);
        const QImage shown = DragPicture::opaque(picture, background).toImage();
        QCOMPARE(shown.size(), picture.size());
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                QCOMPARE(qAlpha(shown.pixel(x, y)), 255);
        QCOMPARE(shown.pixelColor(2, 2), expected);
        QCOMPARE(shown.pixelColor(30, 15), QColor(Qt::darkBlue));
    }

    // The offscreen screen has no compositor: a row's picture is opaque, its blank parts the window colour.
    void withoutACompositorARowsPictureIsOpaque() {
        QVERIFY(!DesktopCompositing::isCompositing());
        SparseWidget row;
        row.resize(60, 30);
        QPalette palette = row.palette();
        palette.setColor(QPalette::Window, QColor(40, 44, 52));
        row.setPalette(palette);
        const QImage shown = DragPicture::shown(row.grab(), row.palette().color(QPalette::Window)).toImage();
        QCOMPARE(qAlpha(shown.pixel(2, 2)), 255);
        QCOMPARE(shown.pixelColor(2, 2), QColor(40, 44, 52));
        QCOMPARE(shown.pixelColor(30, 15), QColor(Qt::darkBlue));
    }
};

QTEST_MAIN(DragPictureTests)
#include "tst_drag_picture.moc"
