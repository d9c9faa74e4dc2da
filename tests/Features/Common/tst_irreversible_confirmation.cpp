// A confirmation whose action cannot be undone never runs it on Return: Cancel takes Return and Escape, and
// the destructive button is one Tab away, whatever order the buttons were added in.

#include "App/AppTestSupport.h"
#include "Features/Common/IrreversibleConfirmationDialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace varnik;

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
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete Board?"),
                                    QStringLiteral("This can’t be undone."), QMessageBox::NoButton, &parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton* destructive = nullptr;
        QPushButton* cancel = nullptr;
        if (destructiveFirst)
            destructive = box->addButton(QStringLiteral("Delete Board"), QMessageBox::DestructiveRole);
        cancel = box->addButton(QMessageBox::Cancel);
        if (!destructiveFirst)
            destructive = box->addButton(QStringLiteral("Delete Board"), QMessageBox::DestructiveRole);
        IrreversibleConfirmationDialog::arrange(*box, *cancel, *destructive);
        bool deleted = false;
        connect(destructive, &QPushButton::clicked, this, [&] { deleted = true; });
        QPointer<QMessageBox> open(box);
        box->open();
        QTRY_COMPARE(box->focusWidget(), cancel);
        for (const int key : keys)
            QTest::keyClick(box->focusWidget(), Qt::Key(key));
        QTRY_VERIFY(!open || !open->isVisible());
        QCOMPARE(deleted, confirmed);
    }
};

VARNIK_WIDGET_TEST_MAIN(IrreversibleConfirmationTests)
#include "tst_irreversible_confirmation.moc"
