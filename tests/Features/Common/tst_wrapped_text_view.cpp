// A wrapped text's height at any width is the height of its lines laid out at that width, whichever widths
// were asked for before: a layout asks for several in a pass, and the wide ones are answered from one
// layout of the whole text.

#include "Features/Common/WrappedLines.h"
#include "Features/Common/WrappedTextView.h"

#include <QTest>

using namespace varnik;

class WrappedTextViewTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theHeightAtEachWidthIsThatOfItsLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("margin");
        QTest::newRow("short") << QStringLiteral("Buy milk") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("line breaks of its own")
            << QStringLiteral("first line\nsecond, longer line\n\nfourth") << 0;
        QTest::newRow("sentence that wraps")
            << QStringLiteral(
                   "Call the plumber about the kitchen sink before the weekend, and ask about the boiler too")
            << 0;
        QTest::newRow("one long word")
            << QStringLiteral("https://example.org/") + QString(120, QLatin1Char('a')) << 0;
        QTest::newRow("trailing spaces") << QStringLiteral("ends with spaces        ") << 0;
        QTest::newRow("characters from other fonts") << QStringLiteral("Grüße 😀 שלום 你好 ok") << 0;
        QTest::newRow("with a margin") << QStringLiteral("Buy milk and bread") << 6;
    }
    void theHeightAtEachWidthIsThatOfItsLines() {
        QFETCH(QString, text);
        QFETCH(int, margin);
        WrappedTextView view(text);
        view.setWordWrap(true);
        view.setMargin(margin);
        view.setContentsMargins(3, 2, 3, 2);
        const int around = 2 * margin + 6;
        const int aroundHeight = 2 * margin + 4;
        const int natural = WrappedLines(text, view.font(), QWIDGETSIZE_MAX).naturalWidth();
        // Wide first, as a layout starts, then every width from a sliver to beyond the text's own width.
        QList<int> widths{natural + around + 300, natural + around};
        for (int width = around + 1; width <= natural + around + 20; ++width)
            widths.append(width);
        for (const int width : widths) {
            const int expected = WrappedLines(text, view.font(), width - around).height() + aroundHeight;
            QVERIFY2(view.heightForWidth(width) == expected, qPrintable(QStringLiteral("at %1: %2, not %3")
                                                                            .arg(width)
                                                                            .arg(view.heightForWidth(width))
                                                                            .arg(expected)));
        }
    }
};

QTEST_MAIN(WrappedTextViewTests)
#include "tst_wrapped_text_view.moc"
