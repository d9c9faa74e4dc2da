/*
 * Drives a RichTextEditor in a shown window with real key, mouse, clipboard and focus events, then
 * checks the text, attributes, colours and geometry that come out. Most tests build a Fixture,
 * give it text through setText or typed keys, let the event loop settle and compare the editor's
 * text with what its change callback last delivered. Settling between acting and checking matters
 * because some results arrive in a later turn of the loop. Slots ending in _data supply the rows
 * for the test of the same name. Several tests judge an edited editor by a second one loaded
 * afresh with the same text.
 */
#include "Features/Editor/DocumentConversion.h"
#include "Features/Editor/EditorCommitView.h"
#include "Features/Editor/EditorFindBar.h"
#include "Features/Editor/RichTextEditor.h"
#include "Features/Editor/RichTextView.h"
#include "RichText/CodeHighlighter.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTable.h"
#include "Support/DrawnSymbol.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPromise>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextTable>
#include <QToolButton>
#include <QVBoxLayout>

// QTest keeps the values of a data column by meta type, and initialSelectionIsWhereTheClickWas has
// a column of attributed strings. The macro has to stand outside any namespace, so it names the
// type in full.
Q_DECLARE_METATYPE(varnik::AttributedString)

using namespace varnik;

namespace {

// Prose the way a host would hand it over, with the serializer's attributes for plain text. Code
// samples mostly start from a bare AttributedString instead and get their attributes from
// CodeSyntax::applying.
AttributedString body(const QString& text) {
    return RichTextSerializer::plainRichText(text);
}

// An editor in a shown window, counting its text changes.
struct Fixture {
    // The options come in by value and their onTextChange is overwritten here, so a test cannot
    // pass a text callback of its own; it reads changes and published instead. The callback holds
    // this, so a fixture has to stay where it was built, which the QWidget member enforces by
    // ruling out copies.
    explicit Fixture(RichTextEditor::Options options = {}) {
        options.onTextChange = [this](const AttributedString& text) {
            ++changes;
            published = text;
        };
        window.resize(500, 300);
        auto* layout = new QVBoxLayout(&window);
        // The window is the editor's parent and deletes it, so the plain pointer is valid as long
        // as the fixture is and no test may delete the editor itself.
        editor = new RichTextEditor(std::move(options), &window);
        layout->addWidget(editor);
        window.show();
        editor->textView().setFocus();
    }
    QTextEdit& view() { return editor->textView(); }
    // Work done in one turn can post more events, such as a layout request after a text change, so
    // a single turn may not be enough. This does not wait for time to pass: results that depend on
    // a timer or the window system are awaited with QTRY_VERIFY or qWait in the tests.
    void settle() {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    QWidget window;
    RichTextEditor* editor = nullptr;
    // Counts callbacks, not keystrokes or calls: commandsApplyOncePerIdAndPublishOnce relies on
    // that to show that ten calls make one change.
    int changes = 0;
    // The text of the latest callback, and still empty if none came. Passing it back through
    // setText imitates a host that echoes what it was just told.
    AttributedString published;
};

// Prose before a 2 x 2 table of words, prose right after it, a highlighted code block and a last line.
AttributedString proseTableAndCode() {
    // A new 2 x 2 table is four characters long, one line feed per cell, so a cell's number is at
    // first also its offset.
    AttributedString table = RichTextTable::make(2, 2);
    // Each cell is one line feed until it gets its word; from the back, so that the earlier ones stay put.
    const QStringList words{"cellA", "cellB", "cellC", "cellD"};
    // Going forwards would break the offsets: once "cellA" stands at 0, the line feed of the
    // second cell has moved from 1 to 6. Each word takes the attributes found at its cell's line
    // feed, which is what makes it part of that cell. The result reads
    // "cellA\ncellB\ncellC\ncellD\n", 24 characters.
    for (qsizetype cell = words.size() - 1; cell >= 0; --cell)
        table.replace(TextRange{cell, 0}, AttributedString(words[cell], table.attributesAt(cell)));
    // Offsets that follow from these pieces: the first line takes 0 to 22, the table 23 to 46, the
    // prose after it starts at 47, the code at 78 and "after" at 109, for 114 characters in all.
    // Tests find their places by searching for a word, so a changed piece moves them, but a word
    // used earlier in the text would be found instead.
    AttributedString text = body("Notes before the table\n");
    text.append(table);
    text.append(body("between the table and the code\n"));
    text.append(CodeSyntax::applying(QStringLiteral("javascript"), true,
                                     AttributedString(QStringLiteral("const total = 1;\nlet name = 2;\n"))));
    text.append(body("after"));
    return text;
}

// Keys typed one at a time, each to its settled result: "\b" is Backspace, "\n" Return.
void typeKeys(QTextEdit& view, const QString& keys, const std::function<void()>& settle) {
    // Settling after each key makes the editor handle every key as an edit of its own. Sent in one
    // go, several keys could be taken together and the step by step updates these tests are about
    // would not be exercised.
    for (const QChar key : keys) {
        if (key == u'\b')
            QTest::keyClick(&view, Qt::Key_Backspace);
        else if (key == u'\n')
            QTest::keyClick(&view, Qt::Key_Return);
        else
            QTest::keyClicks(&view, QString(key));
        settle();
    }
}

// The code colours the editor's document shows: per block, its text and the colour of every coloured range.
QStringList codeColours(QTextEdit& view) {
    // Reads the extra formats laid over each block's layout, not the character formats stored in
    // the document, since that is where the editor shows its code colours. An entry looks like
    // "const [0+5] #ff112233", with the start counted from its block. Blocks without such ranges
    // add nothing, so two lists are equal when the same pieces of text have the same colours at
    // the same places in their lines.
    QStringList result;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (const auto& range : block.layout()->formats())
            result.append(QStringLiteral("%1 [%2+%3] %4")
                              .arg(block.text().mid(range.start, range.length))
                              .arg(range.start)
                              .arg(range.length)
                              .arg(range.format.foreground().color().name(QColor::HexArgb)));
    }
    return result;
}

} // namespace

// QTest calls the private slots in the order they are declared, with initTestCase before the rest.
// The class has no members, so what one test can leave behind for the next is process state: the
// clipboard, open top level windows, the cursor flash time and the shared highlighter.
class TestRichTextEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Editors colour code as they read it once the process's highlighter is prepared: prepared here first,
    // so that every test sees that.
    void initTestCase() { CodeHighlighter::sharedPrepared().waitForFinished(); }

    // Text that differs from what the editor holds counts as a new document. If the old steps
    // stayed on the stack, Ctrl+Z would bring "abc" back over the host's text, so both stacks must
    // be empty and the key must do nothing.
    void replacingTheTextClearsUndo() {
        Fixture f;
        QTest::keyClicks(&f.view(), "abc");
        f.settle();
        QVERIFY(f.view().document()->isUndoAvailable());
        f.editor->setText(body("from the host"));
        QVERIFY(!f.view().document()->isUndoAvailable());
        QVERIFY(!f.view().document()->isRedoAvailable());
        QTest::keyClick(&f.view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.editor->text().string(), QStringLiteral("from the host"));
    }

    // The counterpart of replacingTheTextClearsUndo: a host that stores each published text and
    // sets it again passes the very text the editor already has. Treating that as a replacement
    // would move the caret and empty the undo stack after every key.
    void echoKeepsSelectionAndUndo() {
        Fixture f;
        QTest::keyClicks(&f.view(), "hello");
        f.settle();
        f.editor->setSelectedRange(TextRange{1, 2});
        f.editor->setText(f.published);
        QCOMPARE(f.editor->selectedRange(), (TextRange{1, 2}));
        QVERIFY(f.view().document()->isUndoAvailable());
    }

    // The host sets the text after making the editor: the click's place holds in the text it sets.
    void initialSelectionIsWhereTheClickWas_data() {
        QTest::addColumn<AttributedString>("text");
        QTest::addColumn<QString>("before"); // the text before the click
        QTest::addColumn<int>("length");

        QTest::newRow("after the last word") << body("Alpha Beta Gamma") << "Alpha Beta Gamma" << 0;
        QTest::newRow("a dragged word") << body("Alpha Beta Gamma") << "Alpha " << 4;
        QTest::newRow("in the third line")
            << body("First\nSecond\nThird line\nFourth") << "First\nSecond\nThird " << 0;
        const AttributedString table = proseTableAndCode();
        // The place is given as the whole text before it, of which the test uses just the length.
        // Here "cellC" begins at 35, so the caret belongs at 37, between "ce" and "llC". Inside
        // the document a table has positions of its own, so this row fails if text offsets are
        // taken for document positions.
        QTest::newRow("in a table cell")
            << table << table.string().left(table.string().indexOf("cellC") + 2) << 0;
        QTest::newRow("in a code block")
            << CodeSyntax::applying(QStringLiteral("javascript"), true,
                                    AttributedString(QStringLiteral("const total = 1;\nlet name = 2;")))
            << "const total = 1;\nlet " << 0;
    }
    void initialSelectionIsWhereTheClickWas() {
        QFETCH(AttributedString, text);
        QFETCH(QString, before);
        QFETCH(int, length);
        // For the dragged word, "Alpha " has 6 characters and the length is 4, so the range {6, 4}
        // covers "Beta".
        const TextRange clicked{before.size(), length};
        Fixture f(
            RichTextEditor::Options{.initialSelection = RichTextEditor::Range{int(before.size()), length}});
        // The selection was handed over in the options while the editor was still empty, where
        // offset 37, say, does not exist. It has to be kept until this text arrives and then be
        // applied to it.
        f.editor->setText(text);
        f.settle();
        QCOMPARE(f.editor->selectedRange(), clicked);
        QCOMPARE(f.view().textCursor().selectedText(), text.string().mid(clicked.location, clicked.length));
        // The reported range could be right while the real cursor stands elsewhere, so a key
        // settles it: with "Beta" selected, X must give "Alpha X Gamma", and with a bare caret it
        // must be inserted right there.
        QTest::keyClicks(&f.view(), "X");
        f.settle();
        QString expected = text.string();
        expected.replace(clicked.location, clicked.length, QStringLiteral("X"));
        QCOMPARE(f.published.string(), expected);
    }

    void commandsApplyOncePerIdAndPublishOnce() {
        Fixture f;
        f.editor->setText(body("word"));
        f.editor->setSelectedRange(TextRange{0, 4});
        const RichTextCommand bold{QUuid::createUuid(), RichTextAction{.kind = RichTextAction::Kind::bold}};
        // Bold is a toggle and ten is even, so if every call took effect the word would end up
        // plain. The repeated id makes the nine later calls do nothing, as needed by a host that
        // passes its latest command again on each update.
        for (int i = 0; i < 10; ++i)
            f.editor->apply(bold);
        f.settle();
        QCOMPARE(f.changes, 1);
        QVERIFY(f.published.attributesAt(0).font->bold);
        // The same action in a new command applies again (and later commands are not ignored).
        f.editor->apply(RichTextCommand{QUuid::createUuid(), bold.action});
        f.settle();
        QCOMPARE(f.changes, 2);
        QVERIFY(!f.published.attributesAt(0).font->bold);
        // One undo step per command.
        QTest::keyClick(&f.view(), Qt::Key_Z, Qt::ControlModifier);
        f.settle();
        QVERIFY(f.editor->text().attributesAt(0).font->bold);
    }

    void shortcutsFormatTheSelection() {
        Fixture f;
        f.editor->setText(body("make bold"));
        // "bold" fills offsets 5 to 8 of the nine characters, so the selection touches the end of
        // the text, where a range is easily cut one short.
        f.editor->setSelectedRange(TextRange{5, 4});
        QTest::keyClick(&f.view(), Qt::Key_B, Qt::ControlModifier);
        f.settle();
        QVERIFY(f.published.attributesAt(5).font->bold);
        // The font attribute may be missing altogether, which counts as not bold, so it has to be
        // tested before it is read.
        QVERIFY(!f.published.attributesAt(0).font || !f.published.attributesAt(0).font->bold);
        // The selection ends at the text's end and keeps its last character: a second Ctrl+B undoes all.
        QCOMPARE(f.editor->selectedRange(), (TextRange{5, 4}));
        QTest::keyClick(&f.view(), Qt::Key_B, Qt::ControlModifier);
        f.settle();
        // Offset 8 is the last "d". It would still be bold if the first shortcut had left the
        // selection one character shorter.
        QVERIFY(!f.published.attributesAt(8).font || !f.published.attributesAt(8).font->bold);
    }

    void contentLimit_data() {
        QTest::addColumn<int>("existing");
        QTest::addColumn<bool>("accepted");
        // The limit of 10,000 characters is inclusive: 9,999 and one more key is allowed, 10,000
        // and one more is not. The digits are grouped in the row names and literals alike.
        QTest::newRow("to 10,000") << 9'999 << true;
        QTest::newRow("to 10,001") << 10'000 << false;
    }
    void contentLimit() {
        QFETCH(int, existing);
        QFETCH(bool, accepted);
        Fixture f;
        f.editor->setText(body(QString(existing, u'x')));
        f.view().moveCursor(QTextCursor::End);
        QTest::keyClick(&f.view(), Qt::Key_Y);
        f.settle();
        // A refused key must leave the text as it was, neither cutting off its end nor swapping a
        // character, so the length stays at 10,000.
        QCOMPARE(f.editor->text().length(), accepted ? existing + 1 : existing);
        // Close the alert sheet if one opened.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // An alert still open would take the input meant for other windows, and
            // pasteLimitsAndKinds, which runs next, requires that no top level dialog is visible.
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                dialog->reject();
        }
    }

    void pasteLimitsAndKinds() {
        Fixture f;
        f.editor->setText(body("ab"));
        f.view().moveCursor(QTextCursor::End);
        // An empty clipboard or one without text is ignored, without an alert.
        QMimeData image;
        image.setImageData(QImage(2, 2, QImage::Format_RGB32));
        // The paste goes straight to the view's handler, so the data under test need not pass
        // through the system clipboard. Fixture::view returns a plain QTextEdit, whose
        // insertFromMimeData is protected, hence the cast; it is valid because the editor's view
        // is a RichTextView.
        static_cast<RichTextView&>(f.view()).insertFromMimeData(&image);
        QMimeData empty;
        static_cast<RichTextView&>(f.view()).insertFromMimeData(&empty);
        QCOMPARE(f.editor->text().string(), QStringLiteral("ab"));
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QDialog*>(widget) || !widget->isVisible());
        // More than 1 MiB is refused before it is read.
        QMimeData huge;
        // 1 MiB is 1,048,576, so this text is one character past it.
        huge.setText(QString(1'048'577, u'x'));
        static_cast<RichTextView&>(f.view()).insertFromMimeData(&huge);
        QCOMPARE(f.editor->text().string(), QStringLiteral("ab"));
        // HTML keeps its formatting, loads no image and runs nothing.
        QMimeData html;
        html.setHtml(QStringLiteral("<b>bold</b><img src=\"file:///etc/passwd\"><script>x()</script>"));
        static_cast<RichTextView&>(f.view()).insertFromMimeData(&html);
        f.settle();
        // "abbold" shows three things at once: the bold word is joined to the text at the caret,
        // the image leaves no placeholder character behind, and the script's source does not turn
        // up as text.
        QCOMPARE(f.editor->text().string(), QStringLiteral("abbold"));
        // Offset 3 is the "o" of the pasted word, which runs from 2 to 5, after the "ab" that was
        // there before.
        QVERIFY(f.editor->text().attributesAt(3).font->bold);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                dialog->reject();
        }
    }

    void pastedListsKeepTheirItems_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");
        // A list comes in as text, each item as marker, tab and words, and each level of nesting
        // puts one more tab in front. The paragraph after the list must not get a marker.
        QTest::newRow("html bullets, bold and a link")
            << "text/html"
            << QByteArray("<ul><li>one</li><li>two</li></ul><p><b>bold</b> "
                          "<a href=\"https://example.org\">link</a></p>")
            << QString::fromUtf8("•\tone\n•\ttwo\nbold link");
        // The nested bullets stand between two numbered items, so the outer count has to survive
        // them: the item after "inner" is 2, not 1.
        QTest::newRow("html numbers, nested bullets")
            << "text/html" << QByteArray("<ol><li>first<ul><li>inner</li></ul></li><li>second</li></ol>")
            << QString::fromUtf8("1.\tfirst\n\t•\tinner\n2.\tsecond");
        QTest::newRow("rtf bullets") << "text/rtf"
                                     << QByteArray("{\\rtf1\\ansi{\\listtext\t\\uc0\\u8226 \t}one\\\n"
                                                   "{\\listtext\t\\uc0\\u8226 \t}two}")
                                     << QString::fromUtf8("\t•\tone\n\t•\ttwo");
    }
    void pastedListsKeepTheirItems() {
        QFETCH(QString, type);
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        Fixture f;
        QMimeData pasted;
        pasted.setData(type, data);
        static_cast<RichTextView&>(f.view()).insertFromMimeData(&pasted);
        f.settle();
        QCOMPARE(f.editor->text().string(), expected);
        // The item's words stand a short tab after its marker, not a wide default tab.
        const auto x = [&](int position) {
            QTextCursor at(f.view().document());
            at.setPosition(position);
            return f.view().cursorRect(at).x();
        };
        const int words = int(expected.indexOf(QStringLiteral("one")));
        const auto tabs = expected.left(words).count(u'\t');
        // Each tab before the words may take at most one interval. In the RTF row "one" starts at
        // 3 with two tabs before it, so it may stand up to two intervals from the line's start,
        // plus a pixel for rounding to whole numbers.
        QVERIFY2(x(words) - x(0) <= tabs * defaultTabInterval + 1,
                 qPrintable(QString::number(x(words) - x(0))));
        if (type == QStringLiteral("text/html")) {
            const AttributedString text = f.editor->text();
            const qsizetype bold = text.string().indexOf(QStringLiteral("bold"));
            // Just one of the rows has bold text and a link, so the check is skipped where the
            // word is not found.
            if (bold >= 0) {
                QVERIFY(text.attributesAt(bold).font->bold);
                QCOMPARE(text.attributesAt(text.string().indexOf(QStringLiteral("link"))).link,
                         std::optional(QStringLiteral("https://example.org")));
            }
        }
    }

    void returnSubmitsTheSplit_data() {
        QTest::addColumn<bool>("formatting");
        // QTest requires a row's value to have exactly its column's type, so the numbers below are
        // written as qint64(6); a bare 6 is an int and would be rejected when the row is added.
        QTest::addColumn<qint64>("location");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("caret after the space") << true << qint64(6) << qint64(0) << "Hello "
                                               << "world";
        // The range {3, 5} covers "lo wo". Return replaces a selection, so those characters belong
        // to neither half: "Hel" and "rld" are left.
        QTest::newRow("selection dropped") << true << qint64(3) << qint64(5) << "Hel"
                                           << "rld";
        // Without formatting there is no split: the caret at 3 is ignored, the whole text comes as
        // the first half and the second is empty.
        QTest::newRow("plain editor") << false << qint64(3) << qint64(0) << "Hello world"
                                      << "";
    }
    void returnSubmitsTheSplit() {
        QFETCH(bool, formatting);
        QFETCH(qint64, location);
        QFETCH(qint64, length);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QString submittedBefore;
        QString submittedAfter;
        // The callback writes to the two strings by reference, so they are declared before the
        // fixture and outlive it.
        Fixture f(
            RichTextEditor::Options{.allowsFormatting = formatting,
                                    .onSubmit = [&](const AttributedString& b, const AttributedString& a) {
                                        submittedBefore = b.string();
                                        submittedAfter = a.string();
                                    }});
        f.editor->setText(body("Hello world"));
        f.editor->setSelectedRange(TextRange{location, length});
        QTest::keyClick(&f.view(), Qt::Key_Return);
        // No settling in between: the callback has to run while the key is being handled.
        QCOMPARE(submittedBefore, before);
        QCOMPARE(submittedAfter, after);
        // Submitting only reports the halves. The editor keeps its text, and it is up to the host
        // to clear or change it.
        QCOMPARE(f.editor->text().string(), QStringLiteral("Hello world"));
        // Shift+Return never submits.
        submittedBefore.clear();
        QTest::keyClick(&f.view(), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(submittedBefore.isEmpty());
    }

    // What an editor hands on is what search, lists, copies, backups and the widget read: a line broken with
    // Shift+Return, or one stored before as the editor's line separator, is a plain line feed there.
    void brokenLinesAreLineFeeds_data() {
        QTest::addColumn<bool>("formatting");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("submits");
        // Composer, entry and Desktop Board editors are rich; a todo's title is plain.
        QTest::newRow("Shift+Return, rich") << true << QString() << true;
        QTest::newRow("Shift+Return, rich without submitting") << true << QString() << false;
        QTest::newRow("Shift+Return, plain") << false << QString() << true;
        // U+2028 is the character QTextDocument uses for a line break within a paragraph, so text
        // saved from a raw document could contain it. setText has to turn it into a line feed as
        // well, not just the key handling.
        QTest::newRow("stored separator, rich") << true << QStringLiteral("one\u2028two") << true;
        QTest::newRow("stored separator, plain") << false << QStringLiteral("one\u2028two") << true;
    }
    void brokenLinesAreLineFeeds() {
        QFETCH(bool, formatting);
        QFETCH(QString, stored);
        QFETCH(bool, submits);
        RichTextEditor::Options options{.allowsFormatting = formatting};
        // Whether onSubmit is set decides what Return means, so the row without it makes sure that
        // Shift+Return gives the same line feed when plain Return is not taken for submitting.
        if (submits)
            options.onSubmit = [](const AttributedString&, const AttributedString&) {};
        Fixture f(std::move(options));
        if (stored.isEmpty()) {
            QTest::keyClicks(&f.view(), QStringLiteral("one"));
            QTest::keyClick(&f.view(), Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(&f.view(), QStringLiteral("two"));
        } else {
            f.editor->setText(body(stored));
        }
        f.settle();
        QCOMPARE(f.editor->text().string(), QStringLiteral("one\ntwo"));
        // The last text callback is compared just for the typed rows; in the others the text came
        // from the host, and the test makes no demand on what is published then.
        if (stored.isEmpty())
            QCOMPARE(f.published.string(), QStringLiteral("one\ntwo"));
    }

    void escapeAndControlReturn() {
        int escapes = 0;
        Fixture f(RichTextEditor::Options{.onEscape = [&] { ++escapes; }});
        QTest::keyClick(&f.view(), Qt::Key_Escape);
        QCOMPARE(escapes, 1);
        f.editor->setText(CodeSyntax::applying("plaintext", true, body("x = 1")));
        // From inside a code block Ctrl+Return leaves by the same callback as Escape, hence the
        // second count. Plain Return cannot serve for that, because code needs it for new lines.
        QTest::keyClick(&f.view(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(escapes, 2);
        // Return in a code block adds a line.
        f.view().moveCursor(QTextCursor::End);
        QTest::keyClick(&f.view(), Qt::Key_Return);
        f.settle();
        // The added line belongs to the block too: the whole text, its new line feed included,
        // must still count as one code block.
        QCOMPARE(f.editor->text().string(), QStringLiteral("x = 1\n"));
        QVERIFY(CodeSyntax::isBlock(f.editor->text()));
    }

    void slashOpensTheBlockMenuOnlyWhenEmpty() {
        std::optional<EntryType> chosen;
        // With onChooseType set, "/" in an empty editor opens the menu.
        Fixture f(RichTextEditor::Options{.onChooseType = [&](EntryType type) { chosen = type; }});
        QTest::keyClick(&f.view(), Qt::Key_Slash);
        // The key that opens the menu is used up, so no slash may be left in the text for the
        // chosen block to start with.
        QCOMPARE(f.editor->text().string(), QString());
        QMenu* menu = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // The list of top level widgets also holds hidden menus, so a menu counts only while
            // it is visible.
            if (auto* candidate = qobject_cast<QMenu*>(widget); candidate && candidate->isVisible())
                menu = candidate;
        }
        QVERIFY(menu);
        QStringList titles;
        for (QAction* action : menu->actions())
            titles << action->text();
        // The order matters below as well: the symbols are compared by index, and index 2 is
        // triggered as the table.
        QCOMPARE(titles,
                 (QStringList{"Text", "Todo", "Table", "Code Block", "Heading 1", "Heading 2", "Heading 3"}));
        // Each item carries its symbol, as the insertion menu's items do.
        const QStringList symbols{"text.alignleft",
                                  "checkmark.circle",
                                  "tablecells",
                                  "chevron.left.forwardslash.chevron.right",
                                  "textformat.size.larger",
                                  "textformat.size.larger",
                                  "textformat.size.larger"};
        for (int i = 0; i < symbols.size(); ++i)
            QVERIFY2(test::drawsSymbol(menu->actions().at(i)->icon(), symbols.at(i),
                                       menu->palette().color(QPalette::WindowText)),
                     qPrintable(titles.at(i)));
        menu->actions().at(2)->trigger(); // Table
        // Triggering an action from code does not close its menu as a click would, so it is closed
        // by hand before the editor is looked at.
        menu->close();
        f.settle();
        QVERIFY(RichTextTable::containsTable(f.editor->text()));
        // The caret has to land inside the new table, so that the next key fills a cell instead of
        // going in after it.
        QVERIFY(f.view().textCursor().currentTable());

        // The same callback is set, so the one difference from the first editor is the "a" already
        // there. That alone must make the slash an ordinary character.
        Fixture typed(RichTextEditor::Options{.onChooseType = [&](EntryType) {}});
        typed.editor->setText(body("a"));
        typed.view().moveCursor(QTextCursor::End);
        QTest::keyClick(&typed.view(), Qt::Key_Slash);
        QCOMPARE(typed.editor->text().string(), QStringLiteral("a/"));
    }

    // The "/" menu opens wholly on the screen with every item in reach: below the line where there is
    // room, above it where the screen ends first, never over the line typed in.
    void theBlockMenuOpensWhollyOnScreen_data() {
        QTest::addColumn<bool>("nearTheBottom");
        QTest::newRow("room below") << false;
        QTest::newRow("near the screen's bottom") << true;
    }
    void theBlockMenuOpensWhollyOnScreen() {
        QFETCH(bool, nearTheBottom);
        Fixture f(RichTextEditor::Options{.onChooseType = [](EntryType) {}});
        const QRect screen = f.window.screen()->availableGeometry();
        // The window is 300 high, so with its top 120 above the screen's bottom its first line is
        // visible but the menu has no room below. In the other row the window starts 20 below the
        // top, which leaves no room above.
        f.window.move(screen.left() + 20, nearTheBottom ? screen.bottom() - 120 : screen.top() + 20);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.view().setFocus();
        QTest::keyClick(&f.view(), Qt::Key_Slash);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        // The caret's rectangle is in the viewport's coordinates and the menu's geometry in the
        // screen's, so the corner is mapped and the size kept before the two are compared.
        const QRect line(f.view().viewport()->mapToGlobal(f.view().cursorRect().topLeft()),
                         f.view().cursorRect().size());
        QVERIFY2(screen.contains(menu->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(menu->geometry().x())
                                                                   .arg(menu->geometry().y())
                                                                   .arg(menu->width())
                                                                   .arg(menu->height())));
        // A menu that is squeezed to fit scrolls its items. Having the full height of its size
        // hint means that each item shows without scrolling.
        QCOMPARE(menu->height(), menu->sizeHint().height());
        QVERIFY(!menu->geometry().intersects(line));
        // The menu's top lies below the line's top exactly when there is room below; near the
        // bottom the menu has to open upwards.
        QCOMPARE(menu->geometry().top() > line.top(), !nearTheBottom);
        menu->close();
    }

    void tabMovesBetweenCells() {
        Fixture f;
        f.editor->apply(RichTextAction::table(1, 2));
        f.settle();
        QTest::keyClicks(&f.view(), "a");
        QTest::keyClick(&f.view(), Qt::Key_Tab);
        QTest::keyClicks(&f.view(), "b");
        QTest::keyClick(&f.view(), Qt::Key_Backtab);
        QTest::keyClicks(&f.view(), "c");
        f.settle();
        const auto grid = RichTextTable::Grid::read(
            f.editor->text(), RichTextTable::cellsByTable(f.editor->text()).keys().first());
        QVERIFY(grid);
        // "ca" and not "ac" or "c": going back with Backtab puts the caret at the start of the
        // cell and selects nothing. The line feed at the end is the cell's own and is part of what
        // the grid returns.
        QCOMPARE(grid->rows[0][0].string(), QStringLiteral("ca\n"));
        QCOMPARE(grid->rows[0][1].string(), QStringLiteral("b\n"));
        // Tab in the last cell adds a row.
        f.view().moveCursor(QTextCursor::End);
        // The text is now "ca\nb\n", so offset 3 is the start of the second and last cell. Tab
        // there finds no next cell and has to make a row, taking the table from one row to two.
        f.editor->setSelectedRange(TextRange{3, 0});
        QTest::keyClick(&f.view(), Qt::Key_Tab);
        f.settle();
        QCOMPARE(RichTextTable::Grid::read(f.editor->text(),
                                           RichTextTable::cellsByTable(f.editor->text()).keys().first())
                     ->rows.size(),
                 2);
    }

    // A table typed into is drawn as it is saved: its cells' words carry no background of their own (the
    // header row's fill belongs to the cell), wherever the caret came from.
    void typedCellsLookAsSaved_data() {
        QTest::addColumn<QString>("keys"); // "\t" between words: the next cell, by Tab or by a click
        QTest::addColumn<bool>("clicked");
        QTest::newRow("first cell") << "Qty" << false;
        QTest::newRow("header cell after Tab") << "Qty\tNote" << false;
        QTest::newRow("body cell after Tabs") << "Qty\tNote\t7" << false;
        QTest::newRow("header cell clicked") << "Qty\tNote" << true;
    }
    void typedCellsLookAsSaved() {
        QFETCH(QString, keys);
        QFETCH(bool, clicked);
        Fixture typed;
        typed.editor->apply(RichTextAction::table(2, 2));
        typed.settle();
        const QStringList words = keys.split(u'\t');
        for (qsizetype index = 0; index < words.size(); ++index) {
            // Stands in for a click into the second cell. After "Qty" the first line feed is at 3,
            // so the caret goes to 4. It searches for the first line feed, so it reaches no
            // further than the second cell, and a clicked row may have just two words.
            if (index > 0 && clicked)
                typed.editor->setSelectedRange(
                    TextRange{typed.editor->text().string().indexOf(u'\n') + 1, 0});
            else if (index > 0)
                QTest::keyClick(&typed.view(), Qt::Key_Tab);
            QTest::keyClicks(&typed.view(), words[index]);
        }
        typed.settle();
        // The reference: an editor that gets the finished text in one go has no caret history, so
        // any background carried along from a neighbouring cell shows up as a difference.
        Fixture saved;
        saved.editor->setText(typed.editor->text());
        saved.settle();
        const auto backgrounds = [](QTextDocument& document) {
            QStringList result;
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
                // The brush style is listed with the colour because a brush that paints nothing
                // still has a colour, black by default. By colour alone, no background and a black
                // one would look the same.
                for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
                    result.append(
                        fragment.fragment().text() + QLatin1Char(' ') +
                        fragment.fragment().charFormat().background().color().name(QColor::HexArgb) +
                        QString::number(fragment.fragment().charFormat().background().style()));
            }
            return result;
        };
        QCOMPARE(backgrounds(*typed.view().document()), backgrounds(*saved.view().document()));
    }

    void codeBlockHeaderFollowsTheLanguage() {
        Fixture f;
        QVERIFY(!f.editor->codeLanguage());
        f.editor->apply(RichTextAction::codeBlock());
        f.settle();
        // A new block has the language "auto" until one is chosen, while text outside code has no
        // language at all. The two must stay distinct, since one shows the header and the other
        // does not.
        QCOMPARE(f.editor->codeLanguage(), QStringLiteral("auto"));
        f.editor->apply(RichTextAction{.kind = RichTextAction::Kind::normalText});
        f.settle();
        QVERIFY(!f.editor->codeLanguage());
    }

    // A press on the code block's header is a press in the editor, inside a page that takes the focus on a
    // click (as a board's scrolling page does): editing goes on, the language menu opens and its choice is
    // applied with the caret where it was, and Copy copies. An empty block, as the composer has it after
    // "/" > Code Block, stays.
    void pressesOnTheCodeHeaderKeepEditing_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("control");
        for (const char* control : {"language", "copy"}) {
            QTest::addRow("empty block, %s", control) << QString() << control;
            QTest::addRow("block with code, %s", control) << QStringLiteral("x = 1\ny = 2") << control;
        }
    }
    void pressesOnTheCodeHeaderKeepEditing() {
        QFETCH(QString, code);
        QFETCH(QString, control);
        int ended = 0;
        QWidget page;
        // This is what makes the test strict. Qt gives the focus for a click to the nearest parent
        // that accepts it, so a header button that did not deal with the press would hand the
        // focus to the page and end the editing.
        page.setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(&page);
        auto* editor = new RichTextEditor({.onEditingEnded = [&] { ++ended; }}, &page);
        layout->addWidget(editor);
        page.resize(500, 300);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // Code is set by the host, but an empty text has no characters to carry a code attribute,
        // so the empty block is made by the command instead, as it would be by the menu.
        editor->setText(code.isEmpty()
                            ? AttributedString()
                            : CodeSyntax::applying(CodeSyntax::autoLanguage, true, AttributedString(code)));
        if (code.isEmpty())
            editor->apply(RichTextAction::codeBlock());
        editor->textView().setFocus();
        QTRY_VERIFY(editor->isFocused());
        // The middle of the text: 5 for the two lines of code, which is the end of the first line,
        // and 0 for the empty block.
        const TextRange caret{code.size() / 2, 0};
        editor->setSelectedRange(caret);
        QApplication::processEvents();

        QToolButton* pressed = nullptr;
        for (QToolButton* button : editor->findChildren<QToolButton*>()) {
            if (control == "language" ? button->accessibleName() == QStringLiteral("Code language")
                                      : button->text() == QStringLiteral("Copy"))
                pressed = button;
        }
        QVERIFY(pressed && pressed->isVisible());
        // Whatever an earlier test copied must not be mistaken for the result of this press.
        QApplication::clipboard()->clear();
        QTest::mouseClick(pressed, Qt::LeftButton);
        // Focus changes can come a little after the click, so the count of ended editings means
        // something only after a wait.
        QTest::qWait(50);
        QCOMPARE(ended, 0);
        QVERIFY(editor->textView().hasFocus());
        if (control == "copy") {
            QCOMPARE(QApplication::clipboard()->text(), code);
            return;
        }
        QMenu* menu = nullptr;
        // The menu opens some time after the press. The macro evaluates the assignment again until
        // it yields a menu, and the extra parentheses mark the assignment as intended.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QAction* python = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Python"))
                python = action;
        }
        QVERIFY(python);
        python->trigger();
        menu->close();
        QTest::qWait(50);
        QCOMPARE(ended, 0);
        QCOMPARE(editor->codeLanguage(), QStringLiteral("python"));
        QCOMPARE(editor->text().string(), code);
        QVERIFY(editor->textView().hasFocus());
        // The choice changes an attribute of the whole block, so neither the code nor the caret
        // may move, though the menu had the keyboard in between.
        QCOMPARE(editor->selectedRange().location, caret.location);
        QCOMPARE(editor->selectedRange().length, 0);
    }

    // Edits before, in and around code blocks keep the colours the same text shows when it is loaded afresh.
    void codeColoursFollowEdits_data() {
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("bold");
        QTest::newRow("typing before the code") << 3 << "xy" << false;
        QTest::newRow("deleting before the code") << 3 << "\b\b" << false;
        QTest::newRow("a new line before the code") << 3 << "\n" << false;
        // "Notes before\n" takes 13 characters, so the code starts at 13, "total" at 19, and
        // offset 22 is the place between "tot" and "al". Offset 3 in the rows above lies in the
        // prose, where an edit shifts both code blocks without touching them.
        QTest::newRow("typing inside the code") << 22 << "z" << false;
        QTest::newRow("deleting inside the code") << 22 << "\b" << false;
        QTest::newRow("bold over everything") << 0 << "" << true;
    }
    void codeColoursFollowEdits() {
        QFETCH(int, caret);
        QFETCH(QString, keys);
        QFETCH(bool, bold);
        const auto code = [](const QString& text) {
            return CodeSyntax::applying(QStringLiteral("javascript"), true, AttributedString(text));
        };
        AttributedString text = body("Notes before\n");
        text.append(code("const total = 1;\nlet name = \"x\";\n"));
        text.append(body("between\n"));
        // The second block makes sure that colours are moved or renewed beyond the first block,
        // with prose in between that must stay uncoloured.
        text.append(code("return total + 2;\n"));
        text.append(body("after"));
        Fixture f;
        f.editor->setText(text);
        f.settle();
        // Without any colours at the start, the final comparison could pass with two empty lists.
        QVERIFY(!codeColours(f.view()).isEmpty());
        f.editor->setSelectedRange(TextRange{caret, 0});
        for (const QChar key : keys) {
            if (key == u'\b')
                QTest::keyClick(&f.view(), Qt::Key_Backspace);
            else if (key == u'\n')
                QTest::keyClick(&f.view(), Qt::Key_Return);
            else
                QTest::keyClicks(&f.view(), QString(key));
            f.settle();
        }
        if (bold) {
            // Bold rewrites the character formats of prose and code alike, which must not wipe the
            // colours laid over the code.
            f.editor->setSelectedRange(TextRange{0, f.editor->text().length()});
            f.editor->apply(RichTextAction{.kind = RichTextAction::Kind::bold});
            f.settle();
        }
        Fixture fresh;
        fresh.editor->setText(f.editor->text());
        fresh.settle();
        QCOMPARE(codeColours(f.view()), codeColours(fresh.view()));
    }

    // Every way code comes into an editor while the highlighter is not ready yet (its first use compiles
    // every language, far longer than a frame): the text is there and shown at once in the code's base
    // colours, nothing waits for the highlighter, and the colours come by themselves once it is ready, the
    // text unchanged.
    void codeIsShownBeforeTheHighlighterIsReady_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("typed after choosing Code Block") << "typed";
        QTest::newRow("a selection made a code block") << "block";
        QTest::newRow("a selection made inline code") << "inline";
        QTest::newRow("code set by the host") << "host";
    }
    void codeIsShownBeforeTheHighlighterIsReady() {
        QFETCH(QString, way);
        const QString code = QStringLiteral("let total = 1;");
        bool ready = false;
        int askedWhileNotReady = 0;
        QPromise<void> preparation;
        preparation.start();
        RichTextEditor::Options options;
        // Replaces the shared highlighter with one the test controls. The function returns null
        // while preparation lasts and the future reports its end, so the test picks the moment
        // instead of depending on how fast the real one is compiled.
        options.codeColours = EditorCodeColouring::Source{.highlighter = [&]() -> CodeHighlighter* {
                                                              if (ready)
                                                                  return &CodeHighlighter::shared();
                                                              ++askedWhileNotReady;
                                                              return nullptr;
                                                          },
                                                          .ready = preparation.future()};
        Fixture f(std::move(options));
        if (way == QLatin1String("typed")) {
            f.editor->apply(RichTextAction::codeBlock());
            QTest::keyClicks(&f.view(), code);
        } else if (way == QLatin1String("host")) {
            f.editor->setText(CodeSyntax::applying(CodeSyntax::autoLanguage, true, AttributedString(code)));
        } else {
            f.editor->setText(body(code));
            f.editor->setSelectedRange(TextRange{0, code.size()});
            f.editor->apply(way == QLatin1String("block")
                                ? RichTextAction::codeBlock()
                                : RichTextAction{.kind = RichTextAction::Kind::code});
        }
        f.settle();
        QCOMPARE(f.view().toPlainText(), code);
        QCOMPARE(f.editor->text().string(), code);
        // Inline code and blocks both carry a language, so the same check shows for each of the
        // four ways that the text really became code.
        QVERIFY(CodeSyntax::language(f.editor->text(), 0).has_value());
        // Proves that the editor did ask for a highlighter and got none. If it had not asked, the
        // checks below would pass without testing anything.
        QVERIFY(askedWhileNotReady > 0);
        // Laid out and drawn: the text's line is in the view.
        const QRectF line = f.view().document()->firstBlock().layout()->boundingRect();
        QVERIFY(line.width() > 0 && line.height() > 0);
        // Only the base colour of code so far.
        const QColor label =
            DocumentConversion::resolvedColor(TextColor::semantic(SemanticColor::label), false);
        // Each entry of codeColours ends with its colour, so comparing the ending is enough. A
        // list without entries passes too: having no coloured range is as good as having base
        // colours.
        for (const QString& range : codeColours(f.view()))
            QVERIFY2(range.endsWith(label.name(QColor::HexArgb)), qPrintable(range));

        // The flag goes first, because finishing the promise can make the editor ask for the
        // highlighter at once, and it would be given null again.
        ready = true;
        preparation.finish();
        const auto coloured = [&] {
            const QStringList ranges = codeColours(f.view());
            return std::any_of(ranges.begin(), ranges.end(), [&](const QString& range) {
                return !range.endsWith(label.name(QColor::HexArgb));
            });
        };
        QTRY_VERIFY(coloured());
        QCOMPARE(f.editor->text().string(), code);
        // This editor has the default options and so the shared highlighter, prepared in
        // initTestCase. Late colours must match those of code that was coloured from the start.
        Fixture fresh;
        fresh.editor->setText(f.editor->text());
        fresh.settle();
        QCOMPARE(codeColours(f.view()), codeColours(fresh.view()));
    }

    // The places keys go in a text with a table and code: the word the caret goes into (after its first
    // character), and the keys.
    void typingInTextWithTablesAndCode_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("keys");
        QTest::newRow("before a table") << "Notes"
                                        << "xy";
        QTest::newRow("deleting before a table") << "before"
                                                 << "\b\b";
        QTest::newRow("right after a table") << "between"
                                             << "x\b z";
        QTest::newRow("in a cell") << "cellB"
                                   << "q\b";
        QTest::newRow("in code") << "total"
                                 << "\"";
        // An opened comment reaches past its own line: the second line, which no key touched, has
        // to change its colour as well.
        QTest::newRow("a comment over two lines of code") << "total"
                                                          << "/*";
        // The caret starts after the "n" of "name". Six deletions take that "n", the space, the
        // three letters of "let" and then the line feed, so the last one joins the two lines of
        // code.
        QTest::newRow("joining two lines of code") << "name"
                                                   << "\b\b\b\b\b\b";
        QTest::newRow("the last line") << "after"
                                       << "wards";
        QTest::newRow("a new line before a table") << "table"
                                                   << "\nnew";
        QTest::newRow("joining two lines") << "between"
                                           << "\b\b\b";
    }

    // However little of the document a keystroke reads again, the host hears the text a whole read gives and
    // the caret stays where the keys left it.
    void typingKeepsTheWholeText_data() { typingInTextWithTablesAndCode_data(); }
    void typingKeepsTheWholeText() {
        QFETCH(QString, word);
        QFETCH(QString, keys);
        Fixture f;
        const AttributedString text = proseTableAndCode();
        f.editor->setText(text);
        f.settle();
        f.editor->setSelectedRange(TextRange{text.string().indexOf(word) + 1, 0});
        typeKeys(f.view(), keys, [&] { f.settle(); });
        const QTextDocument& document = *f.view().document();
        // A read of the whole document, with a map from document positions to text offsets. It is
        // the reference for the editor's text, which may have been put together from smaller reads
        // after each key.
        const auto whole = DocumentConversion::readWithPositions(document);
        const AttributedString expected = CodeSyntax::highlighted(whole.text);
        QVERIFY(f.editor->text() == expected);
        QVERIFY(f.published == expected);
        // The two sides count differently, as a table takes up positions in the document that are
        // not characters of the text, so the cursor's position goes through the map before it is
        // compared.
        QCOMPARE(f.editor->selectedRange().location, whole.map.offset(f.view().textCursor().position()));
    }

    // A keystroke repaints what it changed, leaving tables that stayed as they were: the window shows what a
    // whole repaint shows, also when a table moved.
    void typingRepaintsWhatChanged_data() { typingInTextWithTablesAndCode_data(); }
    void typingRepaintsWhatChanged() {
        QFETCH(QString, word);
        QFETCH(QString, keys);
        // A steady caret, so that both pictures show it.
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        // A failing check returns from the test at once, so the application's setting is put back
        // by a guard and not by a last line that might be skipped.
        const auto restore = qScopeGuard([&] { QApplication::setCursorFlashTime(flashTime); });
        Fixture f;
        f.window.resize(500, 420);
        const AttributedString text = proseTableAndCode();
        f.editor->setText(text);
        f.settle();
        f.editor->setSelectedRange(TextRange{text.string().indexOf(word) + 1, 0});
        f.settle();
        // Takes the picture from the screen. Rendering the widget again with QWidget::grab would
        // paint everything and so hide a region that the keystroke forgot to repaint.
        const auto shown = [&] { return f.window.screen()->grabWindow(f.window.winId()).toImage(); };
        typeKeys(f.view(), keys, [&] { f.settle(); });
        const QImage typed = shown();
        // The first picture shows what the keystrokes painted. Updating the window then paints all
        // of it, and any difference between the two is a part that was left stale.
        f.window.update();
        f.settle();
        QCOMPARE(typed, shown());
    }

    void copiedTablesKeepTheirGrid() {
        // The editor draws the grid of its tables itself; a copy for other applications carries it as the
        // cells' borders: every cell its right and bottom edge, the first row and column the table's top
        // and left.
        Fixture f;
        f.editor->setText(body("Before\n"));
        // "Before\n" has 7 characters, so this is the empty line at the end, where the table goes
        // in.
        f.editor->setSelectedRange(TextRange{7, 0});
        f.editor->apply(RichTextAction::table(2, 3));
        f.settle();
        QTest::keyClicks(&f.view(), "a");
        f.view().selectAll();
        f.view().copy();
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasHtml());
        // The HTML is read by a document that knows nothing of the editor, as another application
        // would read it.
        QTextDocument pasted;
        pasted.setHtml(copied->html());
        QTextTable* table = nullptr;
        for (QTextFrame* frame : pasted.rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable*>(frame);
        QVERIFY(table);
        QCOMPARE(table->rows(), 2);
        QCOMPARE(table->columns(), 3);
        QVERIFY(table->format().borderCollapse());
        const auto solid = QTextFrameFormat::BorderStyle_Solid;
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                const QTextTableCellFormat cell = table->cellAt(row, column).format().toTableCellFormat();
                QCOMPARE(cell.rightBorderStyle(), solid);
                QCOMPARE(cell.bottomBorderStyle(), solid);
                // Comparing the two conditions demands the border where it belongs and its absence
                // elsewhere: cell (0, 0) has all four edges, (1, 2) has only right and bottom. A
                // top edge in the second row would double the bottom edge of the first.
                QCOMPARE(cell.topBorderStyle() == solid, row == 0);
                QCOMPARE(cell.leftBorderStyle() == solid, column == 0);
                QVERIFY(cell.rightBorder() > 0);
            }
        }
        // The editor's own document keeps no borders for Qt to draw.
        QTextCursor inTable(f.view().document());
        // Counted back from the document's end, past the paragraph that follows the table, to a
        // place among its last cells. The next check confirms that a table is there before its
        // format is read.
        inTable.setPosition(f.view().document()->characterCount() - 3);
        QVERIFY(inTable.currentTable());
        QCOMPARE(inTable.currentTable()->format().border(), 0.0);
    }

    void heightGrowsWithLines() {
        // Without insets the height comes from the lines alone, so the figures below compare lines
        // and not margins.
        Fixture f(RichTextEditor::Options{.textContainerInset = QMargins(0, 0, 0, 0)});
        const int one = f.editor->heightForWidth(300);
        QCOMPARE(one >= 17, true);
        f.editor->setText(body("one\ntwo\nthree\nfour"));
        QVERIFY(f.editor->heightForWidth(300) > one);
        // Asking must not change the answer: measuring lays out the text for a width, and a second
        // call has to find the same height.
        QCOMPARE(f.editor->heightForWidth(300), f.editor->heightForWidth(300));
        // A host's layout asks the editor through its layout item: the host grows with the lines too.
        QWidget host;
        auto* line = new QHBoxLayout(&host);
        line->setContentsMargins(0, 0, 0, 0);
        auto* hosted = new RichTextEditor({.textContainerInset = QMargins(6, 6, 6, 6)}, &host);
        line->addWidget(hosted);
        host.resize(300, 40);
        host.show();
        const int hostOne = host.heightForWidth(300);
        hosted->setText(body("one\ntwo\nthree\nfour"));
        // A new text tells the host's layout through a posted event, so the host would still
        // answer with its old height before the loop has run.
        f.settle();
        QCOMPARE(host.heightForWidth(300), hosted->heightForWidth(300));
        // Three more lines at about 17 pixels each add some 51, so 40 is passed only if all of
        // them count.
        QVERIFY(host.heightForWidth(300) > hostOne + 40);
    }

    void findBarFindsInTheText() {
        int ended = 0;
        Fixture f(RichTextEditor::Options{.onEditingEnded = [&] { ++ended; }});
        f.editor->setText(body(QString::fromUtf8("Bêta one\nthe beta two")));
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.view().setFocus();
        QTRY_VERIFY(f.view().hasFocus());
        // Taken before the bar first opens, to show that an open bar adds to the height the host
        // must give, and that closing it gives that height back in full.
        const int closedHeight = f.editor->heightForWidth(400);
        // F3 opens the bar too; Escape gives the focus back to the text.
        QTest::keyClick(&f.view(), Qt::Key_F3);
        f.settle();
        EditorFindBar* bar = f.editor->findBar();
        QVERIFY(bar && bar->isVisible());
        QVERIFY(bar->field().hasFocus());
        QVERIFY(f.editor->heightForWidth(400) > closedHeight);
        QTest::keyClick(&bar->field(), Qt::Key_Escape);
        f.settle();
        QVERIFY(!bar->isVisible());
        QVERIFY(f.view().hasFocus());
        QCOMPARE(f.editor->heightForWidth(400), closedHeight);

        QTest::keyClick(&f.view(), Qt::Key_F, Qt::ControlModifier);
        f.settle();
        QVERIFY(bar->field().hasFocus());
        // Reads the bar's label, which shows the current match and the number of matches.
        const auto count = [&] { return bar->findChild<QLabel*>()->text(); };
        // "BETA" must find both "Bêta" and "beta", so the search ignores case and accents alike.
        QTest::keyClicks(&bar->field(), QStringLiteral("BETA"));
        f.settle();
        QCOMPARE(count(), QStringLiteral("1 of 2"));
        // Each match is marked by an extra selection, which paints over the text without changing
        // the document. They have to be gone once the bar closes.
        QCOMPARE(f.view().extraSelections().size(), 2);
        QTest::keyClick(&bar->field(), Qt::Key_Return);
        QCOMPARE(count(), QStringLiteral("2 of 2"));
        QTest::keyClick(&bar->field(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(count(), QStringLiteral("1 of 2"));
        // Escape selects the current match in the text, which kept its editing all along.
        QTest::keyClick(&bar->field(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(f.view().hasFocus());
        QCOMPARE(f.view().textCursor().selectedText(), QString::fromUtf8("Bêta"));
        QVERIFY(f.view().extraSelections().isEmpty());
        // The focus went from the text to the bar and back twice. The bar is part of the editor,
        // so none of that may tell the host that editing ended.
        QCOMPARE(ended, 0);
    }

    // In an entry taller than the page's view, the find bar stays on screen: opened far down the text, and
    // while the page shows a match further down, which the bar does not cover.
    void theFindBarStaysOnScreenInATallEntry() {
        QWidget window;
        window.resize(500, 300);
        auto* layout = new QVBoxLayout(&window);
        auto* page = new QScrollArea(&window);
        page->setWidgetResizable(true);
        layout->addWidget(page);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* editor = new RichTextEditor({}, content);
        column->addWidget(editor);
        page->setWidget(content);
        QStringList lines;
        // 81 lines are far more than a window 300 high can show, so the editor grows tall and the
        // page does the scrolling, not the text view.
        for (int line = 1; line <= 80; ++line)
            lines << QStringLiteral("line %1 of the notes").arg(line);
        lines << QStringLiteral("the needle at the end");
        editor->setText(body(lines.join(u'\n')));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTextEdit& view = editor->textView();
        view.setFocus();
        QTRY_VERIFY(view.hasFocus());
        QTextCursor middle(view.document());
        middle.setPosition(view.document()->findBlockByNumber(40).position());
        view.setTextCursor(middle);
        QTRY_VERIFY(page->verticalScrollBar()->value() > 0);
        // Maps a rectangle of some widget inside the page to the page's viewport and asks whether
        // all of it is visible there.
        const auto onScreen = [&](QWidget* widget, QRect rect) {
            const QRect shown(widget->mapTo(page->viewport(), rect.topLeft()), rect.size());
            return page->viewport()->rect().contains(shown);
        };
        QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
        EditorFindBar* bar = editor->findBar();
        QVERIFY(bar && bar->field().hasFocus());
        QTRY_VERIFY2(onScreen(bar, bar->rect()),
                     qPrintable(QString::number(bar->mapTo(page->viewport(), QPoint()).y())));
        QTest::keyClicks(&bar->field(), QStringLiteral("needle"));
        QTest::keyClick(&bar->field(), Qt::Key_Return);
        // The match below the bar, both on screen.
        const auto matchShown = [&] {
            QTextCursor match(view.document());
            // The match gives an offset in the text. It serves as a document position here because
            // the text is plain lines without a table.
            match.setPosition(int(bar->currentMatch().value().location));
            const QRect found = view.cursorRect(match);
            const QRect barShown(bar->mapTo(page->viewport(), QPoint()), bar->size());
            // The bar floats over the text once the page is scrolled, so being on screen is not
            // enough: the match must start at or below the bar's bottom edge.
            return onScreen(bar, bar->rect()) && onScreen(view.viewport(), found) &&
                   view.viewport()->mapTo(page->viewport(), found.topLeft()).y() >= barShown.bottom();
        };
        QTRY_VERIFY(matchShown());
        // Scrolled back to the top, the bar is in its place above the text again.
        page->verticalScrollBar()->setValue(0);
        QCOMPARE(bar->mapTo(editor, QPoint()).y(), editor->layout()->contentsRect().top());
    }

    void twoEditorsInAWindowKeepOneFocus() {
        // Each host asks for the focus again whenever its editor loses it, as a host does that still
        // believes it is editing. The first editor keeps the focus; nothing passes it back and forth.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        RichTextEditor* editors[2] = {};
        int focusChanges = 0;
        for (RichTextEditor*& editor : editors) {
            editor = new RichTextEditor({}, &window);
            layout->addWidget(editor);
            // The editor pointer is copied into the callback, since the loop variable is gone by
            // the time it runs, while the counter is shared by both editors.
            connect(editor, &RichTextEditor::focusedChanged, &window, [&focusChanges, editor](bool focused) {
                ++focusChanges;
                if (!focused)
                    editor->setFocused(true);
            });
        }
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        editors[0]->setFocused(true);
        QTRY_VERIFY(editors[0]->textView().hasFocus());
        editors[1]->setFocused(true);
        // Long enough for the focus to be passed back and forth many times if the editors did
        // contend for it.
        QTest::qWait(100);
        QVERIFY(editors[0]->textView().hasFocus());
        QVERIFY(!editors[1]->isFocused());
        // The one change is the first editor gaining the focus. The second one's request is not
        // granted while the first is being edited, so the first never loses it and its callback
        // has no cause to ask again.
        QCOMPARE(focusChanges, 1);
    }

    // A request for the keyboard is carried out a turn later, and only if nothing answered it by then: the
    // editor took the keyboard some other way meanwhile (the keys it was handed may have moved it on), or a
    // later call asked otherwise.
    void aFocusRequestStandsDownOnceAnswered_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("editorFocused");
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("taken, then moved on") << QStringLiteral("taken") << false;
        QTest::newRow("a later release") << QStringLiteral("released") << false;
    }
    void aFocusRequestStandsDownOnceAnswered() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, editorFocused);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* editor = new RichTextEditor({}, &window);
        auto* other = new QLineEdit(&window);
        layout->addWidget(editor);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The line edit holds the keyboard when the request is made, so whichever of the two has
        // it at the end shows whether the request was carried out.
        other->setFocus();
        editor->setFocused(true);
        if (meanwhile == QLatin1String("taken")) {
            // The editor gets the keyboard directly and passes it on at once. That answers the
            // waiting request, which must not take the keyboard back from the line edit a turn
            // later.
            editor->textView().setFocus();
            other->setFocus();
        } else if (meanwhile == QLatin1String("released")) {
            editor->setFocused(false);
        }
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(editor->textView().hasFocus(), editorFocused);
        QCOMPARE(other->hasFocus(), !editorFocused);
    }

    void commitViewCommitsOnOutsideClicks() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* host = new QWidget(&window);
        host->setMinimumSize(200, 50);
        // The view is a child of the host, and the host's area is what counts as inside: clicks on
        // it do not commit, clicks on the button beside it do.
        auto* commit = new EditorCommitView(host);
        auto* outside = new QPushButton(QStringLiteral("Elsewhere"), &window);
        layout->addWidget(host);
        layout->addWidget(outside);
        int commits = 0;
        bool clicked = false;
        commit->commit = [&] { ++commits; };
        connect(outside, &QPushButton::clicked, [&] { clicked = true; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(outside, Qt::LeftButton);
        // Off until it is switched on: neither the click inside nor the one outside may commit
        // yet.
        QCOMPARE(commits, 0);
        commit->setEndsEditingOnOutsideClick(true);
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(commits, 0);
        QTest::mouseClick(outside, Qt::LeftButton);
        QCOMPARE(commits, 1);
        QVERIFY(clicked); // the click still reached its target
        commit->setEndsEditingOnOutsideClick(false);
        QTest::mouseClick(outside, Qt::LeftButton);
        QCOMPARE(commits, 1);
        window.close();
        // Closing the window commits once more even though outside clicks are switched off again,
        // so an edit is not lost with its window.
        QCOMPARE(commits, 2);
    }
};

// Expands to a main function that makes the QApplication the widgets need and runs the slots. The
// include after it is required because the Q_OBJECT class is defined in a source file, so its
// generated code has to be compiled here, after the class.
QTEST_MAIN(TestRichTextEditor)
#include "tst_rich_text_editor.moc"
