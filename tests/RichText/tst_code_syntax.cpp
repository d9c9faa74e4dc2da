/*
 * Tests how code is marked, coloured and stored inside attributed text. CodeSyntax::applying()
 * gives text its code attributes and colours, with tokens from a CodeHighlighter whose scopes are
 * mapped to semantic colours. Encoding to RTF adds a group holding Base64 JSON with a fingerprint
 * of the text and the code runs, and decoding brings the code attributes back from it. The later
 * tests build such groups by hand to pin down which ones are accepted. The tests build their own
 * texts and share no changing fixture, though several use the shared highlighter.
 */
#include "RichText/CodeSyntax.h"
#include "RichText/RichTextSerializer.h"
#include "RichText/RichTextTestSupport.h"
#include "Support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace varnik;

namespace {

// Ordinary prose: the system font keeps it from being taken for code, which a monospaced font
// would not.
TextAttributes body() {
    TextAttributes attributes;
    attributes.font = TextFont::system();
    return attributes;
}

// Gives nullopt where no colour was set, which differs from the label colour that code gets as its
// base.
std::optional<TextColor> colorAt(const AttributedString& text, qsizetype index) {
    return text.attributesAt(index).foregroundColor;
}

// The base colour of code, which stays wherever no token colours the text.
const TextColor label = TextColor::semantic(SemanticColor::label);

// The Base64 payload of the stored group, decoded.
QByteArray metadataJson(const QByteArray& stored) {
    // Reads from behind the last marker up to the next closing brace. Base64 contains no brace, so
    // the first one found ends the payload. The marker must be present in the stored bytes.
    const qsizetype start = stored.lastIndexOf(CodeSyntax::marker()) + CodeSyntax::marker().size();
    return QByteArray::fromBase64(stored.mid(start, stored.indexOf('}', start) - start));
}

// Base64 of the SHA-256 of the UTF-8 text, the same form the stored metadata carries. Changing one
// letter gives a different value, which is how metadata that no longer fits its text is
// recognised.
QByteArray fingerprint(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toBase64();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row.
class CodeSyntaxTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void highlighterIsBundled();
    void languageListShape();
    void unavailableHighlighter();
    void titles();
    void scopeColors_data();
    void scopeColors();
    void languageAtIndex();
    void applyingInlineAndBlock();
    void fixedPitchBecomesCode();
    void lengthCapOfHighlighting();
    void invalidTokensAreSkippedOneByOne();
    void metadataIsStoredOnlyForCode();
    void inlinePlainTextRunRoundTrip();
    void adjacentRunsMergeWithFirstBlockFlag();
    void damagedMetadataIsIgnored_data();
    void damagedMetadataIsIgnored();
    void lastGroupCounts();
    void otherJsonFormsAreAccepted();
};

void CodeSyntaxTests::highlighterIsBundled() {
    // The resource must reach every program that links the core library.
    QVERIFY(QFile::exists(QStringLiteral(":/highlight/highlight.min.js")));
    QVERIFY(QFile::exists(QStringLiteral(":/highlight/adapter.js")));
    QVERIFY(CodeHighlighter::shared().isAvailable());
    // Tokens carry an offset, a length and a scope: the first one here covers the 8 letters of
    // "function". An unknown language yields no tokens.
    const auto tokens = CodeHighlighter::shared().highlight(QStringLiteral("function f() { return 1; }"),
                                                            QStringLiteral("javascript"));
    QVERIFY(!tokens.isEmpty());
    QCOMPARE(tokens.front(), (HighlightToken{0, 8, QStringLiteral("keyword")}));
    QVERIFY(
        !CodeHighlighter::shared().highlight(QStringLiteral("x"), QStringLiteral("no-such-language")).size());
}

void CodeSyntaxTests::languageListShape() {
    const auto& list = CodeSyntax::languages();
    QVERIFY(list.size() > 10);
    QCOMPARE(list[0], (CodeSyntax::Language{QStringLiteral("auto"), QStringLiteral("Automatic")}));
    QCOMPARE(list[1], (CodeSyntax::Language{QStringLiteral("plaintext"), QStringLiteral("Plain Text")}));
    // The entry at index 1 must be the sole plain text one, even if the highlighter library lists
    // that language too.
    QCOMPARE(std::count_if(list.begin(), list.end(),
                           [](const auto& l) { return l.id == QLatin1String("plaintext"); }),
             1);
    QVERIFY(std::any_of(list.begin(), list.end(),
                        [](const auto& l) { return l.id == QLatin1String("javascript"); }));

    // The two fixed entries lead and the rest are sorted by title, ignoring case and reading
    // digits as numbers: Alpha, lang 2, Lang 10. A plain character comparison would put Lang 10
    // before lang 2. The entry without an id and the second plaintext are dropped.
    const auto made = CodeSyntax::makeLanguages({{QStringLiteral("b10"), QStringLiteral("Lang 10")},
                                                 {QStringLiteral("plaintext"), QStringLiteral("Plain")},
                                                 {QStringLiteral("b2"), QStringLiteral("lang 2")},
                                                 {QStringLiteral(""), QStringLiteral("No id")},
                                                 {QStringLiteral("a"), QStringLiteral("Alpha")}});
    QStringList ids;
    for (const auto& language : made)
        ids << language.id;
    QCOMPARE(ids, (QStringList{"auto", "plaintext", "a", "b2", "b10"}));
}

void CodeSyntaxTests::unavailableHighlighter() {
    // The expected warning has to be announced before the constructor that prints it runs, and Qt
    // Test fails the test if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "Bundled code highlighter unavailable");
    // The first argument is the library source and the second the adapter script. A working
    // adapter does not help when the library is absent.
    CodeHighlighter missing(std::nullopt, QByteArray("function varnikLanguages() { return []; }"));
    QVERIFY(!missing.isAvailable());
    QVERIFY(missing.libraryLanguages().isEmpty());
    QVERIFY(missing.highlight(QStringLiteral("int x;"), QStringLiteral("cpp")).isEmpty());
    // With no library languages the list holds just the automatic and plain text entries. It is
    // used again below as the set of known languages.
    const auto list = CodeSyntax::makeLanguages(missing.libraryLanguages());
    QCOMPARE(list.size(), 2);

    QTest::ignoreMessage(QtWarningMsg, "Bundled code highlighter failed to initialize");
    // Here a library source is given but throws while it is evaluated, so being available depends
    // on the script having run and not just on its being there.
    CodeHighlighter throwing(QByteArray("throw new Error('no');"), QByteArray(""));
    QVERIFY(!throwing.isAvailable());

    // Without a highlighter code keeps its base colours, and stored runs of other languages are dropped.
    const AttributedString code = CodeSyntax::applying(QStringLiteral("javascript"), false,
                                                       AttributedString(QStringLiteral("var x = 1;")));
    const AttributedString plain = CodeSyntax::highlighted(code, nullptr);
    for (qsizetype i = 0; i < plain.length(); ++i)
        QCOMPARE(colorAt(plain, i), std::optional(label));
    // Storing needs no highlighter and records "javascript". Restoring checks that id against the
    // two-entry list passed in, finds it unknown and leaves the text without a code language.
    const QByteArray stored = RichTextSerializer::encode(code).value();
    const AttributedString restored =
        CodeSyntax::restoringMetadata(stored, AttributedString(code.string(), body()), list);
    QVERIFY(!restored.attributesAt(0).codeLanguage);
}

void CodeSyntaxTests::titles() {
    QCOMPARE(CodeSyntax::title(QStringLiteral("plaintext")), QStringLiteral("Plain Text"));
    QCOMPARE(CodeSyntax::title(QStringLiteral("auto")), QStringLiteral("Automatic"));
    // An id that is not in the list falls back to the title of the automatic entry.
    QCOMPARE(CodeSyntax::title(QStringLiteral("not-a-language")), QStringLiteral("Automatic"));
    QCOMPARE(CodeSyntax::title(QStringLiteral("javascript")), QStringLiteral("JavaScript"));
}

void CodeSyntaxTests::scopeColors_data() {
    QTest::addColumn<QString>("scope");
    QTest::addColumn<int>("color");
    QTest::newRow("keyword") << "keyword" << int(SemanticColor::systemPurple);
    QTest::newRow("type") << "type" << int(SemanticColor::systemPurple);
    QTest::newRow("string") << "string" << int(SemanticColor::systemGreen);
    QTest::newRow("addition") << "addition" << int(SemanticColor::systemGreen);
    QTest::newRow("number") << "number" << int(SemanticColor::systemOrange);
    QTest::newRow("attr") << "attr" << int(SemanticColor::systemOrange);
    // Scopes have dotted parts, and the colour of "title" also applies to the longer
    // "title.function.invoke". The match has to end at a dot or at the end of the scope, as the
    // "titles" row at the bottom shows.
    QTest::newRow("title.function") << "title.function.invoke" << int(SemanticColor::systemBlue);
    QTest::newRow("built_in") << "built_in" << int(SemanticColor::systemBlue);
    QTest::newRow("comment") << "comment" << int(SemanticColor::secondaryLabel);
    QTest::newRow("meta") << "meta" << int(SemanticColor::systemPink);
    QTest::newRow("variable.language") << "variable.language" << int(SemanticColor::systemPink);
    QTest::newRow("deletion") << "deletion" << int(SemanticColor::systemRed);
    // Scopes without a colour of their own get the label colour, the same as unmarked code, and so
    // does the empty scope.
    QTest::newRow("unknown") << "params" << int(SemanticColor::label);
    QTest::newRow("empty") << "" << int(SemanticColor::label);
    QTest::newRow("case matters") << "Keyword" << int(SemanticColor::label);
    QTest::newRow("prefix is not enough") << "titles" << int(SemanticColor::label);
}

void CodeSyntaxTests::scopeColors() {
    QFETCH(QString, scope);
    QFETCH(int, color);
    QCOMPARE(CodeSyntax::color(scope), TextColor::semantic(SemanticColor(color)));
}

void CodeSyntaxTests::languageAtIndex() {
    // Three stretches of two units: "ab" at 0 in the system font, "cd" at 2 in a monospaced font
    // without a language, and "ef" at 4 marked as a Python block.
    AttributedString text(QStringLiteral("ab"), body());
    TextAttributes mono;
    mono.font = TextFont::monospaced();
    text.append(QStringLiteral("cd"), mono);
    text.append(CodeSyntax::applying(QStringLiteral("python"), true, AttributedString(QStringLiteral("ef"))));
    // An index before the start or equal to the length is answered with nullopt, so callers may
    // pass a caret position at the end of the text.
    QCOMPARE(CodeSyntax::language(text, -1), std::nullopt);
    QCOMPARE(CodeSyntax::language(text, text.length()), std::nullopt);
    QCOMPARE(CodeSyntax::language(text, 0), std::nullopt);
    // Monospaced text without a stored language counts as code of the automatic language.
    QCOMPARE(CodeSyntax::language(text, 2), std::optional(QStringLiteral("auto")));
    QCOMPARE(CodeSyntax::language(text, 5), std::optional(QStringLiteral("python")));
    // The whole text begins with prose and is no block, its last two units are one, and an empty
    // text is none.
    QVERIFY(!CodeSyntax::isBlock(text));
    QVERIFY(CodeSyntax::isBlock(text.substring(TextRange{4, 2})));
    QVERIFY(!CodeSyntax::isBlock(AttributedString()));
}

void CodeSyntaxTests::applyingInlineAndBlock() {
    // The source has a link and its own background, neither of which may remain once the text is
    // code.
    TextAttributes linked = body();
    linked.link = QStringLiteral("https://example.com");
    linked.backgroundColor = TextColor::rgba(1, 2, 3);
    const AttributedString source(QStringLiteral("let x"), linked);

    const AttributedString inlineCode = CodeSyntax::applying(QStringLiteral("plaintext"), false, source);
    const TextAttributes& i = inlineCode.attributesAt(0);
    QVERIFY(!i.link);
    QCOMPARE(i.codeLanguage, std::optional(QStringLiteral("plaintext")));
    QVERIFY(!i.codeBlock);
    // Inline code is told apart by a background tint and has no extra line spacing. Block code,
    // checked below, has no background of its own but a line spacing of 3.
    QCOMPARE(i.backgroundColor, std::optional(TextColor::semantic(SemanticColor::quaternaryLabel)));
    QCOMPARE(i.paragraphStyleOrDefault().lineSpacing, 0.0);
    QCOMPARE(i.font, std::optional(TextFont::monospaced()));

    const AttributedString blockCode = CodeSyntax::applying(QStringLiteral("plaintext"), true, source);
    const TextAttributes& b = blockCode.attributesAt(0);
    QVERIFY(b.codeBlock);
    QVERIFY(!b.backgroundColor);
    QCOMPARE(b.paragraphStyleOrDefault().lineSpacing, 3.0);

    // The attributes for text about to be typed come without a source string and must match what
    // applying() gives inline code, or new letters would look different from their surroundings.
    const TextAttributes typing = CodeSyntax::attributes(QStringLiteral("rust"), false);
    QCOMPARE(typing.foregroundColor, std::optional(label));
    QCOMPARE(typing.backgroundColor, std::optional(TextColor::semantic(SemanticColor::quaternaryLabel)));
}

void CodeSyntaxTests::fixedPitchBecomesCode() {
    // "prose " takes 6 units, so the code begins at index 6.
    AttributedString text(QStringLiteral("prose "), body());
    TextAttributes mono;
    mono.font = TextFont::monospaced();
    text.append(QStringLiteral("if (x) { return 1; }"), mono);
    // Highlighting first turns the monospaced run into inline code of the automatic language, then
    // colours it. The prose gets neither a language nor a colour.
    const AttributedString result = CodeSyntax::highlighted(text);
    QVERIFY(!result.attributesAt(0).codeLanguage);
    QVERIFY(!result.attributesAt(0).foregroundColor);
    QCOMPARE(result.attributesAt(6).codeLanguage, std::optional(QStringLiteral("auto")));
    QCOMPARE(result.attributesAt(6).backgroundColor,
             std::optional(TextColor::semantic(SemanticColor::quaternaryLabel)));
    QCOMPARE(colorAt(result, 6), std::optional(TextColor::semantic(SemanticColor::systemPurple))); // "if"
    QVERIFY(text.attributesAt(6).codeLanguage == std::nullopt); // the argument is unchanged
}

void CodeSyntaxTests::lengthCapOfHighlighting() {
    const QString unit = QStringLiteral("var a = 1;\n"); // 11 units
    // 1818 lines of 11 units make 19998, and the two slashes bring the text to exactly 20000, the
    // longest that is still highlighted.
    QString atCap = unit.repeated(1818) + QStringLiteral("//");
    QCOMPARE(atCap.size(), 20'000);
    const auto code = [](const QString& text) {
        return CodeSyntax::applying(QStringLiteral("javascript"), true, AttributedString(text));
    };
    QCOMPARE(colorAt(code(atCap), 0), std::optional(TextColor::semantic(SemanticColor::systemPurple)));
    // One more slash makes 20001 units. The whole text then keeps the base colour, so it is not
    // highlighted up to the cap and left plain after it.
    const AttributedString over = code(atCap + u'/');
    for (const auto& run : over.runs())
        QCOMPARE(run.attributes.foregroundColor, std::optional(label));
}

void CodeSyntaxTests::invalidTokensAreSkippedOneByOne() {
    AttributedString text(QStringLiteral("xxabcdefyy"), body());
    const TextRange range{2, 6};
    // Token offsets count from the start of the range, which covers indices 2 to 7. The token at
    // offset 5 therefore colours index 7, and the title token colours indices 2 and 3, replacing
    // the keyword colour at 2.
    CodeSyntax::applyTokens(text, range,
                            {{0, 1, QStringLiteral("keyword")},
                             {4, 3, QStringLiteral("string")}, // reaches one past the range
                             {-1, 1, QStringLiteral("string")},
                             {2, 0, QStringLiteral("string")},
                             {5, 1, QStringLiteral("number")},
                             {0, 2, QStringLiteral("title")}}); // later runs win
    QCOMPARE(colorAt(text, 1), std::nullopt);
    QCOMPARE(colorAt(text, 2), std::optional(TextColor::semantic(SemanticColor::systemBlue)));
    QCOMPARE(colorAt(text, 3), std::optional(TextColor::semantic(SemanticColor::systemBlue)));
    // The token at offset 4 with length 3 would end at 7 in a range of 6 units. It is skipped as a
    // whole and not shortened, so index 6, where it would begin, has no colour.
    QCOMPARE(colorAt(text, 6), std::nullopt);
    // A valid token after several invalid ones is still applied.
    QCOMPARE(colorAt(text, 7), std::optional(TextColor::semantic(SemanticColor::systemOrange)));
    // Index 8 is the first behind the range, and 1 above is the last before it: colours must not
    // spill over either edge.
    QCOMPARE(colorAt(text, 8), std::nullopt);
}

void CodeSyntaxTests::metadataIsStoredOnlyForCode() {
    const QByteArray plain =
        RichTextSerializer::encode(AttributedString(QStringLiteral("no code"), body())).value();
    QVERIFY(!plain.contains(CodeSyntax::marker()));
    QVERIFY(plain.endsWith('}'));
    // The group is inserted before the final brace, so input that does not end in one comes back
    // unchanged even though the text contains code.
    QCOMPARE(CodeSyntax::storingMetadata(
                 QByteArray("no brace"),
                 CodeSyntax::applying(QStringLiteral("auto"), false, AttributedString(QStringLiteral("x")))),
             QByteArray("no brace"));
}

void CodeSyntaxTests::inlinePlainTextRunRoundTrip() {
    const AttributedString code =
        CodeSyntax::applying(QStringLiteral("plaintext"), false, AttributedString(QStringLiteral("hello")));
    const QByteArray stored = RichTextSerializer::encode(code).value();
    // The group sits right before the final brace.
    QVERIFY(stored.endsWith('}'));
    const qsizetype markerAt = stored.lastIndexOf(CodeSyntax::marker());
    QVERIFY(markerAt > 0);
    // The first brace behind the marker closes the group and is the last but one byte; the final
    // byte closes the whole document.
    QCOMPARE(stored.indexOf('}', markerAt), stored.size() - 2);
    const QJsonObject json = QJsonDocument::fromJson(metadataJson(stored)).object();
    QCOMPARE(json.value("fingerprint").toString().toLatin1(), fingerprint(QStringLiteral("hello")));
    const QJsonArray runs = json.value("runs").toArray();
    QCOMPARE(runs.size(), 1);
    // The comparison of JSON objects ignores the order of the keys, so the writer is free to
    // choose it.
    QCOMPARE(runs[0].toObject(),
             (QJsonObject{{"location", 0}, {"length", 5}, {"language", "plaintext"}, {"block", false}}));

    const AttributedString decoded = RichTextSerializer::decode(stored).value();
    const TextAttributes& a = decoded.attributesAt(0);
    // The whole word must come back as a single run with the look of inline code, not just with
    // its language.
    QCOMPARE(decoded.runs().size(), 1);
    QCOMPARE(a.codeLanguage, std::optional(QStringLiteral("plaintext")));
    QVERIFY(!a.codeBlock);
    QCOMPARE(a.font, std::optional(TextFont::monospaced()));
    QCOMPARE(a.backgroundColor, std::optional(TextColor::semantic(SemanticColor::quaternaryLabel)));
}

void CodeSyntaxTests::adjacentRunsMergeWithFirstBlockFlag() {
    // Two neighbours with the same language but different block flags: "ab" is inline and "cd" is
    // a block.
    AttributedString text =
        CodeSyntax::applying(QStringLiteral("plaintext"), false, AttributedString(QStringLiteral("ab")));
    text.append(
        CodeSyntax::applying(QStringLiteral("plaintext"), true, AttributedString(QStringLiteral("cd"))));
    const QByteArray stored = CodeSyntax::storingMetadata(QByteArray("{\\rtf1 x}"), text);
    const QJsonArray runs = QJsonDocument::fromJson(metadataJson(stored)).object().value("runs").toArray();
    // They are stored as one run of length 4 that takes its block flag from the first part, so the
    // flag of "cd" is not kept.
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].toObject().value("length").toInt(), 4);
    QCOMPARE(runs[0].toObject().value("block").toBool(), false);
}

void CodeSyntaxTests::damagedMetadataIsIgnored_data() {
    QTest::addColumn<QByteArray>("json");
    // The fingerprint matches the tested text of 11 units, so the rows that use it must be refused
    // because of their runs.
    const QByteArray good = fingerprint(QStringLiteral("hello world"));
    const auto doc = [&](const QByteArray& runs, const QByteArray& print) -> QByteArray {
        return "{\"fingerprint\":\"" + print + "\",\"runs\":[" + runs + "]}";
    };
    // A valid run over "hello". In the rows that pair it with a faulty one it must be dropped too,
    // as one bad run voids the entire group.
    const QByteArray run = R"({"location":0,"length":5,"language":"plaintext","block":true})";
    QTest::newRow("stale fingerprint") << doc(run, fingerprint(QStringLiteral("hello worle")));
    // The first run ends before index 5 and the second begins at 4, so they share one unit.
    QTest::newRow("overlapping") << doc(
        run + R"(,{"location":4,"length":2,"language":"plaintext","block":false})", good);
    // The runs at 6 and 0 do not overlap, so the descending order by itself is the fault.
    QTest::newRow("backwards") << doc(
        R"({"location":6,"length":2,"language":"plaintext","block":false},)" + run, good);
    QTest::newRow("length zero") << doc(R"({"location":0,"length":0,"language":"plaintext","block":false})",
                                        good);
    // 6 + 6 gives an end of 12 in a text of 11 units.
    QTest::newRow("one past the end")
        << doc(R"({"location":6,"length":6,"language":"plaintext","block":false})", good);
    // The end, -1 + 2 = 1, lies inside the text, so checking the end is not enough and the
    // location needs its own check.
    QTest::newRow("negative") << doc(R"({"location":-1,"length":2,"language":"plaintext","block":false})",
                                     good);
    QTest::newRow("unknown language")
        << doc(R"({"location":0,"length":5,"language":"klingon","block":false})", good);
    QTest::newRow("location as string")
        << doc(R"({"location":"0","length":5,"language":"plaintext","block":false})", good);
    // A number with a fraction is refused and not rounded, whereas a whole number written as 5.0
    // is accepted in otherJsonFormsAreAccepted().
    QTest::newRow("location as fraction")
        << doc(R"({"location":0.5,"length":5,"language":"plaintext","block":false})", good);
    QTest::newRow("missing block") << doc(R"({"location":0,"length":5,"language":"plaintext"})", good);
    // The largest signed 64-bit value: adding a positive location to it would overflow, so a
    // bounds check must not depend on that sum.
    QTest::newRow("huge length") << doc(
        R"({"location":0,"length":9223372036854775807,"language":"plaintext","block":false})", good);
    QTest::newRow("not json") << QByteArray("not json");
    QTest::newRow("array") << QByteArray("[]");
}

void CodeSyntaxTests::damagedMetadataIsIgnored() {
    QFETCH(QByteArray, json);
    const AttributedString text(QStringLiteral("hello world"), body());
    // The first brace after the Base64 text closes the group and the second the document. The
    // group is well formed in each row, so the outcome depends on its JSON.
    const QByteArray rtf = "{\\rtf1 hello world" + CodeSyntax::marker() + json.toBase64() + "}}";
    QVERIFY(!CodeSyntax::restoringMetadata(rtf, text).attributesAt(0).codeLanguage);
}

void CodeSyntaxTests::lastGroupCounts() {
    const AttributedString text(QStringLiteral("hello world"), body());
    const QByteArray print = fingerprint(text.string());
    // Builds a complete group with a matching fingerprint and one run of two units at the given
    // location, so that its position in the document alone decides whether it is used.
    const auto group = [&](int location) -> QByteArray {
        return CodeSyntax::marker() +
               QByteArray("{\"fingerprint\":\"" + print +
                          "\",\"runs\":[{\"location\":" + QByteArray::number(location) +
                          ",\"length\":2,\"language\":\"plaintext\",\"block\":false}]}")
                   .toBase64() +
               '}';
    };
    // The run at 6 comes from the last group and is restored. The run at 0 from the earlier group
    // is not added to it.
    const QByteArray twoGroups = "{\\rtf1 hello world" + group(0) + group(6) + "}";
    const AttributedString restored = CodeSyntax::restoringMetadata(twoGroups, text);
    QVERIFY(!restored.attributesAt(0).codeLanguage);
    QCOMPARE(restored.attributesAt(6).codeLanguage, std::optional(QStringLiteral("plaintext")));

    // A line break inside the Base64 text voids the group.
    QByteArray broken = "{\\rtf1 hello world" + group(0) + "}";
    // The break goes in after four Base64 characters, a complete unit of the encoding. A lenient
    // decoder such as the default QByteArray::fromBase64 would skip it and still read valid JSON,
    // so the characters have to be checked strictly.
    broken.insert(broken.indexOf(CodeSyntax::marker()) + CodeSyntax::marker().size() + 4, '\n');
    QVERIFY(!CodeSyntax::restoringMetadata(broken, text).attributesAt(0).codeLanguage);
    // So does a group without its closing brace.
    QVERIFY(!CodeSyntax::restoringMetadata(CodeSyntax::marker() + "e30=", text).attributesAt(0).codeLanguage);
}

void CodeSyntaxTests::otherJsonFormsAreAccepted() {
    const AttributedString text(QStringLiteral("hello world"), body());
    // Spacing, key order and unknown keys are free, and 5.0 counts as the whole number 5. The
    // reader must parse real JSON and not compare with the exact form the encoder writes.
    const QByteArray json =
        "{ \"extra\": [1, 2], \"runs\" : [ {\"block\": true, \"language\": \"plaintext\", "
        "\"length\": 5.0, \"location\": 0, \"other\": null} ], \"fingerprint\": \"" +
        fingerprint(text.string()) + "\" }";
    const QByteArray rtf = "{\\rtf1 hello world" + CodeSyntax::marker() + json.toBase64() + "}}";
    const AttributedString restored = CodeSyntax::restoringMetadata(rtf, text);
    QCOMPARE(restored.attributesAt(0).codeLanguage, std::optional(QStringLiteral("plaintext")));
    QVERIFY(restored.attributesAt(0).codeBlock);
    // The run covers indices 0 to 4, so the space at 5 stays ordinary text.
    QVERIFY(!restored.attributesAt(5).codeLanguage);
}

VARNIK_TEST_MAIN(CodeSyntaxTests)
#include "tst_code_syntax.moc"
