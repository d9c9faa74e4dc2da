/*
 * Tests the file attachments of an entry: the limits on a list, its stored binary property list,
 * reading from disk, temporary copies, error texts and which entries accept files. Bplist
 * assembles stored data object by object, because EntryAttachment::encode refuses invalid lists
 * and so cannot supply bad input for decode. Slots ending in _data hand their rows to the test of
 * the same name, which fetches them with QFETCH and compares the outcome with an expected error.
 * The file reading tests share one temporary folder and stay apart by using different names inside
 * it.
 */
#include "Models/Entry.h"
#include "RichText/RichTextSerializer.h"
#include "Shared/EntryAttachment.h"
#include "Shared/FileSafety.h"
#include "Shared/TemporaryAttachmentFiles.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

using namespace varnik;

namespace {

constexpr qsizetype MiB = 1024 * 1024;

// Each call draws a new random identifier, so a list of several records has no repeated one unless
// a test sets it by hand. With the defaults the data is "xxx", which keeps tests of names and
// counts far below the size limits.
EntryAttachment record(const QString& name, qsizetype size = 3, char fill = 'x') {
    return EntryAttachment{QUuid::createUuid(), name, QByteArray(size, fill)};
}

// Builds binary property lists object by object, so that malformed and hostile lists can be made.
class Bplist {
public:
    // Like the other adding methods, returns the index of the new object. That index is the
    // reference that array, dict and build expect, so an object normally has to be added before
    // the one that contains it.
    int ascii(const QByteArray& text) { return add(header(0x5, text.size()) + text); }
    int utf16(const QString& text) {
        // The count in a UTF-16 string's marker is in code units, not bytes, and each unit is
        // stored high byte first. For example "é" followed by NUL becomes 0x62, then 00 E9 00 00:
        // a count of 2 and four bytes.
        QByteArray bytes = header(0x6, text.size());
        for (const QChar c : text) {
            bytes.append(char(c.unicode() >> 8));
            bytes.append(char(c.unicode() & 0xFF));
        }
        return add(bytes);
    }
    int data(const QByteArray& bytes) { return add(header(0x4, bytes.size()) + bytes); }
    int integer(quint8 value) { return add(QByteArray("\x10", 1) + char(value)); }
    int array(const QList<int>& refs) { return add(header(0xA, refs.size()) + refBytes(refs)); }
    // Keys and values are paired by position and stored as two runs, first the key references and
    // then the value references. The marker counts pairs, so both lists must have the same length.
    // C++ does not fix which argument list is evaluated first, but that only changes the numbering
    // of the objects, not the pairing.
    int dict(const QList<int>& keys, const QList<int>& values) {
        return add(header(0xD, keys.size()) + refBytes(keys) + refBytes(values));
    }
    // An object whose marker claims `count` elements or bytes, followed by nothing.
    int claiming(quint8 type, quint64 count) { return add(header(type, count)); }
    int reserve() { return add(QByteArray()); } // filled later with set(), for references to later objects
    // The index must come from reserve() or an adding method. New bytes may differ in length from
    // the old ones, because build() works out the offsets only when it runs.
    void set(int index, const QByteArray& bytes) { m_objects[index] = bytes; }
    QByteArray arrayBytes(const QList<int>& refs) const { return header(0xA, refs.size()) + refBytes(refs); }

    // Lays out the header, the objects, the offset table and the trailer, with `top` as the index
    // of the root object. For a lone "hello" the object starts at offset 8 and takes 6 bytes, the
    // table starts at 14 and takes 4, and the 32-byte trailer brings the total to 50.
    QByteArray build(int top) const {
        QByteArray out("bplist00");
        QList<quint32> offsets;
        for (const QByteArray& object : m_objects) {
            // The offset is taken before the object is appended, so it points at the marker byte.
            // The table position below is taken after the last object for the same reason.
            offsets.append(quint32(out.size()));
            out.append(object);
        }
        const quint64 table = out.size();
        for (quint32 offset : offsets)
            out.append(be(offset, 4));
        // The trailer has a fixed length of 32 bytes: these six zeros, two size bytes and three
        // 8-byte numbers. Readers find it by counting back from the end, and so do the rows that
        // damage it: the reference size is the 25th byte from the end. The two sizes must agree
        // with the widths used for the offset table and in refBytes().
        QByteArray trailer(6, '\0');
        trailer.append(char(4)); // offset size
        trailer.append(char(2)); // reference size
        trailer.append(be(quint64(m_objects.size()), 8));
        trailer.append(be(quint64(top), 8));
        trailer.append(be(table, 8));
        return out + trailer;
    }

    // A well-formed stored record.
    int recordOf(const QByteArray& id, int nameObject, const QByteArray& bytes) {
        // Keys are added afresh for each record, so two records do not share their key objects.
        // The name is passed as an object index rather than text, which lets a test supply ASCII,
        // UTF-16 or a damaged string.
        return dict({ascii("id"), ascii("filename"), ascii("data")}, {ascii(id), nameObject, data(bytes)});
    }

private:
    // Writes the lowest `width` bytes of the value, highest first, as the format requires:
    // be(0x1234, 2) gives 12 34. Higher bytes are dropped silently, so two-byte references limit a
    // list to indexes up to 65535.
    static QByteArray be(quint64 value, int width) {
        QByteArray bytes;
        for (int i = width - 1; i >= 0; --i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
        return bytes;
    }
    static QByteArray header(quint8 type, quint64 count) {
        // The low four bits of the marker hold counts from 0 to 14; 15 announces that an integer
        // object with the real count follows. Three ASCII characters give 0x53, while the 36
        // characters of an identifier give 0x5F, 0x13 and the count in 8 bytes. The long form can
        // therefore claim counts far beyond the bytes present.
        if (count < 15)
            return QByteArray(1, char((type << 4) | count));
        return QByteArray(1, char((type << 4) | 0xF)) + char(0x13) + be(count, 8);
    }
    static QByteArray refBytes(const QList<int>& refs) {
        QByteArray bytes;
        for (int ref : refs)
            bytes.append(be(quint64(ref), 2));
        return bytes;
    }
    int add(const QByteArray& bytes) {
        m_objects.append(bytes);
        return int(m_objects.size() - 1);
    }
    // The position in this list is the object's reference number. Objects are only appended or
    // replaced in place, so an index handed out earlier stays valid.
    QList<QByteArray> m_objects;
};

// The upper-case letters matter: decodeAcceptsLowerCaseIdentifiers turns them to lower case to get
// a different spelling of the same identifier.
const QByteArray someId = "6F9619FF-8B86-D011-B42D-00CF4FC964FF";
const QByteArray otherId = "7A2C1B3E-0000-4000-8000-0123456789AB";

// Gives "domain/code" for failure messages, so that an unexpected error can be told from the
// expected one in the test output.
QString errorText(const Error& e) {
    return e.domain() + QLatin1Char('/') + QString::number(e.code());
}

} // namespace

// Makes the list type known to Qt's meta-type system, which addColumn and QFETCH use for columns.
// The macro has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(QList<varnik::EntryAttachment>)

class EntryAttachmentTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs private slots in the order of their declaration and calls a slot named X_data
    // before X to collect its rows. The names must match exactly, or the test runs without its
    // data.
    void validate_data();
    void validate();
    void emptyList();
    void roundTrip();
    void roundTripAtTheLimits();
    void decodeRefusesOverlongDataBeforeParsing();
    void decodeMalformed_data();
    void decodeMalformed();
    void decodeEveryTruncation();
    void decodeAcceptsLowerCaseIdentifiers();
    void readFile_data();
    void readFile();
    void readFilesChecksCountFirst();
    void readFilesAsync();
    void readFilesCancelled();
    void temporaryCopies();
    void temporaryCopyWithoutRuntimeFolder();
    void errorMessages();
    void allowsAttachments();

private:
    // Shared by the tests that read files and deleted with its contents when the test object goes.
    // A new test needs names of its own in here, since files from earlier tests are still present.
    QTemporaryDir m_files;
};

void EntryAttachmentTests::validate_data() {
    QTest::addColumn<QList<EntryAttachment>>("list");
    QTest::addColumn<int>("error"); // 0: valid, else an AttachmentError

    const int ok = 0;
    const int invalidFile = int(AttachmentError::invalidFile);
    const int tooLarge = int(AttachmentError::tooLarge);
    const int invalidData = int(AttachmentError::invalidData);

    // The names here must be refused whatever the rest of the record holds. The length limit is
    // 255 bytes of UTF-8, not characters: 86 euro signs of three bytes make 258 and fail, while 85
    // make exactly 255 and pass in a row further down. A combining mark merges with the slash or
    // colon before it into one visible character, so a check by visible characters would miss the
    // separator.
    const auto names = QList<std::pair<const char*, QString>>{
        {"empty name", QString()},
        {"dot", QStringLiteral(".")},
        {"dot dot", QStringLiteral("..")},
        {"slash", QStringLiteral("a/b")},
        {"colon", QStringLiteral("a:b")},
        {"backslash", QStringLiteral("a\\b")},
        {"NUL", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")},
        {"slash with combining mark", QStringLiteral("a/\u0301b")},
        {"colon with combining mark", QStringLiteral("a:\u0338")},
        {"256 ASCII", QString(256, QLatin1Char('n'))},
        {"86 three-byte characters", QString(86, QChar(0x20AC))},
        {"unpaired surrogate", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral(".txt")},
    };
    for (const auto& [row, name] : names)
        QTest::newRow(row) << QList<EntryAttachment>{record(name)} << invalidFile;
    QTest::newRow("255 ASCII") << QList<EntryAttachment>{record(QString(255, QLatin1Char('n')))} << ok;
    QTest::newRow("85 three-byte characters")
        << QList<EntryAttachment>{record(QString(85, QChar(0x20AC)))} << ok;
    QTest::newRow("dots inside a name")
        << QList<EntryAttachment>{record(QStringLiteral("..notes.txt"))} << ok;

    // The limit itself is still allowed; the next row shows that a single further byte is not.
    QTest::newRow("exactly 10 MiB") << QList<EntryAttachment>{record(QStringLiteral("a"), 10 * MiB)} << ok;
    QTest::newRow("10 MiB and a byte")
        << QList<EntryAttachment>{record(QStringLiteral("a"), 10 * MiB + 1)} << tooLarge;
    QTest::newRow("three of 10 MiB") << QList<EntryAttachment>{record("a", 10 * MiB), record("b", 10 * MiB),
                                                               record("c", 10 * MiB)}
                                     << ok;
    QTest::newRow("total one byte over")
        << QList<EntryAttachment>{record("a", 10 * MiB), record("b", 10 * MiB), record("c", 10 * MiB + 1)}
        << tooLarge;
    QTest::newRow("four tiny") << QList<EntryAttachment>{record("a"), record("b"), record("c"), record("d")}
                               << tooLarge;
    // The two records differ in name but share an identifier, so nothing but the repetition can
    // cause the refusal. They are used again in the two rows after that, where a second fault
    // shows which check comes first.
    EntryAttachment twin = record("b");
    twin.id = QUuid(QString::fromLatin1(someId));
    EntryAttachment first = record("a");
    first.id = twin.id;
    QTest::newRow("repeated identifier") << QList<EntryAttachment>{first, twin} << invalidData;
    // The count is checked before the identifiers.
    QTest::newRow("four with a repeated identifier")
        << QList<EntryAttachment>{first, twin, record("c"), record("d")} << tooLarge;
    // The identifiers are checked before any name.
    QTest::newRow("repeated identifier and a bad name")
        << QList<EntryAttachment>{EntryAttachment{first.id, QStringLiteral("a/b"), {}}, twin} << invalidData;
}

void EntryAttachmentTests::validate() {
    QFETCH(QList<EntryAttachment>, list);
    QFETCH(int, error);
    const Status status = EntryAttachment::validate(list);
    // The conditional in each message keeps error() from being read on a status that succeeded,
    // even if the macro evaluates its message when the check passes.
    if (error == 0)
        QVERIFY2(status.ok(), status.ok() ? "" : qPrintable(errorText(status.error())));
    else
        QVERIFY2(!status.ok() && status.error().is(AttachmentError(error)),
                 status.ok() ? "valid" : qPrintable(errorText(status.error())));
}

void EntryAttachmentTests::emptyList() {
    QVERIFY(EntryAttachment::validate({}).ok());
    // Having no attachments is stored as no data at all, not as an empty property list: encoding
    // succeeds with an empty optional, and decoding that gives an empty list again.
    const auto encoded = EntryAttachment::encode({});
    QVERIFY(encoded.ok());
    QVERIFY(!encoded->has_value());
    const auto decoded = EntryAttachment::decode(std::nullopt);
    QVERIFY(decoded.ok());
    QVERIFY(decoded->isEmpty());
}

// The list mixes plain data, a record without any bytes whose name lies outside ASCII, and two
// records with equal data. Comparing whole lists also checks that the order and the identifiers
// survive.
void EntryAttachmentTests::roundTrip() {
    const QList<EntryAttachment> list{
        record(QStringLiteral("report.pdf"), 1000, 'p'),
        EntryAttachment{QUuid::createUuid(), QStringLiteral("Grüße \U0001F600.txt"), QByteArray()},
        record(QStringLiteral("same bytes.bin"), 1000, 'p'), // the writer may share equal objects
    };
    const auto encoded = EntryAttachment::encode(list);
    QVERIFY(encoded.ok());
    QVERIFY(encoded->has_value());
    QVERIFY((*encoded)->startsWith("bplist00"));
    const auto decoded = EntryAttachment::decode(*encoded);
    QVERIFY2(decoded.ok(), decoded.ok() ? "" : qPrintable(errorText(decoded.error())));
    QCOMPARE(*decoded, list);

    // Names compare as canonically equivalent text.
    EntryAttachment composed{list[0].id, QStringLiteral("caf\u00E9"), list[0].data};
    EntryAttachment decomposed{list[0].id, QStringLiteral("cafe\u0301"), list[0].data};
    QCOMPARE(composed, decomposed);
    QVERIFY(!(composed == EntryAttachment{QUuid::createUuid(), composed.filename, composed.data}));

    // An invalid list is refused when encoding.
    const auto refused = EntryAttachment::encode({record(QStringLiteral("a:b"))});
    QVERIFY(!refused.ok() && refused.error().is(AttachmentError::invalidFile));
}

void EntryAttachmentTests::roundTripAtTheLimits() {
    // Three files of 10 MiB hold 31457280 bytes, and maximumStoredSize must leave room above that
    // for names, identifiers and the format itself. The fill characters differ so that the writer
    // cannot shrink the result by storing equal data once.
    const QList<EntryAttachment> list{record("a", 10 * MiB, 'a'), record("b", 10 * MiB, 'b'),
                                      record(QString(85, QChar(0x20AC)), 10 * MiB, 'c')};
    const auto encoded = EntryAttachment::encode(list);
    QVERIFY(encoded.ok() && encoded->has_value());
    QVERIFY((*encoded)->size() <= EntryAttachment::maximumStoredSize);
    const auto decoded = EntryAttachment::decode(*encoded);
    QVERIFY(decoded.ok());
    QCOMPARE(*decoded, list);
}

void EntryAttachmentTests::decodeRefusesOverlongDataBeforeParsing() {
    // Valid-looking data one byte over the limit is refused by its length alone.
    QByteArray bytes(EntryAttachment::maximumStoredSize + 1, '\0');
    const QByteArray small = *EntryAttachment::encode({record("a")}).value();
    bytes.replace(0, small.size(), small);
    const auto decoded = EntryAttachment::decode(bytes);
    QVERIFY(!decoded.ok() && decoded.error().is(AttachmentError::tooLarge));
    // Exactly at the limit the length check lets the data through, and the parser then refuses it
    // with a different error. Together with the case above this fixes the boundary to the byte.
    const auto garbage = EntryAttachment::decode(QByteArray(EntryAttachment::maximumStoredSize, 'g'));
    QVERIFY(!garbage.ok() && garbage.error().is(AttachmentError::invalidData));
}

void EntryAttachmentTests::decodeMalformed_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    const int invalidData = int(AttachmentError::invalidData);
    const int tooLarge = int(AttachmentError::tooLarge);
    const int invalidFile = int(AttachmentError::invalidFile);

    QTest::newRow("empty") << QByteArray() << invalidData;
    QTest::newRow("garbage") << QByteArray("not a property list at all, just some words") << invalidData;
    QTest::newRow("header only") << QByteArray("bplist00") << invalidData;
    QTest::newRow("XML property list")
        << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>") << invalidData;
    {
        Bplist p;
        // The argument of build() is evaluated before its body runs, so the object added there is
        // already in the list when the bytes are laid out. The rows below rely on this too.
        QTest::newRow("root is a string") << p.build(p.ascii("hello")) << invalidData;
    }
    {
        Bplist p;
        const int rec = p.recordOf(someId, p.ascii("a.txt"), "abc");
        QTest::newRow("root is a dictionary") << p.build(rec) << invalidData;
    }
    {
        Bplist p;
        QTest::newRow("array of strings") << p.build(p.array({p.ascii("a")})) << invalidData;
    }
    {
        Bplist p;
        const int rec = p.dict({p.ascii("id"), p.ascii("data")}, {p.ascii(someId), p.data("abc")});
        QTest::newRow("missing filename") << p.build(p.array({rec})) << invalidData;
    }
    {
        Bplist p;
        const int rec = p.dict({p.ascii("id"), p.ascii("filename"), p.ascii("data")},
                               {p.ascii(someId), p.ascii("a.txt"), p.ascii("abc")});
        QTest::newRow("data as a string") << p.build(p.array({rec})) << invalidData;
    }
    {
        Bplist p;
        // QUuid itself accepts an identifier in braces, so a plain conversion would let this one
        // through. The decoder has to check the form of the text as well.
        const int rec = p.recordOf("{6F9619FF-8B86-D011-B42D-00CF4FC964FF}", p.ascii("a.txt"), "abc");
        QTest::newRow("identifier with braces") << p.build(p.array({rec})) << invalidData;
    }
    {
        Bplist p;
        const int a = p.recordOf(someId, p.ascii("a.txt"), "abc");
        const int b = p.recordOf(someId, p.ascii("b.txt"), "def");
        QTest::newRow("repeated identifier") << p.build(p.array({a, b})) << invalidData;
    }
    {
        Bplist p;
        const int rec = p.recordOf(someId, p.ascii("a/b"), "abc");
        QTest::newRow("name with a slash") << p.build(p.array({rec})) << invalidFile;
    }
    {
        Bplist p;
        // The explicit length of 3 keeps the NUL and the "b"; without it the byte array would end
        // at the NUL and the name would be a valid "a".
        const int rec = p.recordOf(someId, p.ascii(QByteArray("a\0b", 3)), "abc");
        QTest::newRow("name with NUL, ASCII") << p.build(p.array({rec})) << invalidFile;
    }
    {
        Bplist p;
        const int rec = p.recordOf(someId, p.utf16(QStringLiteral("\u00E9") + QChar(u'\0')), "abc");
        QTest::newRow("name with NUL, UTF-16") << p.build(p.array({rec})) << invalidFile;
    }
    {
        Bplist p;
        QList<int> recs;
        // The identifiers all differ, so the number of records is the only fault and the expected
        // error is tooLarge rather than invalidData.
        for (const char* id :
             {"00000000-0000-4000-8000-000000000001", "00000000-0000-4000-8000-000000000002",
              "00000000-0000-4000-8000-000000000003", "00000000-0000-4000-8000-000000000004"})
            recs.append(p.recordOf(id, p.ascii("a"), "x"));
        QTest::newRow("four records") << p.build(p.array(recs)) << tooLarge;
    }
    {
        Bplist p;
        // The object takes ten bytes but claims 2^60 references, which at two bytes each would
        // need 2^61 bytes. The claim has to be measured against the data present before memory is
        // set aside for it.
        QTest::newRow("array claiming 2^60 elements")
            << p.build(p.claiming(0xA, quint64(1) << 60)) << invalidData;
    }
    {
        Bplist p;
        const int dataObject = p.claiming(0x4, quint64(1) << 62);
        const int rec = p.dict({p.ascii("id"), p.ascii("filename"), p.ascii("data")},
                               {p.ascii(someId), p.ascii("a"), dataObject});
        QTest::newRow("data claiming 2^62 bytes") << p.build(p.array({rec})) << invalidData;
    }
    {
        Bplist p;
        // Each character takes two bytes, so the claimed length is 2^64 bytes, which wraps to 0 in
        // 64-bit arithmetic. A bounds check that multiplies first would take the string for an
        // empty one.
        const int name = p.claiming(0x6, quint64(1) << 63);
        const int rec = p.recordOf(someId, name, "abc");
        QTest::newRow("string claiming 2^63 characters") << p.build(p.array({rec})) << invalidData;
    }
    {
        Bplist p;
        // The root needs its own index inside its bytes, so the place is reserved first and filled
        // afterwards. A decoder that follows references without watching for loops would never
        // finish here.
        const int root = p.reserve();
        p.set(root, p.arrayBytes({root}));
        QTest::newRow("array containing itself") << p.build(root) << invalidData;
    }
    {
        Bplist p;
        const int root = p.reserve();
        // The loop here has two steps: the list holds the record, and the record's data refers
        // back to the list at the reserved index.
        const int rec = p.dict({p.ascii("id"), p.ascii("filename"), p.ascii("data")},
                               {p.ascii(someId), p.ascii("a"), root});
        p.set(root, p.arrayBytes({rec}));
        QTest::newRow("record referring to the list") << p.build(root) << invalidData;
    }
    {
        Bplist p;
        const int rec = p.recordOf(someId, p.ascii("a"), "abc");
        QByteArray bytes = p.build(p.array({rec}));
        bytes[bytes.size() - 25] = char(9); // reference size out of range
        QTest::newRow("bad reference size") << bytes << invalidData;
    }
    {
        Bplist p;
        const int rec = p.recordOf(someId, p.ascii("a"), "abc");
        QByteArray bytes = p.build(p.array({rec}));
        // The last byte is the lowest byte of the table's position. That position is 93 here, in a
        // file of 157 bytes, so the change moves it to 240, past the end.
        bytes[bytes.size() - 1] = char(0xF0); // offset table outside the data
        QTest::newRow("offset table outside") << bytes << invalidData;
    }
    {
        // Three records sharing one data object of 10 MiB pass; the same object used more often than
        // the list may hold is refused before the parser copies it.
        Bplist p;
        const int shared = p.data(QByteArray(10 * MiB, 'z'));
        QList<int> keys{p.ascii("id"), p.ascii("filename"), p.ascii("data")};
        QList<int> values{p.ascii(someId), p.ascii("a"), shared};
        // With the "data" key the object is referred to 11 times, so about 10 MiB of input would
        // grow to 110 MiB if each use were copied. The input's length gives no warning, being well
        // under the stored limit.
        for (int i = 0; i < 10; ++i) {
            keys.append(p.ascii(QByteArray("extra") + char('0' + i)));
            values.append(shared);
        }
        QTest::newRow("one data object used many times")
            << p.build(p.array({p.dict(keys, values)})) << tooLarge;
    }
    {
        Bplist p;
        const int rec = p.recordOf(someId, p.ascii("a"), QByteArray(10 * MiB + 1, 'q'));
        QTest::newRow("record over 10 MiB") << p.build(p.array({rec})) << tooLarge;
    }
}

void EntryAttachmentTests::decodeMalformed() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    const auto decoded = EntryAttachment::decode(bytes);
    QVERIFY2(!decoded.ok(), "decoded");
    QVERIFY2(decoded.error().is(AttachmentError(error)), qPrintable(errorText(decoded.error())));
}

void EntryAttachmentTests::decodeEveryTruncation() {
    // The records are small because the loop decodes once for each possible length, from 0 up to
    // one byte short of the whole. The trailer sits at the end of the format, so any cut shifts
    // the bytes that are read as the trailer. A failure message gives the length at which it
    // happened.
    const QByteArray full = *EntryAttachment::encode({record(QStringLiteral("a.txt"), 40),
                                                      record(QStringLiteral("b\u00E9.txt"), 7)})
                                 .value();
    for (qsizetype length = 0; length < full.size(); ++length) {
        const auto decoded = EntryAttachment::decode(full.left(length));
        QVERIFY2(!decoded.ok() && decoded.error().is(AttachmentError::invalidData),
                 qPrintable(QString::number(length)));
    }
}

void EntryAttachmentTests::decodeAcceptsLowerCaseIdentifiers() {
    Bplist p;
    const int rec = p.recordOf(someId.toLower(), p.ascii("a.txt"), "abc");
    const auto decoded = EntryAttachment::decode(p.build(p.array({rec})));
    QVERIFY(decoded.ok());
    QCOMPARE(decoded->size(), 1);
    QCOMPARE(decoded->first().id, QUuid(QString::fromLatin1(someId)));
    QCOMPARE(decoded->first().filename, QStringLiteral("a.txt"));
    QCOMPARE(decoded->first().data, QByteArray("abc"));
}

void EntryAttachmentTests::readFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("errorDomain"); // empty: success
    QTest::addColumn<int>("errorCode");
    const QString attachment = ErrorTraits<AttachmentError>::domain();
    // readFile uses the row's tag as the name of a folder, so tags must be unique and free of
    // slashes. The first column selects the branch that prepares the file.
    QTest::newRow("regular") << "regular" << QString() << 0;
    QTest::newRow("empty") << "empty" << QString() << 0;
    QTest::newRow("exactly 10 MiB") << "limit" << QString() << 0;
    QTest::newRow("link to a regular file") << "link" << QString() << 0;
    QTest::newRow("one byte over") << "over" << attachment << int(AttachmentError::tooLarge);
    QTest::newRow("folder") << "folder" << attachment << int(AttachmentError::invalidFile);
    QTest::newRow("FIFO") << "fifo" << attachment << int(AttachmentError::invalidFile);
    QTest::newRow("device") << "device" << attachment << int(AttachmentError::invalidFile);
    QTest::newRow("dangling link") << "dangling" << attachment << int(AttachmentError::invalidFile);
    QTest::newRow("not a file URL") << "web" << attachment << int(AttachmentError::invalidFile);
    QTest::newRow("name with a colon") << "colon" << attachment << int(AttachmentError::invalidFile);
    // A path with nothing at it reports the system's own error, whereas a link that leads nowhere
    // counts as an invalid file.
    QTest::newRow("missing") << "missing" << posixErrorDomain() << int(ENOENT);
}

void EntryAttachmentTests::readFile() {
    QFETCH(QString, kind);
    QFETCH(QString, errorDomain);
    QFETCH(int, errorCode);
    QVERIFY(m_files.isValid());
    const QString dir = m_files.path() + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(dir));
    QString path = dir + QStringLiteral("/file.bin");
    QByteArray expected;
    QUrl url;
    const auto writeFile = [](const QString& p, const QByteArray& bytes) {
        QFile f(p);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    if (kind == QLatin1String("regular")) {
        expected = "hello";
        QVERIFY(writeFile(path, expected));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(writeFile(path, {}));
    } else if (kind == QLatin1String("limit") || kind == QLatin1String("over")) {
        // Sparse files: the size is what matters.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(kind == QLatin1String("limit") ? 10 * MiB : 10 * MiB + 1));
        // Growing a file with resize() fills it with zeros, so these are the bytes expected for
        // "limit". The "over" row fails before the comparison and does not use them.
        expected = QByteArray(10 * MiB, '\0');
    } else if (kind == QLatin1String("link")) {
        expected = "target";
        QVERIFY(writeFile(dir + QStringLiteral("/target.bin"), expected));
        // The link and its target have different names, and the result must carry the name of the
        // link, which is the one in the URL, together with the target's bytes.
        path = dir + QStringLiteral("/shown name.bin");
        QVERIFY(QFile::link(dir + QStringLiteral("/target.bin"), path));
    } else if (kind == QLatin1String("folder")) {
        path = dir;
    } else if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading normally blocks until a writer appears, and none does here. A
        // reader that opened it without precautions would hang the test instead of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(dir + QStringLiteral("/nothing"), path));
    } else if (kind == QLatin1String("web")) {
        url = QUrl(QStringLiteral("https://example.org/file.bin"));
    } else if (kind == QLatin1String("colon")) {
        path = dir + QStringLiteral("/a:b.txt");
        QVERIFY(writeFile(path, "x"));
    } else if (kind == QLatin1String("missing")) {
        path = dir + QStringLiteral("/absent.bin");
    }
    if (url.isEmpty())
        url = QUrl::fromLocalFile(path);

    const auto result = EntryAttachment::readFile(url);
    if (errorDomain.isEmpty()) {
        QVERIFY2(result.ok(), result.ok() ? "" : qPrintable(errorText(result.error())));
        QCOMPARE(result->data, expected);
        QCOMPARE(result->filename, QFileInfo(path).fileName());
        QVERIFY(!result->id.isNull());
    } else {
        QVERIFY(!result.ok());
        QCOMPARE(result.error().domain(), errorDomain);
        QCOMPARE(result.error().code(), qint64(errorCode));
    }
}

void EntryAttachmentTests::readFilesChecksCountFirst() {
    // Four URLs are refused before any of them is looked at (none of them exists).
    QList<QUrl> urls;
    for (int i = 0; i < 4; ++i)
        urls.append(QUrl::fromLocalFile(m_files.path() + QStringLiteral("/absent-%1").arg(i)));
    // A single missing file gives ENOENT, as the "missing" row shows, so getting tooLarge instead
    // means that the count was judged first.
    const auto result = EntryAttachment::readFilesNow(urls);
    QVERIFY(!result.ok() && result.error().is(AttachmentError::tooLarge));
}

void EntryAttachmentTests::readFilesAsync() {
    const QString dir = m_files.path() + QStringLiteral("/async");
    QVERIFY(QDir().mkpath(dir));
    QList<QUrl> urls;
    for (const char* name : {"one.txt", "two.txt"}) {
        // The file object goes out of scope at the end of each round, which closes it and writes
        // out its buffer before the reading starts. Each file holds its own name, so a mix-up of
        // order would show.
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(name);
        urls.append(QUrl::fromLocalFile(f.fileName()));
    }
    auto future = EntryAttachment::readFiles(urls);
    future.waitForFinished();
    // The future delivers one result that holds the whole list, not one result per file.
    QCOMPARE(future.resultCount(), 1);
    const auto result = future.result();
    QVERIFY(result.ok());
    QCOMPARE(result->size(), 2);
    QCOMPARE(result->at(0).filename, QStringLiteral("one.txt"));
    QCOMPARE(result->at(1).data, QByteArray("two.txt"));

    // A future cancelled at once never holds a partial list: none, or the whole one when the reading had
    // already finished (a finished future can still be marked cancelled, keeping its result).
    auto cancelled = EntryAttachment::readFiles(urls);
    cancelled.cancel();
    cancelled.waitForFinished();
    if (cancelled.resultCount() > 0) {
        const auto kept = cancelled.resultAt(0);
        QVERIFY(kept.ok());
        QCOMPARE(kept->size(), 2);
    }
}

void EntryAttachmentTests::readFilesCancelled() {
    const QString path = m_files.path() + QStringLiteral("/cancel.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    // The object stays in scope during the reading, so without this call the byte could still sit
    // in its buffer and not in the file.
    f.close();
    const QList<QUrl> urls{QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)};
    // Cancelled after the first file, and cancelled after the last one: no list either way.
    for (int allowedChecks : {1, 2}) {
        int checks = 0;
        // The callback answers "cancelled" once it has been asked more than allowedChecks times.
        // With 2 it says no twice and yes on the third call, so the test passes only if reading
        // two files asks at least three times, the last after both are read.
        const auto result = EntryAttachment::readFilesNow(urls, [&] { return ++checks > allowedChecks; });
        QVERIFY(!result.ok());
        QVERIFY(result.error().is(CancellationError::cancelled));
    }
}

void EntryAttachmentTests::temporaryCopies() {
    const EntryAttachment attachment = record(QStringLiteral("Notes \u00E9.txt"), 10, 'n');
    const auto first = attachment.temporaryCopy();
    // A second copy of the same record must not collide with the first, so each gets a folder of
    // its own and keeps the original filename.
    const auto second = attachment.temporaryCopy();
    QVERIFY(first.ok() && second.ok());
    QVERIFY(first->isLocalFile());
    const QFileInfo a(first->toLocalFile());
    const QFileInfo b(second->toLocalFile());
    QVERIFY(a.path() != b.path());
    QCOMPARE(a.fileName(), attachment.filename);
    QVERIFY(a.path().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") +
                                QStringLiteral("/varnik-attachments/")));
    QVERIFY(QFileInfo(a.path()).fileName().startsWith(QStringLiteral("VarnikAttachment-")));
    for (const QFileInfo& info : {a, b}) {
        QFile file(info.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), attachment.data);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(info.filePath()).constData(), &st), 0);
        // st_mode also holds the file type, so the mask is needed before comparing. The file and
        // both folder levels above it must be closed to other users.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(::stat(QFile::encodeName(info.path()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
    }
    struct stat root {};
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(a.path()).path()).constData(), &root), 0);
    QCOMPARE(root.st_mode & 0777, mode_t(0700));

    const auto refused = record(QStringLiteral("../escape")).temporaryCopy();
    QVERIFY(!refused.ok() && refused.error().is(AttachmentError::invalidFile));

    TemporaryAttachmentFiles::removeStaleCopies();
    // QFileInfo caches what it learns from the file system. Until here only the path parts of `a`
    // were used, so this exists() asks for the first time, after the removal.
    QVERIFY(!a.exists() && !QFileInfo::exists(a.path()));
    QVERIFY(!QFileInfo::exists(b.filePath()));
}

void EntryAttachmentTests::temporaryCopyWithoutRuntimeFolder() {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const auto copy = record(QStringLiteral("fallback.txt")).temporaryCopy();
    // Restored before the first check, because a failing QVERIFY returns from the function at once
    // and would leave the variable unset for the tests that follow.
    qputenv("XDG_RUNTIME_DIR", saved);
    QVERIFY(copy.ok());
    QVERIFY(copy->toLocalFile().startsWith(qEnvironmentVariable("XDG_CACHE_HOME") +
                                           QStringLiteral("/varnik/attachments/VarnikAttachment-")));
}

void EntryAttachmentTests::errorMessages() {
    QCOMPARE(Error(AttachmentError::invalidFile).errorDescription(),
             QStringLiteral("Choose a regular file with a valid filename. Folders cannot be attached."));
    QCOMPARE(Error(AttachmentError::tooLarge).errorDescription(),
             QStringLiteral("Attachments can be up to 10 MB each, with up to 3 files per entry."));
    QCOMPARE(Error(AttachmentError::invalidData).errorDescription(),
             QStringLiteral("These attachments could not be read. Nothing was changed."));
    QCOMPARE(Error(AttachmentError::multipleTodos).errorDescription(),
             QStringLiteral("To attach files, add one todo at a time or switch to Text."));
}

void EntryAttachmentTests::allowsAttachments() {
    using namespace RichTextSerializer;
    const AttributedString heading =
        applyingHeading(HeadingLevel::one, plainRichText(QStringLiteral("Title")));
    AttributedString headingLater = plainRichText(QStringLiteral("Body\n"));
    headingLater.append(heading);
    const auto stored = [](const AttributedString& text) {
        auto bytes = encode(text);
        if (!bytes.ok())
            qFatal("rich text not encoded");
        return std::optional<QByteArray>(*bytes);
    };

    Entry todo(QUuid::createUuid(), EntryType::todo, QStringLiteral("Title"), stored(heading));
    QVERIFY(todo.allowsAttachments());
    Entry headingEntry(QUuid::createUuid(), EntryType::text, QStringLiteral("Title"), stored(heading));
    QVERIFY(!headingEntry.allowsAttachments());
    Entry laterHeading(QUuid::createUuid(), EntryType::text, headingLater.string(), stored(headingLater));
    QVERIFY(laterHeading.allowsAttachments());
    // No rich text is passed for this entry or the next, so the answer must also hold when there
    // is only a plain string.
    Entry empty(QUuid::createUuid(), EntryType::text, QString());
    QVERIFY(empty.allowsAttachments());
    Entry plain(QUuid::createUuid(), EntryType::text, QStringLiteral("Just words"));
    QVERIFY(plain.allowsAttachments());
}

VARNIK_TEST_MAIN(EntryAttachmentTests)
#include "tst_entry_attachment.moc"
