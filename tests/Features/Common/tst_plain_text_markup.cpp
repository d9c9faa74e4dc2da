// Names that come from people or files are shown as written wherever Qt reads a text as markup when it looks
// like markup, as tool tips do.
#include "App/AppTestSupport.h"
#include "Features/Common/PlainTextMarkup.h"
#include "Features/EntryRows/AttachmentChipView.h"
#include "Support/ShownText.h"

#include <QTextDocument>
#include <QToolButton>

using namespace varnik;

namespace {

QStringList shownToolTips(const QWidget& root) {
    QStringList tips{test::shownText(root.toolTip())};
    for (const QWidget* child : root.findChildren<QWidget*>()) {
        if (!child->toolTip().isEmpty())
            tips.append(test::shownText(child->toolTip()));
    }
    return tips;
}

} // namespace

class PlainTextMarkupTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesAreShownAsWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("an image tag") << R"(<img src="/usr/share/pixmaps/debian-logo.png" width=4000>.png)";
        QTest::newRow("bold and an entity") << "<b>bold</b> &amp; co.txt";
        QTest::newRow("a link") << R"(<a href="https://example.com">x</a>)";
        QTest::newRow("spaces and a line break") << "<i>a  b\nc</i>";
        QTest::newRow("plain") << "notes.txt";
    }

    void namesAreShownAsWritten() {
        QFETCH(QString, name);
        QCOMPARE(test::shownText(PlainTextMarkup::escaped(name)), name);
        if (!Qt::mightBeRichText(name))
            QCOMPARE(PlainTextMarkup::escaped(name), name);
    }

    void attachmentToolTipsShowTheFileName_data() { namesAreShownAsWritten_data(); }
    void attachmentToolTipsShowTheFileName() {
        QFETCH(QString, name);
        const QString plainName = QString(name).remove(QLatin1Char('/')).remove(QLatin1Char('\n'));
        AttachmentChipView chip({.id = QUuid::createUuid(), .filename = plainName, .size = 10});
        QCOMPARE(shownToolTips(chip),
                 (QStringList{"Open a copy of " + plainName +
                                  ", or drag to reorder attachments or move to another entry.",
                              "Remove " + plainName}));
    }
};

VARNIK_WIDGET_TEST_MAIN(PlainTextMarkupTests)
#include "tst_plain_text_markup.moc"
