// A switch of the appearance while windows are open reaches every widget's text, including widgets that
// carry a style sheet (which otherwise keep the palette they had when the sheet was applied).
#include "App/AppearanceController.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Features/Common/AlertDialog.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace varnik;

class AppearanceControllerTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchesReachEveryWidget_data() {
        QTest::addColumn<QString>("styleSheet");
        QTest::addColumn<int>("role");     // the role read from the widget's palette
        QTest::addColumn<int>("expected"); // the dark palette's role it must show
        QTest::addColumn<bool>("followDesktop");
        const int windowText = int(QPalette::WindowText);
        QTest::newRow("plain") << QString() << windowText << windowText << false;
        QTest::newRow("transparent list")
            << QStringLiteral("* { background: transparent; }") << windowText << windowText << false;
        QTest::newRow("hidden menu indicator")
            << QStringLiteral("QPushButton::menu-indicator { image: none; }") << windowText << windowText
            << false;
        QTest::newRow("named palette colour") << QStringLiteral("* { color: palette(link); }")
                                              << int(QPalette::ButtonText) << int(QPalette::Link) << false;
        QTest::newRow("desktop scheme, style sheet")
            << QStringLiteral("* { background: transparent; }") << windowText << windowText << true;
    }
    void switchesReachEveryWidget() {
        QFETCH(QString, styleSheet);
        QFETCH(int, role);
        QFETCH(int, expected);
        QFETCH(bool, followDesktop);
        AppPreferences preferences(std::make_shared<AppPreferencesMemoryBackend>());
        preferences.setAppearance(followDesktop ? AppPreferences::Appearance::system
                                                : AppPreferences::Appearance::light);
        AppearanceController appearance(preferences);
        appearance.apply();

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        const QList<QWidget*> widgets{new QLabel(QStringLiteral("label")), new QListView,
                                      new QPushButton(QStringLiteral("button"))};
        for (QWidget* widget : widgets) {
            widget->setStyleSheet(styleSheet);
            layout->addWidget(widget);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        if (followDesktop)
            appearance.setDesktopPrefersDark(true);
        else
            preferences.setAppearance(AppPreferences::Appearance::dark);
        QCoreApplication::processEvents();
        const QColor dark = AppearanceController::darkPalette().color(QPalette::ColorRole(expected));
        for (const QWidget* widget : widgets)
            QCOMPARE(widget->palette().color(QPalette::ColorRole(role)), dark);
    }

    // An alert opened in either appearance is drawn in it, and is wide enough for its whole title as the
    // window manager shows it: bold, followed by the application's name, beside the title bar's buttons.
    void alertsShowInTheAppearanceWithTheirWholeTitle_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("title");
        QTest::newRow("light, short text") << false << QStringLiteral("Entry too large");
        QTest::newRow("dark, short text") << true << QStringLiteral("Entry too large");
        QTest::newRow("dark, longer title") << true << QStringLiteral("Unable to Complete Action");
    }
    void alertsShowInTheAppearanceWithTheirWholeTitle() {
        QFETCH(bool, dark);
        QFETCH(QString, title);
        AppPreferences preferences(std::make_shared<AppPreferencesMemoryBackend>());
        AppearanceController appearance(preferences);
        appearance.apply();
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        preferences.setAppearance(dark ? AppPreferences::Appearance::dark
                                       : AppPreferences::Appearance::light);
        QCoreApplication::processEvents();
        auto* alert =
            new AlertDialog({.title = title, .message = QStringLiteral("Shorten the text.")}, &window);
        alert->open();
        QTRY_VERIFY(alert->isVisible());
        QFont bold = alert->font();
        bold.setBold(true);
        const int titleBar =
            QFontMetrics(bold).horizontalAdvance(title + QStringLiteral(" \u2014 Varnik")) + 80;
        QVERIFY2(
            alert->width() >= titleBar,
            qPrintable(QStringLiteral("%1 wide for a title bar of %2").arg(alert->width()).arg(titleBar)));
        const QPalette expected =
            dark ? AppearanceController::darkPalette() : AppearanceController::lightPalette();
        const QImage drawn = alert->grab().toImage();
        QCOMPARE(drawn.pixelColor(2, drawn.height() / 2), expected.color(QPalette::Window));
        alert->reject();
    }
};

int main(int argc, char** argv) {
    varnik::test::prepareHome();
    AppearanceController::prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Varnik"));
    AppearanceControllerTests tests;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_appearance_controller.moc"
