// A double click of the right button reaching an open popup is dropped: the toolkit hands a menu opened by
// the second of two quick right clicks that double click as a press, which closes the menu or chooses what
// lies under the pointer. Every other double click goes through.

#include "App/AppTestSupport.h"
#include "App/PopupClickGuard.h"

#include <QMenu>
#include <QMouseEvent>

using namespace varnik;

namespace {

// Counts the double clicks a menu receives.
class CountingMenu final : public QMenu {
public:
    int doubleClicks = 0;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        ++doubleClicks;
        QMenu::mouseDoubleClickEvent(event);
    }
};

} // namespace

class PopupClickGuardTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyARightDoubleClickOnAnOpenPopupIsDropped_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("popupOpen");
        QTest::addColumn<int>("received");
        QTest::newRow("right button, menu open") << int(Qt::RightButton) << true << 0;
        QTest::newRow("left button, menu open") << int(Qt::LeftButton) << true << 1;
        QTest::newRow("right button, menu shown as a window") << int(Qt::RightButton) << false << 1;
    }
    void onlyARightDoubleClickOnAnOpenPopupIsDropped() {
        QFETCH(int, button);
        QFETCH(bool, popupOpen);
        QFETCH(int, received);
        PopupClickGuard guard;
        CountingMenu menu;
        menu.addAction(QStringLiteral("First"));
        menu.addAction(QStringLiteral("Second"));
        if (popupOpen) {
            menu.popup(QPoint(100, 100));
            QTRY_VERIFY(QApplication::activePopupWidget() == &menu);
        } else {
            // The same widget, but not as a popup: nothing is open to protect.
            menu.setWindowFlags(Qt::Window);
            menu.show();
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            QVERIFY(!QApplication::activePopupWidget());
        }
        const QPointF inside(5, 5);
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, inside, menu.mapToGlobal(inside),
                                Qt::MouseButton(button), Qt::MouseButton(button), Qt::NoModifier);
        QApplication::sendEvent(&menu, &doubleClick);
        QCOMPARE(menu.doubleClicks, received);
        menu.close();
    }
};

VARNIK_WIDGET_TEST_MAIN(PopupClickGuardTests)
#include "tst_popup_click_guard.moc"
