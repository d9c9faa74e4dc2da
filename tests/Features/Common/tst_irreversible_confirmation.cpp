// A confirmation whose action cannot be undone never runs it on Return: Cancel takes Return and Escape, and
// the destructive button is one Tab away, whatever order the buttons were added in.

#include "App/AppTestSupport.h"
#include "Features/Common/AlertDialog.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace varnik;

// Each data row builds a new two-button dialog, sends it the listed keys and checks that it closed
// and whether the destructive action ran.
class IrreversibleConfirmationTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void returnTakesCancel_data() {
        QTest::addColumn<bool>("destructiveFirst");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("confirmed");
        const QList<int> returnKey{Qt::Key_Return};
        const QList<int> tabReturn{Qt::Key_Tab, Qt::Key_Return};
        QTest::newRow("Return, Cancel added first") << false << returnKey << false;
        QTest::newRow("Return, destructive added first") << true << returnKey << false;
        // Key_Enter is the keypad's key, with a different code from Key_Return, so it gets its own
        // row.
        QTest::newRow("Enter") << true << QList<int>{Qt::Key_Enter} << false;
        QTest::newRow("Escape") << true << QList<int>{Qt::Key_Escape} << false;
        QTest::newRow("Tab then Return, Cancel added first") << false << tabReturn << true;
        QTest::newRow("Tab then Return, destructive added first") << true << tabReturn << true;
    }
    void returnTakesCancel() {
        QFETCH(bool, destructiveFirst);
        QFETCH(QList<int>, keys);
        QFETCH(bool, confirmed);
        QWidget parent;
        parent.resize(400, 300);
        parent.show();
        QVERIFY(QTest::qWaitForWindowActive(&parent));
        bool deleted = false;
        using Role = AlertDialog::Button::Role;
        // Only the destructive button has an action, so `deleted` turns true only through that
        // button.
        std::vector<AlertDialog::Button> buttons{{.title = QStringLiteral("Cancel"), .role = Role::cancel},
                                                 {.title = QStringLiteral("Delete Board"),
                                                  .role = Role::destructive,
                                                  .action = [&] { deleted = true; }}};
        if (destructiveFirst)
            std::swap(buttons.front(), buttons.back());
        auto* box = new AlertDialog({.title = QStringLiteral("Delete Board?"),
                                     .message = QStringLiteral("This can’t be undone."),
                                     .buttons = std::move(buttons)},
                                    &parent);
        // The index follows the order the buttons were given in: after the swap Cancel is at 1,
        // otherwise at 0.
        QPushButton* cancel = box->buttons()[destructiveFirst ? 1 : 0];
        // If the closed dialog is destroyed, this pointer turns null, so the check after the keys
        // never reads a dangling one.
        QPointer<AlertDialog> open(box);
        box->open();
        QTRY_COMPARE(box->focusWidget(), cancel);
        // The focus widget is looked up again for each key: in Tab, Return the first key moves
        // focus off Cancel, and the second goes to the button now focused.
        for (const int key : keys)
            QTest::keyClick(box->focusWidget(), Qt::Key(key));
        QTRY_VERIFY(!open || !open->isVisible());
        QCOMPARE(deleted, confirmed);
    }
};

VARNIK_WIDGET_TEST_MAIN(IrreversibleConfirmationTests)
#include "tst_irreversible_confirmation.moc"
