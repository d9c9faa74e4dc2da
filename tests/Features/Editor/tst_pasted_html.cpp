// Pasted or dropped HTML of any shape is read in a moment and keeps its text: nesting past what pages reach
// and lists, tables and lines past what an entry holds lose their structure, never their words. Without the
// bounds, the deep rows below hold Qt's reader for minutes (the test then runs into its time limit).
#include "Features/Editor/PastedHtml.h"
#include "RichText/RichTextSerializer.h"

#include <QTest>

using namespace varnik;

namespace {

// The words in this order, whatever lies between them.
bool holdsInOrder(const QString& text, const QStringList& words) {
    qsizetype from = 0;
    for (const QString& word : words) {
        from = text.indexOf(word, from);
        if (from < 0)
            return false;
        from += word.size();
    }
    return true;
}

} // namespace

class PastedHtmlTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "top", then `open` n times, "deep", `close` n times and "end": nested n deep, or left unclosed.
    void nestedShapesKeepTheirText_data() {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("depth");
        const QList<std::pair<const char*, std::pair<QString, QString>>> shapes{
            {"bold italic", {QStringLiteral("<b><i>"), QStringLiteral("</i></b>")}},
            {"div", {QStringLiteral("<div>"), QStringLiteral("</div>")}},
            {"table", {QStringLiteral("<table><tr><td>"), QStringLiteral("</td></tr></table>")}},
            {"list", {QStringLiteral("<ul><li>"), QStringLiteral("</li></ul>")}},
            {"blockquote", {QStringLiteral("<blockquote>"), QStringLiteral("</blockquote>")}},
            {"font", {QStringLiteral("<font color=red size=4>"), QStringLiteral("</font>")}},
            {"unclosed table, list and blockquote", {QStringLiteral("<table><ul><blockquote>"), QString()}},
            {"unclosed unknown tags", {QStringLiteral("<input><x-y>"), QString()}},
        };
        // Within a 1 MiB paste, 60,000 is the deepest a six-character pair of tags goes.
        for (const auto& [name, tags] : shapes) {
            for (const int depth : {3, 200, 60'000})
                QTest::addRow("%s, %d deep", name, depth) << tags.first << tags.second << depth;
        }
    }
    void nestedShapesKeepTheirText() {
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(int, depth);
        const QString html = QStringLiteral("top ") + open.repeated(depth) + QStringLiteral(" deep ") +
                             close.repeated(depth) + QStringLiteral(" end");
        const AttributedString read = PastedHtml::read(html);
        QVERIFY2(holdsInOrder(read.string(), {"top", "deep", "end"}), qPrintable(read.string().left(200)));
    }

    // Structure within the bounds stays as it was pasted.
    void shallowStructureStays() {
        const AttributedString bold = PastedHtml::read(QStringLiteral("<b><i>both</i></b>"));
        QVERIFY(bold.attributesAt(0).font && bold.attributesAt(0).font->bold);
        QVERIFY(bold.attributesAt(0).font->italic);
        QVERIFY(RichTextSerializer::containsTable(PastedHtml::read(
            QStringLiteral("<table><tr><td><table><tr><td>a</td></tr></table></td></tr></table>"))));
        QCOMPARE(PastedHtml::read(QStringLiteral("<ul><li>a<ul><li>b</li></ul></li></ul>")).string(),
                 QStringLiteral("•\ta\n\t•\tb"));
    }

    // Many items, cells, lines, paragraphs, attributes or stray end tags side by side: the first and the last
    // keep their text.
    void wideShapesKeepTheirText_data() {
        QTest::addColumn<QString>("html");
        const auto repeated = [](const QString& first, const QString& each, const QString& last,
                                 int count) -> QString { return first + each.repeated(count) + last; };
        QTest::newRow("list of 50,000 items")
            << repeated(QStringLiteral("<ol><li>first</li>"), QStringLiteral("<li>a</li>"),
                        QStringLiteral("<li>last</li></ol>"), 50'000);
        QTest::newRow("unclosed items") << repeated(QStringLiteral("<li>first"), QStringLiteral("<li>a"),
                                                    QStringLiteral("<li>last"), 100'000);
        QTest::newRow("table of 40,000 rows") << repeated(
            QStringLiteral("<table><tr><td>first</td></tr>"), QStringLiteral("<tr><td>a</td></tr>"),
            QStringLiteral("<tr><td>last</td></tr></table>"), 40'000);
        QTest::newRow("unclosed cells")
            << repeated(QStringLiteral("<table><tr><td>first"), QStringLiteral("<td>a"),
                        QStringLiteral("<td>last"), 100'000);
        QTest::newRow("150,000 line breaks") << repeated(QStringLiteral("first"), QStringLiteral("<br>a"),
                                                         QStringLiteral("<br>last"), 150'000);
        QTest::newRow("200,000 attributes") << repeated(QStringLiteral("first<b"), QStringLiteral(" a=1"),
                                                        QStringLiteral(">a</b>last"), 200'000);
        QTest::newRow("140,000 end tags that close nothing")
            << repeated(QStringLiteral("<b>").repeated(128) + QStringLiteral("first a"),
                        QStringLiteral("</x>"), QStringLiteral("last"), 140'000);
        QTest::newRow("200,000 paragraphs") << repeated(QStringLiteral("<p>first"), QStringLiteral("<p>a"),
                                                        QStringLiteral("<p>last"), 200'000);
    }
    void wideShapesKeepTheirText() {
        QFETCH(QString, html);
        const QString read = PastedHtml::read(html).string();
        QVERIFY2(holdsInOrder(read, {"first", "a", "last"}), qPrintable(read.right(200)));
    }

    // The markup is written afresh before Qt reads it; what it meant stays.
    void markupKeepsItsMeaning_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::newRow("a < that opens no tag")
            << QStringLiteral("1 < 2 and 3 > 2") << QStringLiteral("1 < 2 and 3 > 2") << QString();
        QTest::newRow("comment") << QStringLiteral("<!-- <b> -->kept<!-- unclosed") << QStringLiteral("kept")
                                 << QString();
        QTest::newRow("declarations") << QStringLiteral("<!DOCTYPE html><?xml version=\"1.0\"?>kept")
                                      << QStringLiteral("kept") << QString();
        QTest::newRow("entities in a double-quoted value")
            << QStringLiteral("<a href=\"https://example.org/?a=1&amp;b=2\">link</a>")
            << QStringLiteral("link") << QStringLiteral("https://example.org/?a=1&b=2");
        QTest::newRow("single-quoted value with quotes")
            << QStringLiteral("<a title='say \"hi\"' href='https://example.org/x'>link</a>")
            << QStringLiteral("link") << QStringLiteral("https://example.org/x");
        QTest::newRow("unquoted value") << QStringLiteral("<a href=https://example.org/y>link</a>")
                                        << QStringLiteral("link") << QStringLiteral("https://example.org/y");
        QTest::newRow("tag cut off by the end")
            << QStringLiteral("kept<b title=\"x") << QStringLiteral("kept") << QString();
    }
    void markupKeepsItsMeaning() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(QString, link);
        const AttributedString read = PastedHtml::read(html);
        QCOMPARE(read.string(), text);
        if (!link.isEmpty())
            QCOMPARE(read.attributesAt(0).link.value_or(QString()), link);
    }
};

QTEST_MAIN(PastedHtmlTest)
#include "tst_pasted_html.moc"
