// The streaming backup reader against the reader it replaced (QJsonDocument, then records from its tree):
// both must accept the same texts with the same documents and refuse the same ones, whole or read in small
// chunks.
#include "BackupFixtures.h"
#include "Services/Backup/BackupError.h"
#include "Services/Backup/BackupFileIO.h"
#include "Services/Backup/BackupJsonReader.h"
#include "Shared/BoardNameLimit.h"
#include "Support/BackupJsonThroughTree.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstring>

using namespace varnik;
using namespace varnik::test;

namespace {

// A failed encoding ends the run through qFatal, because no row can be built without the text, so
// callers get plain bytes and check nothing.
QByteArray encoded(const BackupDocument& document) {
    auto bytes = BackupFileIO::encode(document);
    if (!bytes)
        qFatal("encode failed");
    return *bytes;
}

// A document that uses every field, escapes and characters beyond ASCII.
BackupDocument everyField() {
    // Writes into entries 0 to 2, so the small document must keep at least three entries.
    BackupDocument d = smallDocument();
    d.entries[1].attachmentData = attachmentBytes();
    // The explicit length keeps the zero byte. Taken as a C string, the data would end after two
    // bytes instead of four.
    d.entries[1].richTextData = QByteArray("\xff\xfe\x00r", 4);
    d.entries[1].completedAt = -0.000001;
    d.entries[1].dueDay = 20261231;
    // Far beyond the range of qint64 (about 9.2e18), so this date cannot pass through an integer
    // on its way.
    d.entries[2].reminderDate = 1e20;
    // As a double the sum is 0.30000000000000004, so writing or reading it with fewer than 17
    // significant digits would give another value.
    d.entries[2].dueDate = 0.1 + 0.2;
    d.entries[2].dueStartDate = -5;
    // The lowest qint64 has no positive counterpart: a reader that collects the digits first and
    // negates them afterwards would overflow.
    d.entries[2].sortOrder = std::numeric_limits<qint64>::min();
    d.entries[0].content = QStringLiteral("Tab\there \"quoted\" \\ / é 😀");
    return d;
}

// The text of the small document with one replacement applied.
QByteArray replaced(const QByteArray& from, const QByteArray& to) {
    // A text that is missing from the fixture ends the run. Otherwise a row would quietly test the
    // unchanged document after the fixture's wording moved on.
    QByteArray json = encoded(smallDocument());
    if (!json.contains(from))
        qFatal("fixture lacks %s", from.constData());
    // Replaces the first occurrence and leaves later ones alone, so where a key occurs in several
    // records the change lands in the first of them.
    json.replace(json.indexOf(from), from.size(), to);
    return json;
}

// The document read from the text handed over `chunk` bytes at a time.
Result<BackupDocument> readInChunks(const QByteArray& json, qsizetype chunk) {
    // Counts the bytes already handed over; the callback keeps it between calls. Once it reaches
    // the size of the text, the callback returns 0, which marks the end.
    qsizetype at = 0;
    return readBackupJson([&](char* into, qint64 room) -> qint64 {
        // The smallest of the wanted chunk, the reader's free room and what is left. Ten bytes in
        // chunks of 3 are served as 3, 3, 3, 1 and then 0.
        const qsizetype n = std::min({chunk, qsizetype(room), json.size() - at});
        std::memcpy(into, json.constData() + at, std::size_t(n));
        at += n;
        return n;
    });
}

// Empty when both readers agree on the text (and the chunked reading agrees too); else what differs.
QString disagreement(const QByteArray& json) {
    // The whole-text reading is checked against the tree first, then serves as the standard for
    // the chunked readings. The empty string means agreement, so callers test isEmpty().
    const auto tree = readBackupJsonThroughTree(json);
    const auto streamed = readBackupJson(json);
    if (bool(tree) != streamed.ok())
        return QStringLiteral("the tree reader %1 it")
            .arg(tree ? QStringLiteral("accepts") : QStringLiteral("refuses"));
    // Agreeing on a refusal is not enough: the streaming reader must also give invalidDocument as
    // its reason.
    if (!streamed.ok() && !streamed.error().is(BackupError::invalidDocument))
        return QStringLiteral("refused with another error");
    if (tree && !(*streamed == *tree))
        return QStringLiteral("the documents differ");
    // With one byte at a time each token, escape and multibyte character is split at every
    // possible place; 3 and 64 put the breaks elsewhere.
    for (const qsizetype chunk : {1, 3, 64}) {
        const auto chunked = readInChunks(json, chunk);
        if (chunked.ok() != streamed.ok() || (chunked.ok() && !(*chunked == *streamed)))
            return QStringLiteral("reading in chunks of %1 differs").arg(chunk);
    }
    return {};
}

// The arrays stand under a key the document does not define, inside an entry. Three levels are
// already open around them: the document, its list of entries and the entry itself.
QByteArray nested(int depth) {
    return replaced("\"content\":\"Done\"",
                    "\"content\":\"Done\",\"deep\":" + QByteArray(depth, '[') + QByteArray(depth, ']'));
}

} // namespace

// The first two tests go through disagreement() and so measure the streaming reader against the
// tree reader. The later ones check its results directly, because they concern where a reading
// stops and which error it gives.
class BackupJsonReaderTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Texts where QJsonDocument's reading has its own ways; each must read (or not) as it did.
    void readsWhatTheTreeReaderReads_data() {
        // The column holds raw bytes rather than a QString, so zero bytes and invalid UTF-8 reach
        // the readers unchanged.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("every field") << encoded(everyField());
        QFile stored(QStringLiteral(VARNIK_FIXTURES_DIR "/backups/slashes-in-base64.varnikbackup"));
        if (!stored.open(QIODevice::ReadOnly))
            qFatal("no stored backup");
        QTest::newRow("stored file") << stored.readAll();
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + encoded(smallDocument());
        QTest::newRow("spaces around") << " \t\r\n" + encoded(smallDocument()) + "\n ";
        QTest::newRow("form feed after") << encoded(smallDocument()) + "\f";
        QTest::newRow("top-level array") << QByteArray("[]");
        QTest::newRow("empty") << QByteArray();
        // The first value has the wrong type for the field. A reader that refuses on sight would
        // differ from one that looks at the value left after duplicates are resolved.
        QTest::newRow("last duplicate wins")
            << replaced("\"content\":\"Done\"", "\"content\":5,\"content\":\"x\"");
        QTest::newRow("duplicate made null")
            << replaced("\"content\":\"Done\"", "\"content\":\"x\",\"content\":null");
        QTest::newRow("duplicate optional null")
            << replaced("\"icon\":\"folder.fill\"", "\"icon\":\"a\",\"icon\":null");
        QTest::newRow("duplicate entries") << replaced("],\"exportedAt\"", "],\"entries\":[],\"exportedAt\"");
        // The same question for a whole list: the bad one comes first and the good one replaces
        // it. The next row turns the order round.
        QTest::newRow("bad entries replaced") << replaced("\"entries\":[", "\"entries\":[5],\"entries\":[");
        QTest::newRow("good entries spoilt")
            << replaced("],\"exportedAt\"", "],\"entries\":[{}],\"exportedAt\"");
        QTest::newRow("escaped key") << replaced("\"content\":", "\"\\u0063ontent\":");
        // The literal is split because a hex escape takes in as many hex digits as follow:
        // unsplit, the c of content would join \xBF. The same holds for the D of Done and the a
        // below.
        QTest::newRow("key with byte order mark") << replaced("\"content\":", "\"\xEF\xBB\xBF"
                                                                              "content\":");
        QTest::newRow("string with byte order mark")
            << replaced("\"content\":\"Done\"", "\"content\":\"\xEF\xBB\xBF"
                                                "Done\"");
        QTest::newRow("escape then byte order mark")
            << replaced("\"content\":\"Done\"", "\"content\":\"\\n\xEF\xBB\xBF"
                                                "Done\"");
        QTest::newRow("unknown escapes") << replaced("\"content\":\"Done\"", "\"content\":\"\\q\\\xFF"
                                                                             "a\\'\"");
        QTest::newRow("escape before multibyte") << replaced("\"content\":\"Done\"", "\"content\":\"\\é\"");
        // The x between the two halves keeps them from forming a pair, so each surrogate stands
        // alone.
        QTest::newRow("lone surrogate")
            << replaced("\"content\":\"Done\"", "\"content\":\"\\uD800x\\uDC00\"");
        // The two halves combine to one character, U+1F600.
        QTest::newRow("surrogate pair") << replaced("\"content\":\"Done\"", "\"content\":\"\\uD83D\\uDE00\"");
        QTest::newRow("short \\u") << replaced("\"content\":\"Done\"", "\"content\":\"\\u12\"");
        QTest::newRow("control characters")
            << replaced("\"content\":\"Done\"", QByteArray("\"content\":\"\x01\x00\x1f\"", 16));
        // These three bytes would decode to U+D800, a surrogate, which UTF-8 does not allow.
        QTest::newRow("encoded surrogate")
            << replaced("\"content\":\"Done\"", "\"content\":\"\xED\xA0\x80\"");
        // A two-byte spelling of the slash, which UTF-8 requires to be written as the single byte
        // 2F.
        QTest::newRow("overlong") << replaced("\"content\":\"Done\"", "\"content\":\"\xC0\xAF\"");
        // Would decode to U+110000, one past the last code point.
        QTest::newRow("past U+10FFFF")
            << replaced("\"content\":\"Done\"", "\"content\":\"\xF4\x90\x80\x80\"");
        // U+FFFF is a noncharacter, yet its encoding is well-formed UTF-8, unlike the rows around
        // it.
        QTest::newRow("noncharacter") << replaced("\"content\":\"Done\"", "\"content\":\"\xEF\xBF\xBF\"");
        // E2 announces three bytes, but the closing quote comes in place of the third.
        QTest::newRow("cut sequence") << replaced("\"content\":\"Done\"", "\"content\":\"\xE2\x9C\"");
        QTest::newRow("invalid UTF-8 in unknown key")
            << replaced("\"content\":\"Done\"", "\"content\":\"Done\",\"\xFF\":1");
        QTest::newRow("invalid UTF-8 in unknown value")
            << replaced("\"content\":\"Done\"", "\"content\":\"Done\",\"x\":[\"\xFF\"]");
        // The escape stands for the digit 0 that it replaces, so the id itself is unchanged.
        QTest::newRow("escaped uuid") << replaced("\"boardID\":\"0", "\"boardID\":\"\\u0030");
        QTest::newRow("escaped type") << replaced("\"type\":\"todo\"", "\"type\":\"t\\u006fdo\"");
        // The escape is an A, so four base64 characters are put in front. A full group of four
        // leaves the grouping of the rest intact.
        QTest::newRow("escaped base64")
            << replaced("\"attachmentData\":\"", "\"attachmentData\":\"\\u0041AAA");
        QTest::newRow("base64 with escaped quote")
            << replaced("\"attachmentData\":\"", "\"attachmentData\":\"\\\"");
        QTest::newRow("base64 beyond ASCII") << replaced("\"attachmentData\":\"", "\"attachmentData\":\"é");
        // Each spelling is tried in an integer field and in a floating-point one. The list covers
        // malformed numbers, both ends of qint64 and the values just past them, and exponents too
        // small or too large for a double.
        for (const char* number : {"1.",
                                   ".5",
                                   "-.5",
                                   "1.e5",
                                   "-0",
                                   "-0.0",
                                   "0e-400",
                                   "1e-400",
                                   "1e400",
                                   "5e-324",
                                   "9223372036854775807",
                                   "9223372036854775808",
                                   "-9223372036854775808",
                                   "-9223372036854775809",
                                   "9223372036854775807.0",
                                   "1.0",
                                   "1e2",
                                   "01",
                                   "-",
                                   "1e",
                                   "1e+",
                                   "+1",
                                   "1.5",
                                   "0.1e1",
                                   "123456789012345678901234567890",
                                   "1E+2",
                                   "00",
                                   "-01",
                                   ".",
                                   "e1",
                                   "1ee1"}) {
            // The leading true picks out one particular sortOrder; without it the first one in the
            // text would be changed.
            QTest::addRow("sortOrder %s", number)
                << replaced("true,\"sortOrder\":1", "true,\"sortOrder\":" + QByteArray(number));
            QTest::addRow("createdAt %s", number)
                << replaced("\"createdAt\":14", "\"createdAt\":" + QByteArray(number));
        }
        QTest::newRow("literal cut") << replaced("\"isCompleted\":true", "\"isCompleted\":tru");
        QTest::newRow("literal run on") << replaced("\"isCompleted\":true", "\"isCompleted\":truex");
        QTest::newRow("null as bool") << replaced("\"isCompleted\":true", "\"isCompleted\":nul");
        QTest::newRow("trailing comma") << replaced("\"content\":\"Done\"", "\"content\":\"Done\",");
        QTest::newRow("comma in array") << replaced("\"entries\":[", "\"entries\":[,");
        QTest::newRow("missing value") << replaced("\"content\":\"Done\"", "\"content\":");
        QTest::newRow("colon as value") << replaced("\"content\":\"Done\"", "\"content\"::1");
        // With the three levels around them, 1021 arrays make 1024 levels, and the next row makes
        // 1025.
        QTest::newRow("nesting at the limit") << nested(1024 - 3);
        QTest::newRow("nesting past the limit") << nested(1024 - 2);
        QTest::newRow("garbage after") << encoded(smallDocument()) + "x";
        // Built from a count and a character, because appending the literal "\0" would add
        // nothing.
        QTest::newRow("NUL after") << encoded(smallDocument()) + QByteArray(1, '\0');
    }
    void readsWhatTheTreeReaderReads() {
        QFETCH(QByteArray, json);
        const QString differs = disagreement(json);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // Every byte of a document replaced, dropped or doubled, and random bytes put in: the readers agree.
    void agreesOnDamagedDocuments() {
        const QByteArray valid = encoded(everyField());
        // Mostly characters with a meaning in JSON, plus bytes that break UTF-8, so that a
        // replacement tends to change the structure. The size is given because the list contains a
        // zero byte.
        const QByteArray replacements("\"\\{}[],:0-.eEn/\x00\x7f\x80\xc3\xff", 21);
        // The fixed seed gives the same damage in each run, so a reported position can be
        // reproduced.
        QRandomGenerator random(20261215);
        for (qsizetype at = 0; at < valid.size(); ++at) {
            QList<QByteArray> damaged;
            // Each variant starts from a fresh copy, since remove, insert and replace change the
            // array they are called on.
            damaged << QByteArray(valid).remove(at, 1) << QByteArray(valid).insert(at, valid[at]);
            for (int i = 0; i < 4; ++i)
                damaged << QByteArray(valid).replace(at, 1, QByteArray(1, replacements[random.bounded(21)]));
            damaged << QByteArray(valid).replace(at, 1, QByteArray(1, char(random.bounded(256))));
            for (const QByteArray& json : damaged) {
                const QString differs = disagreement(json);
                // Latin-1 gives each byte a character, so invalid UTF-8 stays visible in the
                // message. Passing both texts in one arg() call keeps a percent sign in the
                // excerpt from being taken for a place marker.
                QVERIFY2(differs.isEmpty(),
                         qPrintable(QStringLiteral("at %1: %2 in %3")
                                        .arg(at)
                                        .arg(differs, QString::fromLatin1(json.mid(at - 30, 60)))));
            }
        }
    }

    // A board name or version text past its bound is refused where it stands, with its own error: whatever
    // follows (an unclosed string, garbage) is never read, where it would otherwise make the document
    // invalid.
    void anOverlongTextIsRefusedWhereItStands_data() {
        QTest::addColumn<QByteArray>("json");
        const QByteArray json = encoded(smallDocument());
        // The 8 is the length of "name":" with its quotes and colon, so the position is that of
        // the first character of the name.
        const qsizetype name = json.indexOf("\"name\":\"") + 8;
        QTest::newRow("a board name, never closed")
            << json.left(name) + QByteArray(BoardNameLimit::maximumLength * 6 + 1, 'n');
        QTest::newRow("a board name with escapes, never closed")
            << json.left(name) + QByteArray("\\u0041").repeated(BoardNameLimit::maximumLength + 1) + "\xff";
        // This name stays below that bound in bytes, so its length shows only when its characters
        // are counted, and still before the garbage behind it.
        QTest::newRow("a board name within the bytes' bound, then garbage")
            << json.left(name) + QByteArray(BoardNameLimit::maximumLength + 1, 'n') + "\"}garbage";
        const qsizetype version = json.indexOf("\"appVersion\":\"") + 14;
        QTest::newRow("a version text, then garbage")
            << json.left(version) + QByteArray(BackupDocument::maximumVersionLength + 1, 'v') + "\"}garbage";
    }
    void anOverlongTextIsRefusedWhereItStands() {
        QFETCH(QByteArray, json);
        QVERIFY(readBackupJson(json).error().is(BackupError::textTooLong));
        for (const qsizetype chunk : {1, 4096}) {
            // Texts of more than 100,000 bytes are not read byte by byte; the chunks of 4096 still
            // cover them.
            if (chunk == 1 && json.size() > 100'000)
                continue;
            QVERIFY(readInChunks(json, chunk).error().is(BackupError::textTooLong));
        }
    }

    // Reading a file stops at such a name: a stream that would go on for 64 MiB more is read little past it.
    void anOverlongNameStopsTheReading() {
        const QByteArray json = encoded(smallDocument());
        const QByteArray head = json.left(json.indexOf("\"name\":\"") + 8);
        constexpr qint64 streamLength = 64 * 1024 * 1024;
        qint64 served = 0;
        const auto document = readBackupJson([&](char* into, qint64 room) -> qint64 {
            const qint64 n = std::min(room, streamLength - served);
            // The index into the stream is served + i, since earlier calls have already delivered
            // the bytes before it. After the head the name goes on with the letter n and never
            // closes.
            for (qint64 i = 0; i < n; ++i)
                into[i] = served + i < head.size() ? head[served + i] : 'n';
            served += n;
            return n;
        });
        QVERIFY(document.error().is(BackupError::textTooLong));
        // Leaves the reader room to fill its buffers ahead, yet is far below the 64 MiB on offer.
        QCOMPARE_LE(served, qint64(2 * 1024 * 1024));
    }

    // A reading file's own failures come first: file system, then size, then content.
    void readingAFileKeepsItsErrorsInOrder() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.varnikbackup"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is broken as well as too large, so getting tooLarge shows that the size is
        // checked before the text is read.
        file.write("{\"x\":");
        QVERIFY(file.resize(BackupDocument::maximumSize + 1)); // sparse: takes no space
        file.close();
        QVERIFY(BackupFileIO::readNow(path).error().is(BackupError::tooLarge));
        // Truncating drops the oversized content. The first 40 bytes of a document then make a
        // file of acceptable size that ends in the middle of its JSON.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(encoded(smallDocument()).left(40));
        file.close();
        QVERIFY(BackupFileIO::readNow(path).error().is(BackupError::invalidDocument));
    }
};

// The class is declared in this source file, so the meta-object code generated for it has to be
// included after it.
VARNIK_TEST_MAIN(BackupJsonReaderTests)
#include "tst_backup_json_reader.moc"
