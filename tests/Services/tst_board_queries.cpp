/*
 * Checks which boards a store shows, in what order, and where a request for a hidden board ends
 * up. Text specs become boards through a BoardTable, are saved into an in-memory container and
 * read back through BoardService; results are compared as labels, so a failing row names the
 * boards concerned. Slots ending in _data fill rows, and Qt Test runs the slot of the same name
 * once per row, here on a fresh store.
 */
#include "ServiceFixtures.h"
#include "Services/BoardService.h"
#include "Support/TestSupport.h"

using namespace varnik;
using namespace varnik::test;

// Board specs: "label created sortOrder systemIdentifier mergedInto archived isSystem idRank" ('-' = absent).
class BoardQueryTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void visibility_data() {
        QTest::addColumn<QStringList>("boards");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QString>("inbox");

        QTest::newRow("empty store") << QStringList{} << QStringList{} << QStringList{} << QString();
        QTest::newRow("older today wins over inbox")
            << QStringList{"T 1 0 today", "I 2 0 inbox"} << QStringList{"T"} << QStringList{"T"} << "T";
        QTest::newRow("older inbox wins over today")
            << QStringList{"I 1 0 inbox", "T 2 0 today"} << QStringList{"I"} << QStringList{"I"} << "I";
        QTest::newRow("same instant: smaller identifier text wins")
            << QStringList{"I1 5 0 inbox - - s 2", "I2 5 0 inbox - - s 1"} << QStringList{"I2"}
            << QStringList{"I2"} << "I2";
        QTest::newRow("merged board without key is hidden")
            << QStringList{"W 1 0", "M 2 1 - W"} << QStringList{"W"} << QStringList{"W"} << QString();
        QTest::newRow("oldest inbox stays visible despite a merged mark")
            << QStringList{"I 1 0 inbox x", "J 2 1 inbox"} << QStringList{"I"} << QStringList{"I"} << "I";
        // K2 shares its key with the older K1 and drops out, while W has no key and therefore
        // competes with no other board.
        QTest::newRow("one board per other system key as well")
            << QStringList{"K1 1 0 other", "K2 2 1 other", "W 3 2"} << QStringList{"K1", "W"}
            << QStringList{"K1", "W"} << QString();
        // All three have sort order 0. B and C were created at 1 and A at 3, so A comes last;
        // between B and C the identifier rank decides, 2 before 3.
        QTest::newRow("equal sort order: creation time, then identifier text")
            << QStringList{"A 3 0", "B 1 0 - - - - 3", "C 1 0 - - - - 2"} << QStringList{"C", "B", "A"}
            << QStringList{"C", "B", "A"} << QString();
        QTest::newRow("archived boards are listed but not active")
            << QStringList{"A 1 0", "B 2 1 - - a", "I 0 2 inbox - - s"} << QStringList{"A", "B", "I"}
            << QStringList{"A", "I"} << "I";
        QTest::newRow("archived oldest inbox hides the newer one")
            << QStringList{"I 1 0 inbox - a", "J 2 1 inbox"} << QStringList{"I"} << QStringList{"J"} << "I";
    }

    void visibility() {
        QFETCH(QStringList, boards);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, active);
        QFETCH(QString, inbox);
        auto container = memoryContainer();
        auto context = container->makeContext();
        BoardTable table;
        table.add(*context, boards);
        QVERIFY(context->save().ok());

        const BoardService service{*context};
        auto listed = service.boards();
        QVERIFY(listed.ok());
        QCOMPARE(table.labelsOf(*listed), visible);
        // activeBoards gets the raw fetch, duplicates included, not the list checked above, so it
        // has to leave out both archived and duplicate boards by itself.
        QCOMPARE(table.labelsOf(BoardService::activeBoards(*context->fetch(BoardFetch{}))), active);
        auto foundInbox = service.inboxBoard();
        QVERIFY(foundInbox.ok());
        QCOMPARE(*foundInbox ? table.labels.at(*foundInbox) : QString(), inbox);
    }

    void redirection_data() {
        QTest::addColumn<QStringList>("boards");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("expected");

        const QStringList boards{"I 1 0 inbox - - s", "W 2 1",      "M 3 2 - W", "N 4 3 - M", "X 5 4 - x",
                                 "D 6 5 inbox I - s", "T 7 6 today"};
        QTest::newRow("visible board") << boards << "W"
                                       << "W";
        QTest::newRow("merged into a visible board") << boards << "M"
                                                     << "W";
        QTest::newRow("merged into a hidden board") << boards << "N" << QString();
        QTest::newRow("merged into an unknown board") << boards << "X" << QString();
        QTest::newRow("hidden duplicate inbox") << boards << "D"
                                                << "I";
        QTest::newRow("hidden legacy today board") << boards << "T"
                                                   << "I";
        QTest::newRow("unknown identifier") << boards << "unknown" << QString();
    }

    void redirection() {
        QFETCH(QStringList, boards);
        QFETCH(QString, asked);
        QFETCH(QString, expected);
        auto container = memoryContainer();
        auto context = container->makeContext();
        BoardTable table;
        table.add(*context, boards);
        QVERIFY(context->save().ok());

        // A label that is not in the table gets a random identifier, which stands for a board the
        // store has never held. Finding nothing is still an ok result, with an empty value.
        const QUuid id = table.byLabel.count(asked) ? table[asked]->id() : QUuid::createUuid();
        auto found = BoardService{*context}.board(id);
        QVERIFY(found.ok());
        QCOMPARE(*found ? table.labels.at(*found) : QString(), expected);
    }

    void queriesSeeUnsavedChangesOfTheContext() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        BoardTable table;
        table.add(*context, {"A 1 0", "B 2 1"});
        QVERIFY(context->save().ok());
        // Neither change is saved before the query: B moves from 1 to -1 and so ahead of A at 0,
        // and the new C at 5 goes last.
        table["B"]->setSortOrder(-1);
        table.add(*context, {"C 3 5"});
        QCOMPARE(table.labelsOf(*BoardService{*context}.boards()), (QStringList{"B", "A", "C"}));
        context->rollback();
    }
};

VARNIK_TEST_MAIN(BoardQueryTests)
#include "tst_board_queries.moc"
