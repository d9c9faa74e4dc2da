/*
 * Checks the rich text formatting commands in both forms they come in: those that return a
 * rewritten text for a selection, and those that return new typing attributes for a caret. The
 * selection cases are table rows sent through one dispatch on a command name, and each result is
 * turned into a string of runs, so that run boundaries and attributes are compared together.
 * Separate tests cover heading attributes, a link inserted at the caret, and the step that turns a
 * typed address into a URL or refuses it.
 */
#include "Features/Editor/RichTextFormatting.h"
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"

#include <QTest>

// Lets the type travel through test data columns. The macro has to stand outside every namespace,
// hence the qualified name.
Q_DECLARE_METATYPE(varnik::AttributedString)

using namespace varnik;
using namespace varnik::RichTextFormatting;

namespace {

// Runs of a text as "text:flags" pieces, e.g. "a:|b:B|c:", to compare expected attributes at a glance.
QString describe(const AttributedString& text) {
    // Flags are appended in the fixed order B, I, U, S, M, then "=" with the language and "@" with
    // the link, so expected strings must use the same order: bold bash code is "BM=bash". A plain
    // run has nothing after its colon.
    QStringList parts;
    for (const auto& run : text.runs()) {
        const TextAttributes& a = run.attributes;
        QString flags;
        if (a.font && a.font->bold)
            flags += u'B';
        if (a.font && a.font->italic)
            flags += u'I';
        if (a.underline)
            flags += u'U';
        if (a.strikethrough)
            flags += u'S';
        if (a.font && a.font->isFixedPitch())
            flags += u'M';
        if (a.codeLanguage)
            flags += QStringLiteral("=") + *a.codeLanguage;
        if (a.link)
            flags += QStringLiteral("@") + *a.link;
        parts << text.string().mid(run.range.location, run.range.length) + u':' + flags;
    }
    return parts.join(u'|');
}

AttributedString body(const QString& text) {
    return RichTextSerializer::plainRichText(text);
}

// Takes the text by value, so the caller's copy stays as it was. The font is dereferenced
// unchecked: each character in the range must already have one, as text from body() does.
AttributedString withBold(AttributedString text, TextRange range) {
    text.modify(range, [](TextAttributes& a) { a.font->bold = true; });
    return text;
}

} // namespace

class TestRichTextFormatting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this slot with selectionCommands by the "_data" suffix and runs that test once
    // for each row added here.
    void selectionCommands_data() {
        QTest::addColumn<AttributedString>("text");
        QTest::addColumn<qint64>("location");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");

        // Three runs, with only "b" bold. A trait is flipped run by run, so bolding the whole
        // selection turns "a" and "c" on and "b" off.
        const AttributedString mixed = withBold(body("abc"), TextRange{1, 1});
        QTest::newRow("bold flips each run") << mixed << qint64(0) << qint64(3) << "bold"
                                             << "a:B|b:|c:B";
        QTest::newRow("bold on plain") << body("abc") << qint64(1) << qint64(1) << "bold"
                                       << "a:|b:B|c:";
        QTest::newRow("italic") << body("abc") << qint64(0) << qint64(2) << "italic"
                                << "ab:I|c:";
        // Unlike traits, a decoration takes one new state for the whole selection from its first
        // character. "a" is underlined, so the underline is removed from all of "abc". The
        // expected "abcd:" also needs equal neighbouring runs to be merged into one.
        AttributedString underlined = body("abcd");
        underlined.modify(TextRange{0, 1}, [](TextAttributes& a) { a.underline = true; });
        QTest::newRow("underline decided by first character")
            << underlined << qint64(0) << qint64(3) << "underline"
            << "abcd:";
        QTest::newRow("underline added") << body("abcd") << qint64(1) << qint64(2) << "underline"
                                         << "a:|bc:U|d:";
        QTest::newRow("strikethrough") << body("abcd") << qint64(0) << qint64(4) << "strikethrough"
                                       << "abcd:S";
        // With no language given, new code is marked "auto".
        QTest::newRow("code makes auto code") << body("run ls") << qint64(4) << qint64(2) << "code"
                                              << "run :|ls:M=auto";
        // A run that is already code and also bold, used by the next two rows to tell removing
        // code from changing its language.
        AttributedString code = body("run ls");
        code.modify(TextRange{4, 2}, [](TextAttributes& a) {
            a.font = TextFont::monospaced();
            a.font->bold = true;
            a.codeLanguage = QStringLiteral("auto");
        });
        // No language means a true toggle: the fixed pitch font and the language go, but the bold
        // trait has to carry over to the font that replaces it.
        QTest::newRow("code again removes it, bold kept") << code << qint64(4) << qint64(2) << "code"
                                                          << "run :|ls:B";
        // A named language on the same run replaces "auto" with "bash" and keeps the code, so
        // choosing a language for existing code never switches it off.
        QTest::newRow("code language sets, never removes") << code << qint64(4) << qint64(2) << "codeLanguage"
                                                           << "run :|ls:BM=bash";
        AttributedString linked = body("see here");
        linked.modify(TextRange{4, 4},
                      [](TextAttributes& a) { a.link = QStringLiteral("https://a.example"); });
        // Code and links exclude each other here: the expected run has no "@" part after the
        // command.
        QTest::newRow("code removes links") << linked << qint64(4) << qint64(4) << "code"
                                            << "see :|here:M=auto";
        QTest::newRow("link on selection") << body("see here") << qint64(4) << qint64(4) << "link"
                                           << "see :|here:@https://b.example";
    }
    void selectionCommands() {
        // QFETCH finds a column by the variable's name and type, so both must match the addColumn
        // calls.
        QFETCH(AttributedString, text);
        QFETCH(qint64, location);
        QFETCH(qint64, length);
        QFETCH(QString, command);
        QFETCH(QString, expected);
        const TextRange selection{location, length};
        AttributedString result;
        // A name that matches no branch leaves the result default-constructed, so a new command
        // needs a branch here as well as a row above.
        if (command == "bold")
            result = togglingTrait(text, selection, Trait::bold);
        else if (command == "italic")
            result = togglingTrait(text, selection, Trait::italic);
        else if (command == "underline")
            result = togglingDecoration(text, selection, Decoration::underline);
        else if (command == "strikethrough")
            result = togglingDecoration(text, selection, Decoration::strikethrough);
        else if (command == "code")
            result = togglingCode(text, selection, std::nullopt);
        else if (command == "codeLanguage")
            result = togglingCode(text, selection, QStringLiteral("bash"));
        else if (command == "link")
            result = linking(text, selection, QUrl("https://b.example"));
        QCOMPARE(describe(result), expected);
        // Formatting may change attributes only, never the characters.
        QCOMPARE(result.string(), text.string());
    }

    void caretCommandsChangeOnlyTypingAttributes() {
        TextAttributes typing;
        typing.font = TextFont::system();
        // The caret functions return changed attributes and leave their argument alone; the checks
        // below rely on typing still being plain.
        const TextAttributes bold = toggledTrait(typing, Trait::bold);
        QVERIFY(bold.font->bold);
        QVERIFY(!toggledTrait(bold, Trait::bold).font->bold);
        QVERIFY(toggledDecoration(typing, Decoration::underline).underline);
        const TextAttributes code = toggledCode(typing, std::nullopt);
        QVERIFY(code.font->isFixedPitch());
        QCOMPARE(code.codeLanguage, QStringLiteral("auto"));
        // Code is made of three attributes: fixed pitch, language and background. Toggling it off
        // must clear all three, or text typed afterwards would still look partly like code.
        QVERIFY(code.backgroundColor.has_value());
        const TextAttributes plain = toggledCode(code, std::nullopt);
        QVERIFY(!plain.font->isFixedPitch());
        QVERIFY(!plain.codeLanguage);
        QVERIFY(!plain.backgroundColor);
    }

    void headingTypingAttributes() {
        TextAttributes typing;
        typing.font = TextFont::system();
        // Italic is set beforehand to show that a heading adds its size and bold without dropping
        // other traits.
        typing.font->italic = true;
        // Qualified because the test method of the same name hides the function that the using
        // directive brings in.
        const TextAttributes heading = RichTextFormatting::headingTypingAttributes(HeadingLevel::one, typing);
        QCOMPARE(heading.font->pointSize, 20.0);
        QVERIFY(heading.font->bold);
        QVERIFY(heading.font->italic);
        // No level means body text, so the heading's 20 points return to the system size.
        QCOMPARE(RichTextFormatting::headingTypingAttributes(std::nullopt, heading).font->pointSize,
                 systemFontSize);
    }

    void linkAtCaretInsertsTheAddress() {
        const auto inserted = insertingLink(body("ab"), 1, QUrl("https://x.example/p"));
        QCOMPARE(inserted.text.string(), QStringLiteral("ahttps://x.example/pb"));
        // The address is 19 characters long and goes in at position 1, so the caret ends up just
        // behind it at 20, before "b".
        QCOMPARE(inserted.caret, qsizetype(20));
        // Position 1 is the first inserted character and 0 is the old "a", which must not pick up
        // the link.
        QCOMPARE(*inserted.text.attributesAt(1).link, QStringLiteral("https://x.example/p"));
        QVERIFY(!inserted.text.attributesAt(0).link);
    }

    void normalizedURL_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("only white space") << " \n\t "
                                          << "";
        QTest::newRow("trimmed") << "  https://example.org/a  "
                                 << "https://example.org/a";
        // The scheme is matched without regard to case and comes back in lower case.
        QTest::newRow("capital scheme") << "HTTP://example.org"
                                        << "http://example.org";
        QTest::newRow("mailto") << "mailto:someone@example.org"
                                << "mailto:someone@example.org";
        QTest::newRow("host and path") << "example.org/path"
                                       << "https://example.org/path";
        // A plain URL parser would read "localhost" as a scheme here, so host and port has to be
        // recognised before the scheme is judged.
        QTest::newRow("host and port") << "localhost:8080"
                                       << "https://localhost:8080";
        // A scheme that is not accepted gives no URL at all; it must not fall through to the
        // branch that puts https in front of bare hosts.
        QTest::newRow("ftp refused") << "ftp://example.org"
                                     << "";
        QTest::newRow("file refused") << "file:///etc/passwd"
                                      << "";
        QTest::newRow("javascript refused") << "javascript://alert(1)"
                                            << "";
        QTest::newRow("bare word") << "example"
                                   << "https://example";
    }
    void normalizedURL() {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        const auto url = RichTextFormatting::normalizedURL(address);
        if (expected.isEmpty()) {
            // The message shows the URL that was wrongly accepted; the conditional avoids
            // dereferencing an empty optional.
            QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
        } else {
            QVERIFY(url);
            QCOMPARE(url->toString(), expected);
        }
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestRichTextFormatting)
#include "tst_rich_text_formatting.moc"
