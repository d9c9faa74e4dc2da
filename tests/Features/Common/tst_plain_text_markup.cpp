// Names that come from people or files are shown as written wherever Qt reads a text as markup when it looks
// like markup: tool tips and message-box texts.
#include "App/AppTestSupport.h"
#include "Features/Common/AlertDialog.h"
#include "Features/Common/PlainTextMarkup.h"
#include "Features/EntryRows/AttachmentChipView.h"
#include "Features/QuickEntry/QuickEntryAttachmentStripView.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QToolButton>

using namespace varnik;

namespace {

// What Qt shows for a tool tip or a label in the automatic format: markup when the text looks like it.
QString shown(const QString& text) {
    QTextDocument document;
    if (Qt::mightBeRichText(text))
        document.setHtml(text);
    else
        document.setPlainText(text);
    return document.toPlainText();
}

QStringList shownToolTips(const QWidget& root) {
    QStringList tips{shown(root.toolTip())};
    for (const QWidget* child : root.findChildren<QWidget*>()) {
        if (!child->toolTip().isEmpty())
            tips.append(shown(child->toolTip()));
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
        QCOMPARE(shown(PlainTextMarkup::escaped(name)), name);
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

        QuickEntryAttachmentStripView strip([](const QUuid&) {});
        strip.setAttachments({EntryAttachment{QUuid::createUuid(), plainName, QByteArray("x")}});
        QStringList tips = shownToolTips(strip);
        tips.removeAll(QString());
        QCOMPARE(tips, (QStringList{plainName, "Remove " + plainName}));
    }

    void alertsShowTheMessageAsWritten_data() { namesAreShownAsWritten_data(); }
    void alertsShowTheMessageAsWritten() {
        QFETCH(QString, name);
        QWidget parent;
        const QString message = QStringLiteral("The file “%1” could not be read.").arg(name);
        AlertDialog::show(&parent, QStringLiteral("<b>Title</b>"), message);
        auto* box = parent.findChild<QMessageBox*>();
        QVERIFY(box);
        const auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(informative);
        const bool markup =
            informative->textFormat() == Qt::RichText ||
            (informative->textFormat() == Qt::AutoText && Qt::mightBeRichText(informative->text()));
        QTextDocument document;
        if (markup)
            document.setHtml(informative->text());
        else
            document.setPlainText(informative->text());
        QCOMPARE(document.toPlainText(), message);
        box->close();
    }
};

VARNIK_WIDGET_TEST_MAIN(PlainTextMarkupTests)
#include "tst_plain_text_markup.moc"
