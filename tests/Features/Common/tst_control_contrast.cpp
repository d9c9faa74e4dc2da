// Controls stay visible in both appearances: a switch's track stands out from the window it sits on and its
// knob from the track, on and off (3:1 or more).

#include "App/AppearanceController.h"
#include "Features/Common/ControlContrast.h"
#include "Features/Common/ToggleSwitchButton.h"
#include "Support/TestSupport.h"

using namespace varnik;

class ControlContrastTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ratios() {
        // The ends of the scale: the ratio is (lighter + 0.05) / (darker + 0.05) in relative
        // luminance, so black and white give 1.05 / 0.05 = 21 and equal colours give 1.
        QCOMPARE(ControlContrast::ratio(Qt::black, Qt::white), 21.0);
        QCOMPARE(ControlContrast::ratio(Qt::white, Qt::white), 1.0);
        // The start colour is also the colour it is held against, so the ratio begins at 1 and has
        // to be raised to 3 on the way to white.
        const QColor reached =
            ControlContrast::reaching(QColor(0x24, 0x24, 0x27), Qt::white, QColor(0x24, 0x24, 0x27), 3.0);
        QVERIFY(ControlContrast::ratio(reached, QColor(0x24, 0x24, 0x27)) >= 3.0);
        // Stopping short of white shows that the colour is moved part of the way, not simply
        // replaced by the end colour.
        QVERIFY(reached != Qt::white);
    }

    void switchesStandOut_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("backgroundRole");
        for (const bool dark : {false, true}) {
            for (const bool checked : {false, true}) {
                for (const auto role : {QPalette::Window, QPalette::Base}) {
                    // Two appearances, two states and two backgrounds make eight rows. The role is
                    // stored as an int and cast back in the test.
                    QTest::addRow("%s, %s, on %s", dark ? "dark" : "light", checked ? "on" : "off",
                                  role == QPalette::Window ? "the window" : "a list")
                        << dark << checked << int(role);
                }
            }
        }
    }
    void switchesStandOut() {
        QFETCH(bool, dark);
        QFETCH(bool, checked);
        QFETCH(int, backgroundRole);
        const QPalette palette =
            dark ? AppearanceController::darkPalette() : AppearanceController::lightPalette();
        const QColor background = palette.color(QPalette::ColorRole(backgroundRole));
        const auto colors = ToggleSwitchButton::colors(palette, background, checked);
        const double track = ControlContrast::ratio(colors.track, background);
        // The knob lies on the track, so it is compared with the track and not with the
        // background.
        const double knob = ControlContrast::ratio(colors.knob, colors.track);
        QVERIFY2(track >= ControlContrast::controlMinimum, qPrintable(QString::number(track)));
        QVERIFY2(knob >= ControlContrast::controlMinimum, qPrintable(QString::number(knob)));
    }
};

VARNIK_TEST_MAIN(ControlContrastTests)
#include "tst_control_contrast.moc"
