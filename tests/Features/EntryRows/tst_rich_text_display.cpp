#include "Features/Editor/DocumentConversion.h"
#include "Features/Editor/PastedHtml.h"
#include "Features/EntryRows/RichTextDisplayView.h"
#include "Features/EntryRows/WebAddressDetector.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "RichText/RichTextTableGrid.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

using namespace varnik;

namespace {

// A table of `rows` x `columns` whose cells read "r<row>c<column>" (the header's as the issue pasted them
// when given), each column `width` points wide, followed by the paragraph that ends a table.
AttributedString table(int rows, int columns, double width, const QStringList& cells = {}) {
    const AttributedString empty = RichTextTable::make(rows, columns);
    auto grid = *RichTextTable::Grid::read(empty, RichTextTable::cellsByTable(empty).keys().first());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            AttributedString& cell = grid.rows[row][column];
            const qsizetype index = qsizetype(row) * columns + column;
            const QString text =
                index < cells.size() ? cells[index] : QStringLiteral("r%1c%2").arg(row).arg(column);
            cell.replace(TextRange{0, 0}, AttributedString(text, cell.attributesAt(0)));
        }
    }
    for (int column = 0; column < columns; ++column)
        grid.apply(RichTextTable::Grid::Edit::resizeColumn(column, width));
    AttributedString text = grid.attributedString();
    text.append(RichTextTable::normalParagraph());
    return RichTextSerializer::normalized(text);
}

QTextTable* firstTable(const QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* found = qobject_cast<QTextTable*>(frame))
            return found;
    }
    return nullptr;
}

struct Shown {
    RichTextDisplayView display;
    QList<std::pair<int, int>> selections;
    int selects = 0;

    explicit Shown(const AttributedString& text, int width = 500, double scale = 1)
        : display({.scale = scale,
                   .onSelect = [this] { ++selects; },
                   .onSelection =
                       [this](int location, int length) {
                           selections.append({location, length});
                       }}) {
        display.setRichText(text);
        display.resize(width, display.heightForWidth(width));
        display.show();
        (void)QTest::qWaitForWindowExposed(&display);
    }
    // The display's point of a text offset (its document's position for it).
    QPoint pointAt(qsizetype offset) {
        const auto map = DocumentConversion::readWithPositions(*display.document()).map;
        QTextCursor cursor(display.document());
        cursor.setPosition(map.position(offset));
        return display.cursorRect(cursor).center();
    }
    void click(QPoint at) { QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, at); }
};

// Opened addresses, caught instead of reaching the desktop.
class Opener : public QObject {
    Q_OBJECT
public:
    Opener() {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    }
    ~Opener() override {
        for (const char* scheme : {"https", "http", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

class RichTextDisplayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addressesAreFound_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found"); // the text of each address, then its href
        const auto pair = [](const char* text, const char* href) {
            return QStringList{QString::fromUtf8(text), QString::fromUtf8(href)};
        };
        QTest::newRow("https in a sentence")
            << "Visit https://example.org today" << pair("https://example.org", "https://example.org");
        QTest::newRow("the full stop ends the sentence")
            << "See http://example.org/a?b=1."
            << pair("http://example.org/a?b=1", "http://example.org/a?b=1");
        QTest::newRow("brackets around it")
            << "(https://example.org/x)" << pair("https://example.org/x", "https://example.org/x");
        QTest::newRow("its own brackets")
            << "https://en.example.org/wiki/Lamp_(light)"
            << pair("https://en.example.org/wiki/Lamp_(light)", "https://en.example.org/wiki/Lamp_(light)");
        QTest::newRow("mailto") << "Write to mailto:me@example.org"
                                << pair("mailto:me@example.org", "mailto:me@example.org");
        QTest::newRow("a mail address")
            << "me.too@example.co.uk, please" << pair("me.too@example.co.uk", "mailto:me.too@example.co.uk");
        QTest::newRow("www") << "at www.example.org!" << pair("www.example.org", "http://www.example.org");
        QTest::newRow("two") << "https://a.example and https://b.example"
                             << (pair("https://a.example", "https://a.example") +
                                 pair("https://b.example", "https://b.example"));
        // Schemes that may not be opened are not made into links: a click on them opens nothing.
        QTest::newRow("file") << "file:///etc/passwd" << QStringList();
        QTest::newRow("javascript") << "javascript:alert(1)" << QStringList();
        QTest::newRow("another app's scheme") << "varnik://board/1" << QStringList();
        QTest::newRow("a scheme alone") << "https:// is how it starts" << QStringList();
        QTest::newRow("plain words") << "no address here, just words." << QStringList();
    }
    void addressesAreFound() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QStringList got;
        for (const auto& address : WebAddressDetector::find(text))
            got << text.mid(address.start, address.length) << address.href;
        QCOMPARE(got, found);
    }

    // The pasted two-by-two table is shown as a table: two rows of two cells side by side, the header row in
    // its bold font and background, at the stored column widths, no room for the editor's handles.
    void tablesAreShownAsTables() {
        const AttributedString text = table(2, 2, 150,
                                            {QStringLiteral("Plant"), QStringLiteral("Month"),
                                             QStringLiteral("Tomato"), QStringLiteral("April")});
        Shown shown(text);
        QTextTable* shownTable = firstTable(*shown.display.document());
        QVERIFY(shownTable);
        QCOMPARE(shownTable->rows(), 2);
        QCOMPARE(shownTable->columns(), 2);
        QCOMPARE(shownTable->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("April"));
        const QPoint plant = shown.pointAt(text.string().indexOf(QStringLiteral("Plant")));
        const QPoint month = shown.pointAt(text.string().indexOf(QStringLiteral("Month")));
        const QPoint tomato = shown.pointAt(text.string().indexOf(QStringLiteral("Tomato")));
        QCOMPARE(plant.y(), month.y());
        QVERIFY(tomato.y() > plant.y());
        QCOMPARE(tomato.x(), plant.x());
        // The stored outer width between the starts of the two cells.
        QVERIFY2(qAbs(month.x() - plant.x() - 150) <= 2, qPrintable(QString::number(month.x() - plant.x())));
        const QTextCharFormat header = shownTable->cellAt(0, 0).firstCursorPosition().charFormat();
        QVERIFY(header.fontWeight() >= QFont::DemiBold);
        QVERIFY(shownTable->cellAt(0, 0).format().background().style() != Qt::NoBrush);
        QCOMPARE(shownTable->cellAt(1, 0).format().background().style(), Qt::NoBrush);
        QCOMPARE(shownTable->format().topMargin(), double(DocumentConversion::gridLineRoom));
        // The row is exactly as tall as its text.
        QCOMPARE(shown.display.heightForWidth(500),
                 int(std::ceil(shown.display.document()->size().height())));
        QVERIFY(!shown.display.horizontalScrollBar()->isVisible());
    }

    // A table wider than the row lays out at its own width, adds the scroller's height to the row and scrolls
    // sideways only; magnified, its columns grow with the text.
    void wideTablesScrollSideways_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("standard size") << 1.0;
        QTest::newRow("larger text") << 18.0 / 13.0;
    }
    void wideTablesScrollSideways() {
        QFETCH(double, scale);
        Shown shown(table(3, 2, 300), 300, scale);
        const int tableWidth = int(std::ceil(600 * scale)) + 2 * DocumentConversion::gridLineRoom;
        QCOMPARE(shown.display.document()->textWidth(), double(tableWidth));
        QTextTable* shownTable = firstTable(*shown.display.document());
        QVERIFY(shownTable);
        const QRectF placed = shown.display.document()->documentLayout()->frameBoundingRect(shownTable);
        QVERIFY2(placed.width() <= tableWidth + 0.5, qPrintable(QString::number(placed.width())));
        QVERIFY(placed.width() >= 600 * scale);
        QScrollBar* sideways = shown.display.horizontalScrollBar();
        QVERIFY(sideways->isVisible());
        QVERIFY(sideways->maximum() > 0);
        const int textHeight = int(std::ceil(shown.display.document()->size().height()));
        QCOMPARE(shown.display.heightForWidth(300), textHeight + sideways->sizeHint().height());
        sideways->setValue(sideways->maximum());
        QTest::mouseMove(shown.display.viewport(), QPoint(100, 10));
        QWheelEvent wheel(QPointF(100, 10), shown.display.mapToGlobal(QPointF(100, 10)), QPoint(),
                          QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(shown.display.viewport(), &wheel);
        QCOMPARE(shown.display.verticalScrollBar()->value(), 0);
    }

    // A pasted table of any shape, once saved, shows every cell's text in the row: the row opens at the
    // table's start, and its scroll arrows bring each cell into view.
    void pastedTablesShowEveryCellsText_data() {
        QTest::addColumn<QString>("html");
        QString wide = QStringLiteral("<table>");
        for (int row = 0; row < 3; ++row) {
            wide += QStringLiteral("<tr>");
            for (int column = 0; column < 40; ++column)
                wide += QStringLiteral("<td>r%1c%2</td>").arg(row).arg(column);
            wide += QStringLiteral("</tr>");
        }
        QTest::newRow("3 x 40") << wide + QStringLiteral("</table>");
        QTest::newRow("one cell spanning 20 by 100")
            << QStringLiteral("<table><tr><td colspan=\"20\" rowspan=\"100\">Span</td></tr></table>");
        QTest::newRow("a span of 2,147,483,647")
            << QStringLiteral("<table><tr><td colspan=\"2147483647\" rowspan=\"2147483647\">Span</td>"
                              "</tr></table>");
        QTest::newRow("rows of cells spanning 1000 by 1000")
            << QStringLiteral("<table>") +
                   QStringLiteral("<tr><td colspan=1000 rowspan=1000>Span</td></tr>").repeated(20) +
                   QStringLiteral("</table>");
        QTest::newRow("spans past the grid's edge")
            << QStringLiteral("<table><tr>") + QStringLiteral("<td>Left</td>").repeated(15) +
                   QStringLiteral("<td colspan=9 rowspan=150>Edge</td></tr></table>");
    }
    void pastedTablesShowEveryCellsText() {
        QFETCH(QString, html);
        const auto saved = RichTextSerializer::decode(*RichTextSerializer::encode(PastedHtml::read(html)));
        QVERIFY(saved);
        const AttributedString& text = *saved;
        Shown shown(text);
        QScrollBar* sideways = shown.display.horizontalScrollBar();
        const int visible = shown.display.viewport()->width();
        int checked = 0;
        const auto tables = RichTextTable::cellsByTable(text);
        for (const QList<RichTextTable::Cell>& cells : tables) {
            for (const RichTextTable::Cell& cell : cells) {
                const QString content = text.string().mid(cell.range.location, cell.range.length).trimmed();
                if (content.isEmpty())
                    continue;
                // The first cell as the row opens, the others after the arrows are clicked until the cell's
                // start is in view.
                QPoint at = shown.pointAt(cell.range.location);
                for (int step = 0; checked > 0 && step < 1000; ++step) {
                    const bool right = at.x() + 40 > visible && sideways->value() < sideways->maximum();
                    const bool left = at.x() < 0 && sideways->value() > 0;
                    if (!right && !left)
                        break;
                    sideways->triggerAction(right ? QAbstractSlider::SliderSingleStepAdd
                                                  : QAbstractSlider::SliderSingleStepSub);
                    at = shown.pointAt(cell.range.location);
                }
                QVERIFY2(at.x() >= 0 && at.x() + 40 <= visible,
                         qPrintable(QStringLiteral("%1 at %2").arg(content).arg(at.x())));
                const QImage image = shown.display.viewport()->grab().toImage();
                int ink = 0;
                for (int x = at.x(); x < at.x() + 30; ++x) {
                    for (int y = at.y() - 6; y <= at.y() + 6; ++y)
                        ink += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
                }
                QVERIFY2(ink > 5, qPrintable(QStringLiteral("%1 is not drawn (scrolled to %2 of %3)")
                                                 .arg(content)
                                                 .arg(sideways->value())
                                                 .arg(sideways->maximum())));
                ++checked;
            }
        }
        QVERIFY(checked > 0);
    }

    // The tables' grid lines are drawn in the display as in the editor.
    void gridLinesAreDrawn() {
        const AttributedString text = table(2, 2, 150);
        Shown shown(text);
        const QPoint first = shown.pointAt(text.string().indexOf(QStringLiteral("r1c0")));
        const QPoint second = shown.pointAt(text.string().indexOf(QStringLiteral("r1c1")));
        const QImage image = shown.display.viewport()->grab().toImage();
        // Along the second row, between the end of the first cell's word and the second cell's start: the
        // background and the grid line between the two columns.
        const QColor background = image.pixelColor(first.x() + 60, first.y());
        int lined = 0;
        for (int x = first.x() + 60; x < second.x() - 2; ++x)
            lined += image.pixelColor(x, first.y()).lightness() < background.lightness() - 20 ? 1 : 0;
        QVERIFY2(lined >= 1 && lined <= 2, qPrintable(QString::number(lined)));
    }

    // A click in a cell reports the offset in the stored text, not the shown document's position (which
    // counts the table's own places).
    void aClickInACellReportsTheTextOffset() {
        const AttributedString text = table(2, 2, 150,
                                            {QStringLiteral("Plant"), QStringLiteral("Month"),
                                             QStringLiteral("Tomato"), QStringLiteral("April")});
        Shown shown(text);
        const qsizetype april = text.string().indexOf(QStringLiteral("April"));
        shown.click(shown.pointAt(april + 2) + QPoint(1, 0));
        QCOMPARE(shown.selects, 1);
        QCOMPARE(shown.selections.size(), 1);
        QVERIFY2(qAbs(shown.selections.first().first - (april + 2)) <= 1,
                 qPrintable(QString::number(shown.selections.first().first)));
    }

    // Addresses typed as text are shown as links without changing the text; a click opens the ones that may
    // be opened and still reports the selection, so the row begins editing.
    void addressesAreShownAsLinks_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void addressesAreShownAsLinks() {
        QFETCH(bool, dark);
        const AttributedString text =
            RichTextSerializer::plainRichText(QStringLiteral("Visit https://example.org today"));
        Shown shown(AttributedString(), 500);
        QPalette palette = shown.display.palette();
        palette.setColor(QPalette::Base, dark ? QColor(30, 30, 30) : QColor(Qt::white));
        shown.display.setPalette(palette);
        shown.display.setRichText(text);
        QVERIFY(shown.display.richText() == text);
        QTextCursor cursor(shown.display.document());
        cursor.setPosition(8);
        const QTextCharFormat link = cursor.charFormat();
        QVERIFY(link.isAnchor());
        QCOMPARE(link.anchorHref(), QStringLiteral("https://example.org"));
        QCOMPARE(link.foreground().color(), DocumentConversion::linkColor(dark));
        QVERIFY(link.fontUnderline());
        cursor.setPosition(2);
        QVERIFY(!cursor.charFormat().isAnchor());

        Opener opener;
        shown.click(shown.pointAt(10));
        QCOMPARE(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org"))});
        QCOMPARE(shown.selections.size(), 1);
    }

    // A stored link with a scheme that may not be opened keeps the link look and opens nothing; the row still
    // begins editing.
    void storedLinksOfOtherSchemesOpenNothing() {
        AttributedString text = RichTextSerializer::plainRichText(QStringLiteral("see the file here"));
        TextAttributes linked = text.attributesAt(0);
        linked.link = QStringLiteral("file:///etc/passwd");
        text.setAttributes(TextRange{8, 4}, linked);
        Shown shown(text);
        Opener opener;
        shown.click(shown.pointAt(10));
        QVERIFY(opener.opened.isEmpty());
        QCOMPARE(shown.selections.size(), 1);
    }
};

QTEST_MAIN(RichTextDisplayTest)
#include "tst_rich_text_display.moc"
