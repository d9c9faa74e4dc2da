// The main window's selection value and the board drag payload: equality and hashing, the coded form, the
// size bound and the refusal of payloads from another process.
#include "AppState/SidebarSelection.h"
#include "Features/Common/EntryDragPayload.h"
#include "Features/Sidebar/BoardDragPayload.h"

#include <QMimeData>
#include <QTest>

using namespace varnik;

namespace {

// Checks two small values without opening a window: the selection through equality, hashing and
// use in a set, and the board drag payload through its bytes and its MIME data. The payload tests
// write JSON by hand around the running process's own token, so a row of the decoding table can
// spoil one part and leave the rest valid. The id x is the board expected back; y serves as a
// different board and as a foreign token.
const QUuid x = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const QUuid y = QUuid::fromString(QStringLiteral("0B6E3AA1-0000-4000-8000-000000000001"));

QString tokenText() {
    return EntryDragPayload::processToken().toString(QUuid::WithoutBraces).toUpper();
}

// A JSON payload with our token, padded with an extra member up to exactly `size` bytes.
QByteArray paddedPayload(qsizetype size) {
    // The head is 104 bytes: 32 of JSON text and two ids of 36 characters. With the 2-byte tail, a
    // size of 256 leaves 150 bytes of padding and 257 leaves 151. Sizes below 106 cannot be met,
    // as there is nothing left to pad.
    const QByteArray head = QStringLiteral(R"({"boardID":"%1","token":"%2","pad":")")
                                .arg(x.toString(QUuid::WithoutBraces).toUpper(), tokenText())
                                .toUtf8();
    const QByteArray tail = "\"}";
    return head + QByteArray(size - head.size() - tail.size(), 'a') + tail;
}

} // namespace

class SidebarSelectionPayloadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selectionEquality_data() {
        QTest::addColumn<std::optional<SidebarSelection>>("a");
        QTest::addColumn<std::optional<SidebarSelection>>("b");
        QTest::addColumn<bool>("equal");
        using S = SidebarSelection;
        QTest::newRow("same board") << std::optional(S::board(x)) << std::optional(S::board(x)) << true;
        QTest::newRow("other board") << std::optional(S::board(x)) << std::optional(S::board(y)) << false;
        QTest::newRow("board and upcoming")
            << std::optional(S::board(x)) << std::optional(S::upcoming()) << false;
        QTest::newRow("search") << std::optional(S::search()) << std::optional(S::search()) << true;
        QTest::newRow("upcoming and completed")
            << std::optional(S::upcoming()) << std::optional(S::completed()) << false;
        QTest::newRow("none and none") << std::optional<S>() << std::optional<S>() << true;
        QTest::newRow("none and archived") << std::optional<S>() << std::optional(S::archived()) << false;
    }
    void selectionEquality() {
        QFETCH(std::optional<SidebarSelection>, a);
        QFETCH(std::optional<SidebarSelection>, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        // Equal values must hash alike or a QSet would keep both. Unequal values may share a hash,
        // so nothing is asked of them, and two empty optionals have no value to hash.
        if (equal && a)
            QCOMPARE(qHash(*a), qHash(*b));
    }

    void selectionHashesEveryCaseApart() {
        QSet<SidebarSelection> all{SidebarSelection::board(x),   SidebarSelection::board(y),
                                   SidebarSelection::upcoming(), SidebarSelection::completed(),
                                   SidebarSelection::archived(), SidebarSelection::search()};
        // A set merges values that hash alike and compare equal, so six entries mean that no two
        // cases, and no two boards, were taken for one another.
        QCOMPARE(all.size(), 6);
        QVERIFY(all.contains(SidebarSelection::board(x)));
    }

    void payloadRoundTrip() {
        const QByteArray bytes = BoardDragPayload{x}.encoded();
        // The id is written in upper case without braces, and the absence of spaces shows that the
        // JSON is in compact form.
        QVERIFY(bytes.contains(x.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
        QVERIFY(!bytes.contains(' '));
        QCOMPARE(BoardDragPayload::decode(bytes), std::optional(BoardDragPayload{x}));
    }

    void payloadDecoding_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("decodes");
        const QString upper = x.toString(QUuid::WithoutBraces).toUpper();
        const auto object = [&](const QString& members) {
            return QStringLiteral("{%1}").arg(members).toUtf8();
        };
        const QString token = QStringLiteral(R"("token":"%1")").arg(tokenText());
        // The bound is inclusive: both payloads are well formed and differ by one padding byte, so
        // size alone decides between them.
        QTest::newRow("exactly 256 bytes") << paddedPayload(256) << true;
        QTest::newRow("257 bytes") << paddedPayload(257) << false;
        QTest::newRow("further keys")
            << object(QStringLiteral(R"("boardID":"%1",%2,"x":[1,2])").arg(upper, token)) << true;
        QTest::newRow("lower case") << object(
                                           QStringLiteral(R"("boardID":"%1",%2)").arg(upper.toLower(), token))
                                    << true;
        QTest::newRow("no boardID") << object(token) << false;
        QTest::newRow("number") << object(QStringLiteral(R"("boardID":12,%1)").arg(token)) << false;
        QTest::newRow("malformed id")
            << object(QStringLiteral(R"("boardID":"not-a-uuid",%1)").arg(token)) << false;
        // QUuid's own parser accepts braces, so refusing this form takes a check beyond a
        // successful parse.
        QTest::newRow("braced id") << object(QStringLiteral(R"("boardID":"{%1}",%2)").arg(upper, token))
                                   << false;
        // Well formed in every other respect, but y stands where this process's token should be.
        QTest::newRow("another process") << object(QStringLiteral(R"("boardID":"%1","token":"%2")")
                                                       .arg(upper, y.toString(QUuid::WithoutBraces)))
                                         << false;
        QTest::newRow("no token") << object(QStringLiteral(R"("boardID":"%1")").arg(upper)) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("array") << QByteArray("[1]") << false;
        QTest::newRow("not JSON") << QByteArray("boardID") << false;
    }
    void payloadDecoding() {
        QFETCH(QByteArray, data);
        QFETCH(bool, decodes);
        const auto payload = BoardDragPayload::decode(data);
        // A failed comparison leaves the function, so the id below is read only from a payload
        // that exists.
        QCOMPARE(payload.has_value(), decodes);
        if (decodes)
            QCOMPARE(payload->boardID, x);
    }

    void dragDataOffersOnlyTheBoardType() {
        const auto mime = BoardDragPayload{x}.mimeData();
        QCOMPARE(mime->formats(), QStringList{BoardDragPayload::mimeType()});
        QVERIFY(BoardDragPayload::mimeType().endsWith(QLatin1String("board-reorder")));
        QCOMPARE(BoardDragPayload::decode(*mime), std::optional(BoardDragPayload{x}));
        QMimeData other;
        // The same valid bytes offered as plain text must be refused: the MIME type counts as well
        // as the content.
        other.setText(QString::fromUtf8(BoardDragPayload{x}.encoded()));
        QCOMPARE(BoardDragPayload::decode(other), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SidebarSelectionPayloadTest)
#include "tst_sidebar_selection_payload.moc"
