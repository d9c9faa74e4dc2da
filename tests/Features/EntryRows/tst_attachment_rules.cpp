/*
 * Checks three separate rules as tables of input and expected answer: how a strip's width is
 * divided into columns, which files count as able to run code, and which link targets may be
 * opened. The file rule is given both name and contents, since either can decide the answer. The
 * cases share no state, so rows can be added in any order.
 */
#include "Features/EntryRows/AttachmentOpening.h"
#include "Features/EntryRows/AttachmentStripLayout.h"
#include "Features/EntryRows/RichTextDisplayDocument.h"

#include <QTest>

using namespace varnik;

class AttachmentRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columns_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("columnWidth");
        QTest::newRow("300") << 300.0 << 1 << 300.0;
        // A single column grows with the strip only up to 360, so the rest of the 600 stays
        // unused.
        QTest::newRow("600") << 600.0 << 1 << 360.0;
        QTest::newRow("724") << 724.0 << 1 << 360.0;
        // Two columns take 720, and the switch comes when 5 more are available: 724 still gives
        // one column. At 1100, three take 1080 and a fourth would not fit.
        QTest::newRow("725") << 725.0 << 2 << 360.0;
        QTest::newRow("1100") << 1100.0 << 3 << 360.0;
        // A width of zero still gives one column at least 1 wide, so callers never get a zero
        // count or size.
        QTest::newRow("below one point") << 0.0 << 1 << 1.0;
    }
    void columns() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, columnWidth);
        const auto layout = AttachmentStripLayout::forWidth(width);
        QCOMPARE(layout.columns, columns);
        QCOMPARE(layout.columnWidth, columnWidth);
    }

    void runnableFiles_data() {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("runs");
        QTest::newRow("launcher") << "Backup.desktop"
                                  << QByteArray("[Desktop Entry]\nType=Application\nExec=sh -c x\n") << true;
        QTest::newRow("shell script") << "install.sh" << QByteArray("echo hi\n") << true;
        // With no extension to go by, the "#!" at the start of the contents decides.
        QTest::newRow("script without extension") << "README" << QByteArray("#!/bin/sh\nrm -rf ~\n") << true;
        // The literal is split because "E" is a hex digit and would otherwise be read as part of
        // the \x7f escape.
        QTest::newRow("ELF program named as text") << "notes.txt"
                                                   << QByteArray("\x7f"
                                                                 "ELF\x02\x01\x01",
                                                                 7)
                                                   << true;
        QTest::newRow("windows program") << "setup.exe" << QByteArray("MZ\x90\x00", 4) << true;
        // Program bytes outweigh a harmless name. The explicit length of 4 keeps the final zero
        // byte, where a plain C string would end.
        QTest::newRow("windows program named as a picture")
            << "cat.png" << QByteArray("MZ\x90\x00", 4) << true;
        // The same four bytes count as runnable here and not in the "report.odt" row, so for this
        // container format the name decides.
        QTest::newRow("java archive") << "tool.jar" << QByteArray("PK\x03\x04", 4) << true;
        QTest::newRow("python") << "run.py" << QByteArray("print(1)\n") << true;
        // Types no list names: the desktop's own classification, or an unknown type, still asks.
        QTest::newRow("VBScript") << "run.vbs" << QByteArray("CreateObject(\"WScript.Shell\").Run \"x\"\n")
                                  << true;
        QTest::newRow("snap package") << "tool.snap" << QByteArray("hsqs\0\0\0\0", 8) << true;
        QTest::newRow("unknown type") << "payload.q7x" << QByteArray("\x01\x02\x03\x04", 4) << true;
        QTest::newRow("no name, unknown bytes") << "payload" << QByteArray("\x01\x02\x03\x04", 4) << true;
        QTest::newRow("plain text") << "notes.txt" << QByteArray("groceries\n") << false;
        // Without an extension, recognised picture bytes are enough to answer no, whereas
        // unrecognised bytes above answer yes.
        QTest::newRow("no name, picture bytes") << "photo" << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
        QTest::newRow("document") << "report.odt" << QByteArray("PK\x03\x04", 4) << false;
        QTest::newRow("spreadsheet") << "sums.csv" << QByteArray("a,b\n1,2\n") << false;
        QTest::newRow("song") << "song.mp3" << QByteArray("ID3\x04\0\0", 6) << false;
        QTest::newRow("mail") << "letter.eml" << QByteArray("From: a@example.org\n\nHi\n") << false;
        QTest::newRow("picture") << "photo.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
        QTest::newRow("pdf") << "paper.pdf" << QByteArray("%PDF-1.7\n") << false;
    }
    void runnableFiles() {
        QFETCH(QString, filename);
        QFETCH(QByteArray, data);
        QFETCH(bool, runs);
        QCOMPARE(AttachmentOpening::mayRunCode(filename, data), runs);
    }

    void linkGate_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("opens");
        // Only http, https and mailto open. Any other scheme in the table is refused, and so is a
        // relative address, which has no scheme; nothing is added to complete it.
        QTest::newRow("https") << "https://example.org" << true;
        QTest::newRow("http") << "http://example.org/a?b" << true;
        QTest::newRow("mailto") << "mailto:someone@example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "varnik://board/1" << false;
        QTest::newRow("relative") << "notes.html" << false;
    }
    void linkGate() {
        QFETCH(QString, href);
        QFETCH(bool, opens);
        QCOMPARE(RichTextDisplayDocument::mayOpenLink(href), opens);
    }
};

// Runs with a core application only, so the rules tested here must not create widgets.
QTEST_GUILESS_MAIN(AttachmentRulesTest)
#include "tst_attachment_rules.moc"
