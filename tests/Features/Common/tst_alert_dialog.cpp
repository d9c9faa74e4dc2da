// An alert's sentence often quotes outside text (a file's path, a board's name): it is shown exactly as
// written, never read as markup that could load a file or carry a link.

#include "App/AppTestSupport.h"
#include "Features/Common/AlertDialog.h"
#include "Support/FifoProbe.h"
#include "Support/ShownText.h"

#include <QLabel>

using namespace varnik;

class AlertDialogTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messageIsShownAsWritten_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("path naming an image")
            << "The file could not be read. No such file or directory (/home/me/<img src=\"%1\">.json)";
        QTest::newRow("style sheet import") << "<style>@import url(%1);</style>Groceries";
        QTest::newRow("link") << "<a href=\"file://%1\">Open</a> the board";
        QTest::newRow("markup first") << "<b>Bold</b>  name &amp; more";
        // Wider than the alert: it may break anywhere in the word, and still shows every character.
        QTest::newRow("word wider than the alert")
            << "<a href=\"file://%1\">" + QString(150, QLatin1Char('W')) + "</a> the board";
    }
    void messageIsShownAsWritten() {
        QFETCH(QString, message);
        test::FifoProbe pipe;
        message = message.contains(QLatin1String("%1")) ? message.arg(pipe.path()) : message;
        QWidget parent;
        parent.resize(400, 300);
        parent.show();
        AlertDialog::show(&parent, QStringLiteral("Unable to Attach Files"), message);
        auto* box = parent.findChild<AlertDialog*>();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        box->grab(); // lays the sentence out and paints it
        QVERIFY2(!pipe.wasOpened(), "the alert's sentence opened a file it names");
        const auto* label = box->findChild<QLabel*>(QStringLiteral("alertMessage"));
        QVERIFY(label);
        // Less the zero-width spaces that let a word wider than the alert break: they show nothing. (Whether
        // a quoted path needs them depends on its letters.)
        QCOMPARE(test::shownText(label->text(), label->textFormat()).remove(QChar(0x200B)), message);
        box->reject();
    }
};

VARNIK_WIDGET_TEST_MAIN(AlertDialogTests)
#include "tst_alert_dialog.moc"
