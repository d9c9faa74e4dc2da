// A switch of the appearance while windows are open reaches every widget's text, including widgets that
// carry a style sheet (which otherwise keep the palette they had when the sheet was applied). Every alert,
// sheet, popover, menu and file chooser opened after a switch draws the chosen appearance from its first
// frame.
#include "App/AppearanceController.h"
#include "AppState/AppPreferences.h"
#include "AppState/AppPreferencesMemoryBackend.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/FileChooserDialog.h"
#include "Features/Common/Popover.h"
#include "Features/Common/TrailingEdgeMenu.h"
#include "Features/Editor/InsertLinkDialog.h"
#include "Features/EntryRows/TableSizePopover.h"
#include "Features/Sidebar/BoardNameDialog.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace varnik;

namespace {

// A window of the application, opened over `parent` as the application opens it.
QWidget* openWindow(const QString& kind, QWidget& parent) {
    // Each branch shows its window and returns at once instead of waiting for it to close, so the
    // caller can grab the frame straight away. The strings must match the rows of
    // windowsDrawTheAppearanceFromTheirFirstFrame_data letter for letter.
    if (kind == QLatin1String("alert")) {
        auto* alert = new AlertDialog(
            {.title = QStringLiteral("Unable to Attach Files"),
             .message = QStringLiteral("Attachments can be up to 10 MB each, with up to 3 files per entry.")},
            &parent);
        alert->open();
        return alert;
    }
    if (kind == QLatin1String("confirmation")) {
        auto* alert = new AlertDialog(
            {.title = QStringLiteral("Delete Board?"),
             .message = QStringLiteral("This can’t be undone."),
             .buttons = {{.title = QStringLiteral("Cancel"), .role = AlertDialog::Button::Role::cancel},
                         {.title = QStringLiteral("Delete"),
                          .role = AlertDialog::Button::Role::destructive}}},
            &parent);
        alert->open();
        return alert;
    }
    if (kind == QLatin1String("insert link sheet")) {
        auto* sheet = new InsertLinkDialog(&parent);
        // The sheet deletes itself after closing, so the caller holds it through a QPointer rather
        // than a plain pointer that would outlive it.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        return sheet;
    }
    if (kind == QLatin1String("board name sheet")) {
        auto* sheet = new BoardNameDialog({.title = QStringLiteral("New Board"),
                                           .message = QStringLiteral("Name the board."),
                                           .acceptButton = QStringLiteral("Create")},
                                          QString(), &parent);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        return sheet;
    }
    if (kind == QLatin1String("file chooser")) {
        QFileDialog* chooser = FileChooserDialog::make(&parent, QStringLiteral("Attach Files"));
        chooser->open();
        return chooser;
    }
    if (kind == QLatin1String("popover")) {
        auto* popover = new TableSizePopover({.initial = {}}, &parent);
        popover->setAttribute(Qt::WA_DeleteOnClose);
        // The popover is anchored to the first tool button found under the parent. The test places
        // one there beforehand, because findChild gives null when there is none.
        popover->showAt(parent.findChild<QToolButton*>());
        return popover;
    }
    auto* button = parent.findChild<QToolButton*>();
    // Any kind that no earlier branch took and that is not "menu" ends up as a TrailingEdgeMenu,
    // so a misspelt kind would quietly test that one. The button is dereferenced here and again
    // below, so the parent must hold a tool button.
    QMenu* menu = kind == QLatin1String("menu") ? new QMenu(button) : new TrailingEdgeMenu(*button);
    menu->addAction(QStringLiteral("Move Up"));
    menu->addAction(QStringLiteral("Move Down"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete"));
    // popup takes screen coordinates. The point is the button's lower left corner, so a button 30
    // pixels high puts the menu's corner 30 pixels below the button's top.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    return menu;
}

// Whether `color` belongs to the dark appearance (dark) or the light one.
bool isDark(const QColor& color) {
    // Lightness runs from 0 to 255 and is split in the middle: 127 counts as dark, 128 as light. A
    // place therefore passes with any shade on the right side, not just the palette's exact
    // colour.
    return color.lightness() < 128;
}

// The places of `window`'s first frame that show a background: its own, and that of each button, text field
// and list inside it (just inside their left edge, clear of their text).
QList<QPair<QString, QColor>> backgrounds(QWidget& window, const QImage& frame) {
    // The window's own background is read 3 pixels in from the left and 3 up from the end of the
    // image: in a frame 200 high that is the pixel (3, 197). This entry is always present, so the
    // result is never empty.
    QList<QPair<QString, QColor>> found{{QStringLiteral("window"), frame.pixelColor(3, frame.height() - 3)}};
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // Hidden children are skipped because the frame shows something else where they would be.
        // The casts also accept subclasses of the push button and the line edit, at any depth,
        // since findChildren searches recursively.
        if (!child->isVisible() || !(qobject_cast<QPushButton*>(child) || qobject_cast<QLineEdit*>(child)))
            continue;
        // The point is mapped from the child to the window, whose corner is the frame's origin. A
        // button 30 high with its corner at (100, 50) is read at (106, 65).
        const QPoint at = child->mapTo(&window, QPoint(6, child->height() / 2));
        // A clipped or scrolled child can lie outside the frame, where pixelColor has no valid
        // colour to give, so such a child adds no entry.
        if (frame.rect().contains(at))
            found.append({QString::fromLatin1(child->metaObject()->className()) + QLatin1Char(' ') +
                              child->objectName(),
                          frame.pixelColor(at)});
    }
    return found;
}

} // namespace

// Each test builds an AppearanceController over fresh in-memory preferences, applies it, shows a
// window, and only then switches the appearance. What it checks afterwards is therefore the result
// of a switch at run time, not of the state at start. Qt Test runs each test function once for
// every row of the function of the same name ending in _data.
class AppearanceControllerTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchesReachEveryWidget_data() {
        QTest::addColumn<QString>("styleSheet");
        QTest::addColumn<int>("role");     // the role read from the widget's palette
        QTest::addColumn<int>("expected"); // the dark palette's role it must show
        QTest::addColumn<bool>("followDesktop");
        // The roles travel through the table as plain integers and are cast back to
        // QPalette::ColorRole where the colours are compared.
        const int windowText = int(QPalette::WindowText);
        QTest::newRow("plain") << QString() << windowText << windowText << false;
        QTest::newRow("transparent list")
            << QStringLiteral("* { background: transparent; }") << windowText << windowText << false;
        QTest::newRow("hidden menu indicator")
            << QStringLiteral("QPushButton::menu-indicator { image: none; }") << windowText << windowText
            << false;
        // Here the role read and the role expected differ. The sheet colours text with
        // palette(link), so ButtonText must show the dark palette's Link colour, which requires
        // the named colour to be looked up again after the switch.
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
        // The explicit rows start in the light appearance, so they can only pass if the later
        // change to dark reaches the widgets.
        preferences.setAppearance(followDesktop ? AppPreferences::Appearance::system
                                                : AppPreferences::Appearance::light);
        AppearanceController appearance(preferences);
        appearance.apply();

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        const QList<QWidget*> widgets{new QLabel(QStringLiteral("label")), new QListView,
                                      new QPushButton(QStringLiteral("button"))};
        for (QWidget* widget : widgets) {
            // The sheet is set while the earlier appearance is still in force. Setting it after
            // the switch would let the sheet pick up the new palette by itself and the test would
            // prove nothing.
            widget->setStyleSheet(styleSheet);
            // Adding a widget to the layout makes it a child of the window, which deletes it when
            // the test ends.
            layout->addWidget(widget);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The desktop rows leave the preference alone and hand the controller the desktop's wish
        // directly, so the outcome does not depend on the scheme of the machine running the test.
        if (followDesktop)
            appearance.setDesktopPrefersDark(true);
        else
            preferences.setAppearance(AppPreferences::Appearance::dark);
        // Work that the switch may have queued gets its turn before the palettes are read.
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
        // Retries while events run, because the alert may need a moment before it counts as
        // visible.
        QTRY_VERIFY(alert->isVisible());
        // The alert's font is copied before it is made bold, so measuring does not alter the alert
        // itself.
        QFont bold = alert->font();
        bold.setBold(true);
        // The required width is the bold text plus 80 pixels: if title and suffix measure 260
        // together, the alert must be at least 340 wide. The short message alone would not force
        // that width, which is why it is kept short.
        const int titleBar =
            QFontMetrics(bold).horizontalAdvance(title + QStringLiteral(" \u2014 Varnik")) + 80;
        QVERIFY2(
            alert->width() >= titleBar,
            qPrintable(QStringLiteral("%1 wide for a title bar of %2").arg(alert->width()).arg(titleBar)));
        const QPalette expected =
            dark ? AppearanceController::darkPalette() : AppearanceController::lightPalette();
        const QImage drawn = alert->grab().toImage();
        // Reads the left edge at half height, beside the alert's content, and demands the
        // palette's exact Window colour, which is stricter than the light or dark test in isDark.
        QCOMPARE(drawn.pixelColor(2, drawn.height() / 2), expected.color(QPalette::Window));
        alert->reject();
    }

    // Each window the application opens over its own, after a switch to either appearance from the other:
    // its first frame shows the chosen appearance in its background and in those of its buttons and text
    // fields.
    void windowsDrawTheAppearanceFromTheirFirstFrame_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dark");
        // Eight kinds in two appearances make sixteen rows. A new kind needs its own branch in
        // openWindow as well as an entry here.
        for (const char* kind : {"alert", "confirmation", "insert link sheet", "board name sheet",
                                 "file chooser", "popover", "menu", "trailing edge menu"}) {
            QTest::addRow("%s, light", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, dark", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void windowsDrawTheAppearanceFromTheirFirstFrame() {
        QFETCH(QString, kind);
        QFETCH(bool, dark);
        AppPreferences preferences(std::make_shared<AppPreferencesMemoryBackend>());
        // The start is the opposite of the appearance under test, so a window that kept the
        // earlier colours would fail.
        preferences.setAppearance(dark ? AppPreferences::Appearance::light
                                       : AppPreferences::Appearance::dark);
        AppearanceController appearance(preferences);
        appearance.apply();

        QWidget parent;
        parent.resize(640, 480);
        // openWindow looks this button up to anchor the popover and the menus.
        auto* anchor = new QToolButton(&parent);
        anchor->setText(QStringLiteral("Options"));
        anchor->move(20, 20);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        preferences.setAppearance(dark ? AppPreferences::Appearance::dark
                                       : AppPreferences::Appearance::light);
        QCoreApplication::processEvents();
        const QPointer<QWidget> window = openWindow(kind, parent);
        QVERIFY(window && window->isVisible());
        // The test runs no events of its own between opening the window and grabbing it. A palette
        // that arrived only with a later event would come too late to pass.
        const QImage frame = window->grab().toImage();
        for (const auto& [place, color] : backgrounds(*window, frame)) {
            QVERIFY2(
                isDark(color) == dark,
                qPrintable(QStringLiteral("%1 of the %2 is drawn in %3").arg(place, kind, color.name())));
        }
        window->close();
    }
};

// The home folder and the appearance are prepared before QApplication is constructed, because its
// constructor already sets up the platform and the style. Keep that order when adding further
// setup.
int main(int argc, char** argv) {
    varnik::test::prepareHome();
    AppearanceController::prepareApplication();
    QApplication app(argc, argv);
    // The alert title test spells out this same name in the suffix it measures, so the two must be
    // changed together.
    QApplication::setApplicationDisplayName(QStringLiteral("Varnik"));
    AppearanceControllerTests tests;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_appearance_controller.moc"
