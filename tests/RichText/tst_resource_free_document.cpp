// Outside HTML is read into a document that loads nothing it names: a named pipe would block the reader,
// a large file would fill memory.

#include "RichText/ResourceFreeDocument.h"
#include "Support/FifoProbe.h"
#include "Support/TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>

using namespace varnik;

// One data-driven test over six ways for HTML to name a resource. The probe's URL takes the
// resource's place, and the probe tells whether anything opened it.
class ResourceFreeDocumentTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The %1 in a row's HTML takes the probe's URL. The second column is the plain text that must
    // remain although the resource is not loaded.
    void outsideHtmlLoadsNothing_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("style sheet link") << "<html><head><link rel=\"stylesheet\" href=\"%1\"></head>"
                                             "<body>Plain words</body></html>"
                                          << "Plain words";
        QTest::newRow("style sheet import") << "<style>@import url(%1);</style><p>Plain words</p>"
                                            << "Plain words";
        QTest::newRow("background image") << "<p style=\"background-image:url(%1)\">Plain words</p>"
                                          << "Plain words";
        QTest::newRow("body background") << "<body background=\"%1\">Plain words</body>"
                                         << "Plain words";
        // The table's one cell is a block between the empty blocks before and after the table,
        // hence the two line feeds.
        QTest::newRow("table background") << "<table background=\"%1\"><tr><td>Plain words</td></tr></table>"
                                          << "\nPlain words\n";
        // With no width or height given, layout has to ask for the image itself. The image keeps
        // its place in the text as U+FFFC.
        QTest::newRow("image without a size")
            << "<p>Plain <img src=\"%1\">words</p>" << QStringLiteral(u"Plain \ufffcwords");
    }
    void outsideHtmlLoadsNothing() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        test::FifoProbe pipe;
        {
            // The inner scope destroys the document before the probe is asked, so an open during
            // destruction counts too.
            ResourceFreeDocument document;
            document.setHtml(html.arg(pipe.url()));
            document.setTextWidth(300);
            // Laying out asks for the sizes of images and backgrounds.
            QVERIFY(document.documentLayout()->documentSize().height() > 0);
            QCOMPARE(document.toPlainText(), text);
        }
        QVERIFY2(!pipe.wasOpened(), "the HTML opened a file it names");
    }
};

int main(int argc, char** argv) {
    varnik::test::prepareHome();
    QGuiApplication app(argc, argv);
    ResourceFreeDocumentTests tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_resource_free_document.moc"
