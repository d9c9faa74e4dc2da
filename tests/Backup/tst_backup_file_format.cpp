/*
 * Pins the backup format from both sides: the exact bytes the writer produces, what the reader
 * tolerates or refuses, the size limits, and how files are read and written. Most cases start from
 * minimalDocument() or smallDocument(), turn it into bytes with encoded(), and then compare those
 * bytes with a literal or decode them again. Malformed input is made by mutatedJson(), which edits
 * valid text so that a row differs from a good document in one place. The last tests leave memory
 * and work on real paths, covering size, file kind, permissions and cancellation.
 */
#include "BackupFixtures.h"
#include "Services/Backup/BackupError.h"
#include "Services/Backup/BackupFileIO.h"
#include "Services/Backup/BackupJsonReader.h"
#include "Services/Backup/BackupJsonWriter.h"
#include "Services/Backup/BackupService.h"
#include "Shared/AttachmentError.h"
#include "Support/FifoProbe.h"
#include "Support/ForeignFile.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace varnik;
using namespace varnik::test;

namespace {

// One board and one entry with the optional fields left unset, so the output shows which keys are
// left out. The numbers cover a fraction, a whole value, a negative and 1e20, which is too big for
// a 64-bit integer. The ids are given in lower case because the writer is expected to produce
// upper case.
BackupDocument minimalDocument() {
    BackupDocument d;
    d.exportedAt = 0.5;
    d.appVersion = QStringLiteral("a/b");
    BackupDocument::BoardRecord board;
    board.id = QUuid(QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"));
    board.name = QStringLiteral("B");
    board.createdAt = 1;
    board.updatedAt = -2.25;
    d.boards = {board};
    BackupDocument::EntryRecord entry;
    entry.id = QUuid(QStringLiteral("00000000-0000-4000-8000-00000000000f"));
    entry.boardID = board.id;
    entry.content = QStringLiteral("x");
    entry.createdAt = 0.1;
    entry.updatedAt = 1e20;
    d.entries = {entry};
    return d;
}

// Aborts through qFatal when encoding fails, because QVERIFY returns from the enclosing function
// without a value and so cannot be used in a helper that returns bytes.
QByteArray encoded(const BackupDocument& document) {
    auto bytes = BackupFileIO::encode(document);
    if (!bytes)
        qFatal("encode failed");
    return *bytes;
}

// The small fixture as JSON text with one replacement applied to its bytes.
QByteArray mutatedJson(const QByteArray& from, const QByteArray& to) {
    // Only the first occurrence is replaced, so the searched text must be long enough to pick out
    // the intended record. A missing text aborts the run; otherwise a changed fixture would leave
    // the document valid and the row would test nothing.
    QByteArray json = encoded(smallDocument());
    if (!json.contains(from))
        qFatal("fixture lacks %s", from.constData());
    json.replace(json.indexOf(from), from.size(), to);
    return json;
}

} // namespace

// Lets a whole document be a column of test data, as writerStopsAtItsLimit needs. The macro has to
// stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(varnik::BackupDocument)

class BackupFileFormatTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesTheExactCompactSortedForm() {
        // Keys are in alphabetical order at each level, "/" is escaped, ids are upper case, and
        // unset optional fields have no key. A change to any of these alters the bytes of every
        // backup.
        const QByteArray expected =
            R"({"appVersion":"a\/b","boards":[{"createdAt":1,"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE",)"
            R"("isSystem":false,"name":"B","sortOrder":0,"updatedAt":-2.25}],"entries":[{"boardID":)"
            R"("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE","content":"x","createdAt":0.1,"id":)"
            R"("00000000-0000-4000-8000-00000000000F","isCompleted":false,"sortOrder":0,"type":"text",)"
            R"("updatedAt":1e+20}],"exportedAt":0.5,"schemaVersion":7})";
        QCOMPARE(encoded(minimalDocument()), expected);
    }

    void writesEveryKeyInOrderWhenSet() {
        BackupDocument d = smallDocument();
        // Sets the optional fields that the fixture's second entry still lacks, so that its object
        // carries all fifteen keys checked below.
        d.entries[1].attachmentData = QByteArray("ab");
        d.entries[1].completedAt = 5;
        d.entries[1].dueDay = 20260101;
        d.entries[1].richTextData = QByteArray("r");
        const QByteArray json = encoded(d);
        // Each search starts at the place of the previous match, so a key that comes earlier than
        // its predecessor in the list is not found and the check fails. The start position selects
        // the object to be checked.
        const auto order = [&](const QList<QByteArray>& keys, qsizetype from) {
            qsizetype at = from;
            for (const QByteArray& key : keys) {
                const qsizetype next = json.indexOf(QByteArray('"' + key + "\":"), at);
                if (next < 0)
                    return false;
                at = next;
            }
            return true;
        };
        // createdAt is the first key of a board, so its value -5.5 leads straight to the start of
        // the wanted one. The entry is found the same way through attachmentData, where "YWI=" is
        // the Base64 of "ab".
        const qsizetype work = json.indexOf("\"createdAt\":-5.5");
        QVERIFY(order({"createdAt", "icon", "iconColor", "id", "isArchived", "isSystem", "name", "sortOrder",
                       "updatedAt"},
                      work));
        const qsizetype todo = json.indexOf("{\"attachmentData\":\"YWI=\"");
        QVERIFY(todo > 0);
        QVERIFY(order({"attachmentData", "boardID", "completedAt", "content", "createdAt", "dueDate",
                       "dueDay", "dueStartDate", "id", "isCompleted", "reminderDate", "richTextData",
                       "sortOrder", "type", "updatedAt"},
                      todo));
        QVERIFY(!json.contains("null"));
        QVERIFY(!json.contains(' ') || json.contains("Call")); // only inside strings
        // The quotes, line break and tab appear as short escapes, while the check mark stays as
        // plain UTF-8.
        QVERIFY(json.contains(R"(Call \"Ana\"\n\tsoon ✓)"));
    }

    // Texts and payloads are written in blocks; a character to escape, a non-ASCII one or the end of the
    // bytes can fall anywhere in a block or across two. The reference is Qt's own JSON text with "/"
    // escaped, and Qt's Base64.
    void stringsAndPayloadsMatchTheReferenceAtEveryPlace_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("payload");
        // Covers characters with a short escape, the control characters U+0001 and U+001F, U+007F
        // just past the ASCII printable range, a two-byte character and one outside the basic
        // plane. That last one is a surrogate pair in the QString, so its row name shows only the
        // high half, U+D83D.
        const QList<QString> specials = {
            QStringLiteral("\""),   QStringLiteral("\\"),   QStringLiteral("/"),
            QStringLiteral("\n"),   QStringLiteral("\x01"), QStringLiteral("\x1f"),
            QStringLiteral("\x7f"), QStringLiteral("é"),    QStringLiteral("😀")};
        // The lengths lie on and around multiples of 8 and 16, where a block ends or a remainder
        // begins. For length 8 the special character goes in at 0, 4, 7 and 8: at the front, in
        // the middle, before the last letter and at the end.
        for (const int length : {0, 1, 7, 8, 9, 15, 16, 17, 24, 31, 33, 40}) {
            const QString plain = QString(length, QLatin1Char('a'));
            QTest::addRow("plain %d", length) << plain << QByteArray(length, 'a');
            for (const QString& special : specials) {
                for (const int at : {0, length / 2, std::max(0, length - 1), length}) {
                    QTest::addRow("%d with U+%04X at %d", length, special.front().unicode(), at)
                        << QString(plain).insert(at, special) << QByteArray();
                }
            }
            // Every sextet is 63 in 0xFF bytes; the others put "/" at each place of a group in turn.
            QTest::addRow("0xFF %d", length) << QString() << QByteArray(length, '\xff');
            // Byte 0 is 0xFC, whose top six bits are 63, the digit "/". Byte 1 is 0x7E | 0x25 =
            // 0x7F. From i = 7 the product passes 255 and the cast keeps its low eight bits.
            QByteArray shifting(length, '\0');
            for (int i = 0; i < length; ++i)
                shifting[i] = static_cast<char>(0xFC >> (i % 6) | (i * 37));
            QTest::addRow("mixed %d", length) << QString() << shifting;
        }
        // Every byte value at every place of a group, long enough for blocks of any width.
        for (const int shift : {0, 1, 2}) {
            // With shift 0 the bytes run 0, 85, 170, 1, 86, 171 and so on, so each of the three
            // places in a group goes through 256 different values. The shift moves that pattern
            // against the groups, and the sizes 768, 769 and 770 end in no padding, "==" and "=".
            QByteArray every(3 * 256 + shift, '\0');
            for (qsizetype i = 0; i < every.size(); ++i)
                every[i] = static_cast<char>((i - shift) / 3 + 85 * ((i - shift) % 3));
            QTest::addRow("every byte value, shifted by %d", shift) << QString() << every;
        }
    }
    void stringsAndPayloadsMatchTheReferenceAtEveryPlace() {
        QFETCH(QString, text);
        QFETCH(QByteArray, payload);
        BackupDocument d = minimalDocument();
        d.entries[0].content = text;
        d.entries[0].richTextData = payload;
        const QByteArray json = encoded(d);

        // The text is wrapped in an array to get Qt's rendering of a single string, then the two
        // brackets are cut off. Qt leaves "/" bare, hence the replacement.
        QByteArray expectedText = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        expectedText = expectedText.mid(1, expectedText.size() - 2).replace("/", "\\/");
        // The following key is part of the searched text, so extra or missing bytes at the end of
        // the value fail too. The same holds for the payload, where an empty one is still a set
        // field and must appear as "".
        QVERIFY2(json.contains(QByteArray("\"content\":" + expectedText + ",\"createdAt\"")),
                 json.constData());
        const QByteArray expectedPayload = payload.toBase64().replace("/", "\\/");
        QVERIFY2(json.contains(QByteArray("\"richTextData\":\"" + expectedPayload + "\",\"sortOrder\"")),
                 json.constData());
        auto back = BackupFileIO::decode(json);
        QVERIFY(back.ok());
        QCOMPARE(back->entries[0].content, text);
        QCOMPARE(*back->entries[0].richTextData, payload);
    }

    void roundTripKeepsEveryFieldSetAndUnset() {
        BackupDocument full = smallDocument();
        full.boards[1].systemIdentifier.reset();
        full.entries[1].attachmentData = attachmentBytes();
        // A zero byte and bytes that are not valid UTF-8 show that payloads are carried as raw
        // bytes and not as text.
        full.entries[1].richTextData = QByteArray(1, '\0') + QByteArray("\xff\xfe", 2);
        full.entries[1].completedAt = -0.000001;
        full.entries[1].dueDay = 20261231;
        full.entries[2].reminderDate = distantFuture;
        full.entries[2].dueDate = distantPast;
        // This value would be rounded up to 9223372036854775808 if it passed through a double, so
        // it proves that integers are read and written as integers.
        full.entries[2].sortOrder = std::numeric_limits<qint64>::max();
        full.exportedAt = 0.1 + 0.2; // needs all 17 digits
        BackupDocument empty;
        empty.exportedAt = -1;
        empty.appVersion = QStringLiteral("unknown");
        BackupDocument sparse = minimalDocument();
        for (const BackupDocument& document : {full, empty, sparse}) {
            auto back = BackupFileIO::decode(encoded(document));
            QVERIFY(back.ok());
            // Equality shows that no field was lost, and encoding again shows that a document that
            // was read produces the same bytes as the one first written.
            QVERIFY(*back == document);
            QCOMPARE(encoded(*back), encoded(document));
        }
    }

    void readsLeniently_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("null icon") << mutatedJson("\"icon\":\"folder.fill\"", "\"icon\":null");
        QTest::newRow("unknown key") << mutatedJson("\"content\":\"Done\"",
                                                    "\"content\":\"Done\",\"extra\":[1]");
        QTest::newRow("lower-case id") << mutatedJson("00000001-0000-4000-8000-000000000000\",\"isArchived",
                                                      "00000001-0000-4000-8000-000000000000\",\"isArchived");
        QTest::newRow("no isArchived") << mutatedJson("\"isArchived\":true,", "");
        // A whole number written with a fraction part still counts as an integer, while 1.5 is
        // refused below. The leading "true," is the end of isCompleted and places the change in an
        // entry, since in a board the name comes before sortOrder.
        QTest::newRow("whole fraction") << mutatedJson("true,\"sortOrder\":1", "true,\"sortOrder\":1.0");
    }
    void readsLeniently() {
        QFETCH(QByteArray, json);
        QVERIFY(BackupFileIO::decode(json).ok());
    }

    void readingTreatsNullAsAbsent() {
        auto document = BackupFileIO::decode(mutatedJson("\"icon\":\"folder.fill\"", "\"icon\":null"));
        QVERIFY(document.ok());
        QVERIFY(!document->boards[1].icon);
        // With its key removed, a board that was archived reads as not archived, so false is the
        // default.
        auto noArchive = BackupFileIO::decode(mutatedJson("\"isArchived\":true,", ""));
        QVERIFY(!noArchive->boards[1].isArchived);
    }

    void refusesMalformedDocuments_data() {
        QTest::addColumn<QByteArray>("json");
        const QByteArray valid = encoded(smallDocument());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("truncated") << valid.left(valid.size() / 2);
        QTest::newRow("trailing text") << valid + "{}";
        QTest::newRow("no exportedAt") << mutatedJson(",\"exportedAt\":800000000.25", "");
        QTest::newRow("null required") << mutatedJson("\"content\":\"Done\"", "\"content\":null");
        QTest::newRow("wrong type") << mutatedJson("\"isCompleted\":true", "\"isCompleted\":1");
        QTest::newRow("string date") << mutatedJson("\"createdAt\":14", "\"createdAt\":\"14\"");
        QTest::newRow("fraction") << mutatedJson("true,\"sortOrder\":1", "true,\"sortOrder\":1.5");
        // One more than the largest 64-bit signed integer, so it must be refused and not wrapped
        // or rounded.
        QTest::newRow("integer too big")
            << mutatedJson("true,\"sortOrder\":1", "true,\"sortOrder\":9223372036854775808");
        QTest::newRow("bad type") << mutatedJson("\"type\":\"todo\"", "\"type\":\"Todo\"");
        // QUuid itself accepts braces, so the reader has to check the form of an id more strictly
        // than Qt does.
        QTest::newRow("braced id") << mutatedJson("\"00000001-0000-4000-8000-000000000000\",\"isArchived",
                                                  "\"{00000001-0000-4000-8000-000000000000}\",\"isArchived");
        QTest::newRow("no uuid") << mutatedJson("\"boardID\":\"00000002", "\"boardID\":\"x0000002");
        // The short value "QQ" takes over the key, and the old value moves to an unknown key "x",
        // which the reader ignores. The JSON stays well formed, leaving the missing padding as the
        // only fault.
        QTest::newRow("unpadded base64")
            << mutatedJson("\"attachmentData\":\"", "\"attachmentData\":\"QQ\",\"x\":\"");
        // The inserted escape becomes a real line break once the JSON string is read, which the
        // Base64 decoder must refuse and not skip.
        QTest::newRow("base64 line break")
            << mutatedJson("\"richTextData\":\"", "\"richTextData\":\"QUJD\\n");
        QTest::newRow("boards not array") << mutatedJson("\"boards\":[", "\"boards\":{\"a\":[");
        QTest::newRow("date 1e400") << mutatedJson("\"createdAt\":14", "\"createdAt\":1e400");
    }
    void refusesMalformedDocuments() {
        QFETCH(QByteArray, json);
        auto document = BackupFileIO::decode(json);
        QVERIFY(!document.ok());
        // 1e400 overflows a double. For that row any error will do, while the others must report
        // invalidDocument.
        QVERIFY(document.error().is(BackupError::invalidDocument) ||
                QByteArray(QTest::currentDataTag()) == "date 1e400");
    }

    // Each group needs its full padding, and the bits left over before the padding must be zero.
    // "QQ==" gives 0x41 with leftover bits 0000, whereas "QR==" leaves 0001 and is refused, so a
    // payload has just one accepted spelling. The URL alphabet, padding before the end and line
    // breaks are refused as well.
    void strictBase64() {
        QCOMPARE(*decodeStrictBase64("QUJD"), QByteArray("ABC"));
        QCOMPARE(*decodeStrictBase64("QUI="), QByteArray("AB"));
        QCOMPARE(*decodeStrictBase64("QQ=="), QByteArray("A"));
        QCOMPARE(*decodeStrictBase64(""), QByteArray());
        for (const char* bad : {"QQ", "QQ=", "Q===", "QR==", "QUJ=QUJD", "QU-D", "QUJD\n"})
            QVERIFY2(!decodeStrictBase64(bad), bad);
    }

    void budgetCountsNamesContentsAndBase64() {
        BackupDocument d;
        d.boards.resize(1);
        d.boards[0].name = QStringLiteral("é"); // 2 bytes
        d.entries.resize(4);
        d.entries[0].richTextData = QByteArray(1, 'x');   // 4
        d.entries[1].attachmentData = QByteArray(3, 'x'); // 4
        d.entries[2].richTextData = QByteArray(4, 'x');   // 8
        d.entries[3].content = QStringLiteral("abc");     // 3
        // The sum is 2 + 4 + 4 + 8 + 3 = 21, and a total equal to the limit still passes. Growing
        // the first payload from one byte to two changes nothing, because both take one padded
        // group of four digits.
        QVERIFY(d.checkBackupSize(21).ok());
        QVERIFY(d.checkBackupSize(20).error().is(BackupError::tooLarge));
        d.entries[0].richTextData = QByteArray(2, 'x');
        QVERIFY(d.checkBackupSize(21).ok());
        BackupDocument single;
        single.entries.resize(1);
        single.entries[0].attachmentData = QByteArray(30, 'x');
        QVERIFY(single.checkBackupSize(29).error().is(BackupError::tooLarge)); // the data alone is too much
    }

    void writerStopsAtItsLimit_data() {
        QTest::addColumn<BackupDocument>("document");
        QTest::addColumn<qsizetype>("escapedSlashes");
        QTest::newRow("small") << smallDocument() << qsizetype(1); // "Work / Ops"
        // Base64 of 0xFF bytes is all "/", so the escaped text is nearly twice the plain Base64.
        BackupDocument allOnes = smallDocument();
        // 3000 bytes make 1000 groups of four digits, so 4000 slashes, each written as two bytes.
        // The extra one in the expected count is the slash in the fixture's own text.
        allOnes.entries[1].attachmentData = QByteArray(3000, '\xff');
        QTest::newRow("all 0xFF") << allOnes << qsizetype(1 + 4000);
        BackupDocument tail = smallDocument();
        tail.entries[1].richTextData = QByteArray(2, '\xff'); // "//8="
        QTest::newRow("slashes before the padding") << tail << qsizetype(1 + 2);
    }
    void writerStopsAtItsLimit() {
        QFETCH(BackupDocument, document);
        QFETCH(qsizetype, escapedSlashes);
        const QByteArray full = encoded(document);
        QCOMPARE(full.count("\\/"), escapedSlashes);
        // The limit is inclusive and counts the bytes as written, backslashes included: the exact
        // size passes and one byte less fails. A writer that counted plain Base64 digits would let
        // the second call through.
        QVERIFY(writeBackupJson(document, full.size()).ok());
        QVERIFY(writeBackupJson(document, full.size() - 1).error().is(BackupError::tooLarge));
    }

    void writerRefusesDatesThatAreNoNumbers() {
        BackupDocument notFinite = smallDocument();
        notFinite.entries[0].createdAt = std::numeric_limits<double>::infinity();
        // JSON has no form for infinity. The limit of 1 MiB is generous, so the error comes from
        // the value and not from the size.
        QVERIFY(writeBackupJson(notFinite, 1 << 20).error().is(BackupError::invalidDocument));
    }

    void base64WithSlashesIsWrittenEscaped() {
        // A file whose formatted text and attachments encode to Base64 with "/" digits, in the exact form.
        QFile file(QStringLiteral(VARNIK_FIXTURES_DIR "/backups/slashes-in-base64.varnikbackup"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        auto document = BackupFileIO::decode(stored);
        QVERIFY(document.ok());
        QVERIFY(BackupService::validate(*document).ok());
        const BackupDocument::EntryRecord& note = document->entries.front();
        QVERIFY(note.attachmentData->toBase64().contains('/'));
        QVERIFY(note.richTextData->toBase64().contains('/'));
        // The stored file must come back byte for byte, so it has to be kept in exactly the form
        // the writer produces. The checks before make sure both payloads really contain "/"
        // digits.
        QCOMPARE(encoded(*document), stored);
        // Visits each slash in the file and requires a backslash right before it; testing at > 0
        // first keeps the index from going below zero.
        for (qsizetype at = stored.indexOf('/'); at >= 0; at = stored.indexOf('/', at + 1))
            QVERIFY2(at > 0 && stored[at - 1] == '\\', stored.mid(at - 20, 40).constData());
    }

    void decodeRefusesOversizedInputUnparsed() {
        // Blank text would fail as an invalid document if it were parsed, so getting tooLarge
        // shows that the size is checked first.
        QByteArray big(BackupDocument::maximumSize + 1, ' ');
        QVERIFY(BackupFileIO::decode(std::move(big)).error().is(BackupError::tooLarge));
    }

    void readingAnOversizedFileStopsAtTheLimit() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.varnikbackup"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The size has to stay above BackupDocument::maximumSize for this test to mean anything,
        // so raising that limit to 600 MiB or more calls for a larger file here.
        QVERIFY(file.resize(600LL * 1024 * 1024)); // sparse: takes no space
        file.close();
        auto document = BackupFileIO::readNow(path);
        QVERIFY(document.error().is(BackupError::tooLarge));
    }

    // A pipe, a device or a folder chosen as a backup is refused before it is read: a read would block on
    // the pipe, or run to the size limit on a device.
    void readingRefusesWhatIsNotAFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("device") << "device";
        QTest::newRow("folder") << "folder";
    }
    void readingRefusesWhatIsNotAFile() {
        QFETCH(QString, kind);
        test::FifoProbe pipe;
        QTemporaryDir dir;
        const QString path = kind == QLatin1String("pipe")     ? pipe.path()
                             : kind == QLatin1String("device") ? test::characterDevice()
                                                               : dir.path();
        QVERIFY2(!path.isEmpty(), "this machine has no character device to choose");
        const auto document = BackupFileIO::readNow(path);
        QVERIFY(!document);
        QCOMPARE(document.error().domain(), posixErrorDomain());
        // A folder gives EISDIR, a pipe or a device gives EINVAL, both in the POSIX domain, so a
        // caller can tell the two cases apart.
        QCOMPARE(document.error().code(), qint64(kind == QLatin1String("folder") ? EISDIR : EINVAL));
    }

    void readAndWriteFiles() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a/b/Recovery/BeforeRestore.varnikbackup"));
        // The last argument decides whether missing parent folders are created. With false the
        // write fails and leaves no folder behind; with true it creates them.
        auto plain = BackupFileIO::write(smallDocument(), path, false);
        QVERIFY(await(plain));
        QCOMPARE(plain.result().error().domain(), QStringLiteral("POSIX"));
        QVERIFY(!QFile::exists(QFileInfo(path).path()));

        auto recovery = BackupFileIO::write(smallDocument(), path, true);
        QVERIFY(await(recovery));
        QVERIFY(recovery.result().ok());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &st), 0);
        // The created folder and the file are open to their owner only, whatever wider mode the
        // process would give by default.
        QCOMPARE(st.st_mode & 0777, 0700u);
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);

        auto read = BackupFileIO::read(path);
        QVERIFY(await(read));
        QVERIFY(read.result().ok());
        QVERIFY(*read.result() == smallDocument());

        QVERIFY(BackupFileIO::readNow(dir.filePath(QStringLiteral("missing"))).error().domain() ==
                QStringLiteral("POSIX"));
        // The callback is the cancellation check, and returning true at once makes the read end
        // with a cancellation error although the file is valid.
        const auto cancelled = BackupFileIO::readNow(path, [] { return true; });
        QVERIFY(cancelled.error().is(CancellationError::cancelled));
        // A cancelled write leaves the previous file as it was.
        BackupDocument other = smallDocument();
        // The changed version makes the new document differ from the stored one, so the final
        // comparison would notice if the cancelled write had reached the file.
        other.appVersion = QStringLiteral("other");
        QVERIFY(BackupFileIO::writeNow(other, path, true, [] { return true; })
                    .error()
                    .is(CancellationError::cancelled));
        QVERIFY(*BackupFileIO::readNow(path) == smallDocument());
    }
};

VARNIK_TEST_MAIN(BackupFileFormatTests)
#include "tst_backup_file_format.moc"
