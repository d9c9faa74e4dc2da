/*
 * Checks the rules that boards and entries keep by themselves: fallbacks for unknown stored texts,
 * defaults of new records, the deletion message and the link between the two. Most tests build the
 * objects directly, without a store; only the deletion message uses a context, on a container in
 * memory. Raw texts are set as they might be stored, and the typed getters are then compared with
 * what they make of them.
 */
#include "Models/Board.h"
#include "Models/BoardIcon.h"
#include "Models/BoardIconColor.h"
#include "Models/Entry.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Support/TestSupport.h"

using namespace varnik;

class BoardEntryModelTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void iconSystemNameFallsBackForUnknownIcons_data() {
        // The column holds an optional, so the cells are wrapped explicitly: QFETCH needs exactly
        // this type. That also keeps an absent icon apart from an empty text.
        QTest::addColumn<std::optional<QString>>("icon");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << std::optional<QString>() << "square.grid.2x2.fill";
        QTest::newRow("empty") << std::optional<QString>(QString()) << "square.grid.2x2.fill";
        // What is stored is the raw value "star.fill"; the case name "star" counts as unknown and
        // gets the fallback.
        QTest::newRow("case name, not raw value")
            << std::optional<QString>(QStringLiteral("star")) << "square.grid.2x2.fill";
        QTest::newRow("table value") << std::optional<QString>(QStringLiteral("star.fill")) << "star.fill";
    }

    void iconSystemNameFallsBackForUnknownIcons() {
        QFETCH(std::optional<QString>, icon);
        QFETCH(QString, expected);
        Board board;
        board.setIcon(icon);
        QCOMPARE(board.iconSystemName(), expected);
    }

    void tablesMatchExactly() {
        // The sizes are fixed here, so adding or removing an icon or a colour means changing these
        // numbers too.
        QCOMPARE(allBoardIcons().size(), 32u);
        QCOMPARE(allBoardIconColors().size(), 19u);
        // The lookup is case sensitive: "Blue" finds nothing, "blue" finds the colour.
        QVERIFY(!boardIconColorFromRawValue(QStringLiteral("Blue")));
        QCOMPARE(boardIconColorFromRawValue(QStringLiteral("blue")), std::optional(BoardIconColor::blue));
        QCOMPARE(title(BoardIcon::code), QStringLiteral("Code"));
        // Each raw value has to lead back to its own icon. If two icons shared one, the lookup
        // could return only one of them and the other would fail.
        for (BoardIcon icon : allBoardIcons())
            QCOMPARE(boardIconFromRawValue(rawValue(icon)), std::optional(icon));
    }

    void deletionMessageCountsCompletedEntries() {
        ModelConfiguration configuration;
        configuration.isStoredInMemoryOnly = true;
        auto container = ModelContainer::create(configuration);
        auto context = (*container)->makeContext();
        Board* board = context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Work")));
        QVERIFY(board->deletionMessage().contains(QStringLiteral("Completed entries to delete: 0.")));
        // The entries 0, 1 and 2 are completed and the other five stay open, so the message has to
        // say 3, not 8.
        for (int i = 0; i < 8; ++i) {
            auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo);
            entry->setIsCompleted(i < 3);
            entry->setBoard(board);
            context->insert(std::move(entry));
        }
        QCOMPARE(
            board->deletionMessage(),
            QStringLiteral("Deleting Work permanently deletes this board and all its entries. Completed "
                           "entries to delete: 3. All connections to this board will also be removed. This "
                           "can\u2019t be undone."));
    }

    void newRecordsHaveTheirDefaults() {
        Board board(QUuid::createUuid(), QStringLiteral("B"));
        // A board without an icon reports none here; the fallback symbol comes only from
        // iconSystemName().
        QVERIFY(!board.isArchived() && !board.icon() && !board.iconColor() && !board.mergedIntoBoardID());
        QVERIFY(board.entries().empty());
        Entry entry(QUuid::createUuid(), EntryType::todo);
        QCOMPARE(entry.typeRawValue(), QStringLiteral("todo"));
        QVERIFY(!entry.attachmentData() && !entry.dueDay() && !entry.dueDate() && !entry.dueStartDate() &&
                !entry.reminderDate());
    }

    void typeReadsOnlyExactTodo_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("isTodo");
        QTest::newRow("todo") << "todo" << true;
        QTest::newRow("text") << "text" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("capitalised") << "Todo" << false;
        QTest::newRow("other") << "note" << false;
    }

    void typeReadsOnlyExactTodo() {
        QFETCH(QString, raw);
        QFETCH(bool, isTodo);
        Entry entry;
        // The raw text is set directly, past the enum, since only this way can an entry carry an
        // unknown type.
        entry.setTypeRawValue(raw);
        QCOMPARE(entry.type() == EntryType::todo, isTodo);
        QCOMPARE(entryTypeFromRawValue(raw).has_value(),
                 raw == QLatin1String("todo") || raw == QLatin1String("text"));
    }

    // No context owns either object, so the entry's destructor alone has to undo the link.
    void entryLeavesAnUninsertedBoardWhenDestroyed() {
        Board board;
        {
            // The inner scope destroys the entry while the board lives on. Had the entry not taken
            // itself off the board's list, the board would keep a pointer to a destroyed object.
            Entry entry;
            entry.setBoard(&board);
            QCOMPARE(board.storedEntries().size(), 1u);
        }
        QVERIFY(board.storedEntries().empty());
    }
};

VARNIK_TEST_MAIN(BoardEntryModelTests)
#include "tst_board_entry_models.moc"
