#include "EntryFixtures.h"
#include "Services/SearchService.h"
#include "Support/TestSupport.h"

using namespace varnik;
using namespace varnik::test;

class SearchServiceTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void terms_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("blanks only") << " \t\n " << QStringList{};
        QTest::newRow("two blanks between") << "milk  bread" << QStringList{"milk", "bread"};
        QTest::newRow("tab and newline") << "\tmilk\nbread\r\n" << QStringList{"milk", "bread"};
        QTest::newRow("no-break space")
            << QString::fromUtf8("milk\u00A0bread") << QStringList{"milk", "bread"};
        QTest::newRow("ideographic and em spaces")
            << QString::fromUtf8("a\u3000b\u2003c\u2029d\u0085e") << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("punctuation and case kept")
            << "\"Milk\", bread." << QStringList{"\"Milk\",", "bread."};
        QTest::newRow("zero-width space is no separator")
            << QString::fromUtf8("a\u200Bb") << QStringList{QString::fromUtf8("a\u200Bb")};
    }
    void terms() {
        QFETCH(QString, query);
        QFETCH(QStringList, words);
        QCOMPARE(SearchService::terms(query), words);
    }

    void matches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty query, empty text") << ""
                                                 << "" << true;
        QTest::newRow("blank query") << "anything"
                                     << "  " << true;
        QTest::newRow("empty text, a word") << ""
                                            << "a" << false;
        QTest::newRow("both words, any order") << "bread and milk"
                                               << "milk bread" << true;
        QTest::newRow("only the first") << "milk"
                                        << "milk bread" << false;
        QTest::newRow("capitals") << "buy milk"
                                  << "MILK" << true;
        QTest::newRow("accent in the text") << QString::fromUtf8("Café crème") << "cafe creme" << true;
        QTest::newRow("accent in the query") << "CAFE" << QString::fromUtf8("café") << true;
        QTest::newRow("decomposed accent")
            << QString::fromUtf8("Cafe\u0301") << QString::fromUtf8("CAFÉ") << true;
        QTest::newRow("Cyrillic case") << QString::fromUtf8("Привет мир") << QString::fromUtf8("МИР") << true;
        QTest::newRow("Greek accents")
            << QString::fromUtf8("Καλημέρα") << QString::fromUtf8("καλημερα") << true;
        QTest::newRow("part of a word") << "notebook"
                                        << "teb" << true;
        QTest::newRow("different letter") << "cafe"
                                          << "cafa" << false;
    }
    void matches() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, expected);
        QCOMPARE(SearchService::matches(text, query), expected);
    }

    void searchRowsInBoardOrder() {
        EntryStore store({"a2 A text 2", "a1 A todo 1", "a0 A todo 0 c 5", "b0 B todo 0", "b1 B text 1",
                          "m0 M text 0", "c0 C todo 0"},
                         {"B 2 1", "A 1 0", "Milk 3 2 - - a", "M 4 3 - A", "C 5 4"});
        store["a0"]->setContent(QStringLiteral("Milk done"));
        store["a1"]->setContent(QStringLiteral("buy MILK"));
        store["a2"]->setContent(QString::fromUtf8("milk café"));
        store["b0"]->setContent(QStringLiteral("milky way"));
        store["b1"]->setContent(QStringLiteral("bread"));
        store["m0"]->setContent(QStringLiteral("milk on a merged board"));
        store["c0"]->setContent(QStringLiteral("milk on an archived board"));
        QVERIFY(store.context->save());
        // The archived board holds no entries of its own here; move one there to test the flag.
        store["c0"]->setBoard(store.board("Milk"));
        QVERIFY(store.context->save());

        auto rows = SearchService{*store.context}.search(QStringLiteral("  milk "));
        QVERIFY(rows);
        QStringList got;
        for (const SearchResult& row : *rows)
            got.append(row.content);
        QCOMPARE(got, (QStringList{"Milk done", "buy MILK", QString::fromUtf8("milk café"), "milky way",
                                   "Milk", "milk on an archived board"}));
        const SearchResult& completed = (*rows)[0];
        QVERIFY(completed.isCompleted);
        QCOMPARE(completed.symbol(), QStringLiteral("checkmark.circle"));
        QCOMPARE(completed.kind(), QStringLiteral("Completed Todo"));
        QCOMPARE((*rows)[1].symbol(), QStringLiteral("circle"));
        QCOMPARE((*rows)[1].kind(), QStringLiteral("Todo"));
        const SearchResult& text = (*rows)[2];
        QCOMPARE(text.symbol(), QStringLiteral("text.alignleft"));
        QCOMPARE(text.kind(), QStringLiteral("Text"));
        QVERIFY(!text.isCompleted);
        QVERIFY(text.schedule.isEmpty());
        QCOMPARE(text.boardName, QStringLiteral("A"));
        QCOMPARE(text.id, SearchResult::ID::entry(store["a2"]->id()));
        const SearchResult& board = (*rows)[4];
        QCOMPARE(board.id, SearchResult::ID::board(store.board("Milk")->id()));
        QCOMPARE(board.symbol(), QStringLiteral("rectangle.stack"));
        QCOMPARE(board.kind(), QStringLiteral("Board"));
        QVERIFY(!board.entryType);
        QVERIFY(board.isArchived);
        QVERIFY((*rows)[5].isArchived);
        QVERIFY(SearchResult::ID::board(board.id.id) != SearchResult::ID::entry(board.id.id));

        QVERIFY(SearchService{*store.context}.search(QStringLiteral("milk bread"))->empty());
        QCOMPARE(SearchService{*store.context}.search(QStringLiteral("WAY milk"))->size(), 1u);
    }

    void blankQueryReadsNothing() {
        EntryStore store({"a A text 0"});
        auto rows = SearchService{*store.context}.search(QStringLiteral(" \t"));
        QVERIFY(rows);
        QVERIFY(rows->empty());
    }
};

VARNIK_TEST_MAIN(SearchServiceTests)
#include "tst_search_service.moc"
