/*
 * Checks the limits on entry content and on short display text. Content may hold 10,000
 * user-perceived characters and 1,048,576 UTF-8 bytes. Beyond either limit the preview is the
 * first 500 UTF-16 units plus an ellipsis, and an edit is allowed only if its result stays within
 * both. Display text is cut at 1,000 units. The data functions place rows exactly at a limit and
 * one step past it.
 */
#include "Shared/DisplayText.h"
#include "Shared/EntryContentLimit.h"
#include "Support/TestSupport.h"

using namespace varnik;

namespace {
// One UTF-16 unit and two UTF-8 bytes. It joins the letter before it, so it adds length but no
// character.
const QString combiningAcute = QStringLiteral("\u0301");
const QString faceEmoji = QStringLiteral("\U0001F600"); // a surrogate pair
const QString ellipsis = QStringLiteral("\u2026");

QString repeated(const QString& piece, qsizetype times) {
    return piece.repeated(times);
}
} // namespace

class ContentLimitsTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void characterCount_data();
    void characterCount();
    void utf8Size();
    void preview_data();
    void preview();
    void allowsReplacing_data();
    void allowsReplacing();
    void displayTextIsBounded_data();
    void displayTextIsBounded();
};

void ContentLimitsTests::characterCount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("stopAfter");
    QTest::addColumn<qsizetype>("expected");
    QTest::newRow("empty") << QString() << qsizetype(10) << qsizetype(0);
    QTest::newRow("letter and combining accent")
        << (QStringLiteral("e") + combiningAcute) << qsizetype(10) << qsizetype(1);
    QTest::newRow("CR LF") << QStringLiteral("\r\n") << qsizetype(10) << qsizetype(1);
    // Regional indicators pair up, so four of them make two flags and count as two.
    QTest::newRow("two flags") << QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7") << qsizetype(10)
                               << qsizetype(2);
    // Three emoji linked by zero-width joiners take eight units but form one character.
    QTest::newRow("family with joiners")
        << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") << qsizetype(10) << qsizetype(1);
    QTest::newRow("emoji with skin tone")
        << QStringLiteral("\U0001F44D\U0001F3FD") << qsizetype(10) << qsizetype(1);
    // The text has 100,000 letters, but counting ends at 10,001, which is enough to tell that
    // 10,000 is exceeded.
    QTest::newRow("stops at the bound")
        << repeated(QStringLiteral("ab"), 50'000) << qsizetype(10'001) << qsizetype(10'001);
    // Clusters far longer than the first prefix tried: the prefix must grow without splitting them.
    QTest::newRow("long clusters") << repeated(QStringLiteral("a") + repeated(combiningAcute, 300), 50)
                                   << qsizetype(10'001) << qsizetype(50);
    // Twenty clusters of 31 units each: the bound of 10 applies to clusters, not to units.
    QTest::newRow("long clusters past the bound")
        << repeated(QStringLiteral("a") + repeated(combiningAcute, 30), 20) << qsizetype(10) << qsizetype(10);
}

void ContentLimitsTests::characterCount() {
    QFETCH(QString, text);
    QFETCH(qsizetype, stopAfter);
    QFETCH(qsizetype, expected);
    QCOMPARE(EntryContentLimit::characterCount(text, stopAfter), expected);
}

void ContentLimitsTests::utf8Size() {
    const QString samples[] = {QStringLiteral("abc"), QStringLiteral("\u00E9\u20AC"), faceEmoji,
                               QStringLiteral("x\U0001F1E9\U0001F1EA\u0301")};
    // A real conversion is the reference. The samples cover characters of one to four bytes; the
    // second, for instance, has 2 + 3 = 5.
    for (const QString& sample : samples)
        QCOMPARE(EntryContentLimit::utf8Size(sample), sample.toUtf8().size());
    // An unpaired surrogate is written as U+FFFD, three bytes.
    QCOMPARE(EntryContentLimit::utf8Size(QString(QChar(0xD83D))), qsizetype(3));
}

void ContentLimitsTests::preview_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("short") << QStringLiteral("Buy milk") << QStringLiteral("Buy milk");
    const QString tenThousand = repeated(QStringLiteral("a"), 10'000);
    QTest::newRow("exactly 10,000 characters") << tenThousand << tenThousand;
    QTest::newRow("10,001 characters")
        << (tenThousand + QLatin1Char('b')) << (repeated(QStringLiteral("a"), 500) + ellipsis);
    const QString accented = repeated(QStringLiteral("e") + combiningAcute, 10'000);
    QTest::newRow("10,000 accented letters (20,000 units)") << accented << accented;
    // 20,001 units make 10,001 characters, one too many. An accented letter takes two units, so
    // the 500 units kept are 250 whole letters.
    QTest::newRow("10,001 accented letters cut between letter and accent")
        << (accented + QLatin1Char('e')) << (accented.left(500) + ellipsis);
    const QString euros = repeated(QStringLiteral("\u20AC"), 300'000);
    // 900,000 bytes are within the size limit, so here the character count alone forces the cut.
    QTest::newRow("300,000 three-byte characters") << euros << (euros.left(500) + ellipsis);
    // Unit 500 is the first half of the surrogate pair. It becomes U+FFFD, so the preview does not
    // end in an unpaired surrogate.
    QTest::newRow("emoji cut at unit 500")
        << (repeated(QStringLiteral("a"), 499) + faceEmoji + tenThousand)
        << (repeated(QStringLiteral("a"), 499) + QChar(QChar::ReplacementCharacter) + ellipsis);
    QTest::newRow("emoji ending at unit 500")
        << (repeated(QStringLiteral("a"), 498) + faceEmoji + tenThousand)
        << (repeated(QStringLiteral("a"), 498) + faceEmoji + ellipsis);
    // Few characters but many bytes: one letter carrying 524,287 two-byte accents, then one more letter.
    const QString heavy = QStringLiteral("a") + repeated(combiningAcute, 524'287) + QStringLiteral("b");
    // 1 + 2 * 524,287 + 1 = 1,048,576 bytes in two characters. Reaching the limit exactly is still
    // allowed.
    QTest::newRow("exactly 1,048,576 bytes") << heavy << heavy;
    QTest::newRow("1,048,577 bytes in two characters")
        << (heavy + QLatin1Char('c')) << (heavy.left(500) + ellipsis);
}

void ContentLimitsTests::preview() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(EntryContentLimit::preview(text), expected);
}

void ContentLimitsTests::allowsReplacing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("location");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("expected");

    const QString ten = QStringLiteral("0123456789");
    const qint64 notFound = TextRange::notFound;
    QTest::newRow("not found") << ten << notFound << qint64(0) << QStringLiteral("x") << false;
    QTest::newRow("not found on empty text") << QString() << notFound << qint64(0) << QString() << false;
    QTest::newRow("insert at the end") << ten << qint64(10) << qint64(0) << QStringLiteral("x") << true;
    // 7 + 3 = 10 equals the text length and is valid, while 8 + 3 = 11 two rows below is not.
    QTest::newRow("replace up to the end") << ten << qint64(7) << qint64(3) << QStringLiteral("x") << true;
    QTest::newRow("location past the end") << ten << qint64(11) << qint64(0) << QStringLiteral("x") << false;
    QTest::newRow("range past the end") << ten << qint64(8) << qint64(3) << QStringLiteral("x") << false;
    QTest::newRow("negative location") << ten << qint64(-1) << qint64(1) << QStringLiteral("x") << false;
    QTest::newRow("negative length") << ten << qint64(2) << qint64(-1) << QStringLiteral("x") << false;
    // 2 plus the largest qint64 does not fit in a qint64, so a bounds check that simply adds
    // location and length would overflow.
    QTest::newRow("huge length") << ten << qint64(2) << std::numeric_limits<qint64>::max() << QString()
                                 << false;

    const QString full = repeated(QStringLiteral("a"), 10'000);
    // The resulting text is what counts: one letter out and one in leaves 10,000.
    QTest::newRow("letter for letter at the limit")
        << full << qint64(5) << qint64(1) << QStringLiteral("b") << true;
    QTest::newRow("insert at the limit") << full << qint64(5) << qint64(0) << QStringLiteral("b") << false;
    // An accent joins the letter before it, so the count stays at 10,000.
    QTest::newRow("accent at the limit") << full << qint64(10'000) << qint64(0) << combiningAcute << true;

    const QString over = repeated(QStringLiteral("a"), 10'005);
    // Making the text shorter is not enough: 10,005 - 3 = 10,002 is refused, while 10,005 - 5 =
    // 10,000 in the next row passes.
    QTest::newRow("deletion still over") << over << qint64(0) << qint64(3) << QString() << false;
    QTest::newRow("deletion back within") << over << qint64(0) << qint64(5) << QString() << true;
    QTest::newRow("replacement over the limit by itself")
        << repeated(QStringLiteral("a"), 20'000) << qint64(0) << qint64(20'000)
        << repeated(QStringLiteral("b"), 10'001) << false;

    const QString heavy = QStringLiteral("a") + repeated(combiningAcute, 524'287) + QStringLiteral("b");
    // The result has only three characters, so the byte limit alone refuses it.
    QTest::newRow("one byte over the size")
        << heavy << qint64(0) << qint64(0) << QStringLiteral("c") << false;
    // heavy.size() - 1 is the position of the final b. Swapping it for c keeps the byte count at
    // the limit.
    QTest::newRow("same size") << heavy << qint64(heavy.size() - 1) << qint64(1) << QStringLiteral("c")
                               << true;
}

void ContentLimitsTests::allowsReplacing() {
    QFETCH(QString, text);
    QFETCH(qint64, location);
    QFETCH(qint64, length);
    QFETCH(QString, replacement);
    QFETCH(bool, expected);
    QCOMPARE(EntryContentLimit::allowsReplacing(text, TextRange{location, length}, replacement), expected);
}

void ContentLimitsTests::displayTextIsBounded_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString thousand = repeated(QStringLiteral("n"), 1'000);
    QTest::newRow("short") << QStringLiteral("Groceries") << QStringLiteral("Groceries");
    QTest::newRow("exactly the bound") << thousand << thousand;
    QTest::newRow("one over") << (thousand + QLatin1Char('x')) << (thousand + ellipsis);
    QTest::newRow("millions") << repeated(QStringLiteral("n"), 4'000'000) << (thousand + ellipsis);
    // The emoji would take units 1,000 and 1,001. It is dropped whole, whereas preview() leaves a
    // replacement character in such a case.
    QTest::newRow("emoji across the cut")
        << (repeated(QStringLiteral("n"), 999) + faceEmoji + QLatin1Char('x'))
        << (repeated(QStringLiteral("n"), 999) + ellipsis);
    // 998 + 2 fills the bound, so the emoji stays and only the x goes. The text has 1,000
    // characters but 1,001 units, which shows that the bound counts units.
    QTest::newRow("emoji ending at the cut")
        << (repeated(QStringLiteral("n"), 998) + faceEmoji + QLatin1Char('x'))
        << (repeated(QStringLiteral("n"), 998) + faceEmoji + ellipsis);
}

void ContentLimitsTests::displayTextIsBounded() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DisplayText::bounded(text), expected);
}

VARNIK_TEST_MAIN(ContentLimitsTests)
#include "tst_content_limits.moc"
