#include "Features/Editor/ListFormatting.h"
#include "RichText/RichTextSerializer.h"

#include <QTest>

using namespace varnik;

class TestListFormatting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Lines broken with Shift+Return (U+2028) are lines as much as paragraphs are.
    void listsActOnEveryLineTheSelectionTouches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected"); // the selection: the first place of this in the text
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("expectedSelection");

        const QString ls(QChar::LineSeparator);
        QTest::newRow("paragraphs") << "one\ntwo\nthree"
                                    << "wo\nthr" << QString::fromUtf8("one\n• two\n• three")
                                    << QString::fromUtf8("• two\n• thr");
        QTest::newRow("line breaks") << "Seeds to buy:" + ls + "Tomatoes" + ls + "Basil"
                                     << "Tomatoes" + ls + "Basil"
                                     << QString::fromUtf8("Seeds to buy:") + ls +
                                            QString::fromUtf8("• Tomatoes") + ls +
                                            QString::fromUtf8("• Basil")
                                     << QString::fromUtf8("• Tomatoes") + ls + QString::fromUtf8("• Basil");
        QTest::newRow("inside one broken line")
            << "one" + ls + "two" + ls + "three"
            << "w"
            << "one" + ls + QString::fromUtf8("• two") + ls + "three" << QString::fromUtf8("• tw");
        QTest::newRow("both kinds") << "a" + ls + "b\nc\nd"
                                    << "a" + ls + "b\nc"
                                    << QString::fromUtf8("• a") + ls + QString::fromUtf8("• b\n• c\nd")
                                    << QString::fromUtf8("• a") + ls + QString::fromUtf8("• b\n• c");
        QTest::newRow("removed over line breaks")
            << QString::fromUtf8("Seeds to buy:") + ls + QString::fromUtf8("• Tomatoes") + ls +
                   QString::fromUtf8("• Basil")
            << "Tomatoes" + ls + QString::fromUtf8("• Bas")
            << "Seeds to buy:" + ls + "Tomatoes" + ls + "Basil"
            << "Tomatoes" + ls + "Bas";
    }
    void listsActOnEveryLineTheSelectionTouches() {
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        QFETCH(QString, expectedSelection);
        const qsizetype at = text.indexOf(selected);
        QVERIFY(at >= 0);
        const auto outcome =
            ListFormatting::toggling(RichTextSerializer::plainRichText(text), TextRange{at, selected.size()});
        QCOMPARE(outcome.text.string(), expected);
        QCOMPARE(outcome.text.string().mid(outcome.selection.location, outcome.selection.length),
                 expectedSelection);
    }
};

QTEST_MAIN(TestListFormatting)
#include "tst_list_formatting.moc"
