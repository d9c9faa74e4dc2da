// What the widget reads from a store: which board, which todos, in which order, how many.

#include "Services/ServiceFixtures.h"
#include "Support/TestSupport.h"
#include "VarnikWidget/Plugin/TodoWidgetQuery.h"

using namespace varnik;
using namespace varnik::test;

namespace {

QStringList contents(const TodoWidgetEntry& entry) {
    QStringList result;
    for (const WidgetTodoItem& item : entry.todos)
        result << item.content;
    return result;
}

} // namespace

class WidgetBoardQueryTests : public QObject {
    Q_OBJECT

    // label created sortOrder systemIdentifier mergedInto archived isSystem
    struct Store {
        std::shared_ptr<ModelContainer> container = memoryContainer();
        std::shared_ptr<ModelContext> context = container->makeContext();
        BoardTable boards;
        EntryTable entries;

        explicit Store(const QStringList& boardSpecs = {
                           QStringLiteral("Inbox 1 0 inbox - - s"), QStringLiteral("Work 2 1"),
                           QStringLiteral("Old 3 2 - - a"), QStringLiteral("Gone 4 3 - Work")}) {
            boards.add(*context, boardSpecs);
        }
        TodoWidgetEntry load(WidgetFamily family, const std::optional<QUuid>& board) {
            if (!context->save())
                qFatal("cannot save the fixture boards");
            auto reader = container->makeContext();
            return valueOf(TodoWidgetQuery::load(*reader, family, board));
        }
    };

private Q_SLOTS:
    void rowsPerFamily_data() {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<int>("rows");
        QTest::newRow("small") << WidgetFamily::systemSmall << 3;
        QTest::newRow("medium") << WidgetFamily::systemMedium << 5;
        QTest::newRow("large") << WidgetFamily::systemLarge << 9;
        QTest::newRow("extra large") << WidgetFamily::systemExtraLarge << 18;
    }
    void rowsPerFamily() {
        QFETCH(WidgetFamily, family);
        QFETCH(int, rows);
        Store store;
        QStringList specs;
        for (int i = 20; i >= 1; --i)
            specs << QStringLiteral("t%1 Work todo %2").arg(i, 2, 10, QLatin1Char('0')).arg(i);
        store.entries.add(*store.context, store.boards, specs);
        const TodoWidgetEntry entry = store.load(family, store.boards[QStringLiteral("Work")]->id());
        QCOMPARE(entry.todos.size(), rows);
        QCOMPARE(entry.todos.first().content, QStringLiteral("t01"));
        QCOMPARE(entry.todos.last().content, QStringLiteral("t%1").arg(rows, 2, 10, QLatin1Char('0')));
    }

    void onlyOpenTodosOfTheBoardInBoardOrder() {
        Store store;
        // label board type sortOrder completed completedAt dueDay dueStartDate reminderDate created idRank
        store.entries.add(*store.context, store.boards,
                          {QStringLiteral("late Work todo 1 - - - - - 20 1"),
                           QStringLiteral("early Work todo 1 - - - - - 10 5"),
                           QStringLiteral("tieB Work todo 2 - - - - - 30 9"),
                           QStringLiteral("tieA Work todo 2 - - - - - 30 8"),
                           QStringLiteral("first Work todo 0 - - - - - 40 7"),
                           QStringLiteral("done Work todo 0 c 5"), QStringLiteral("note Work text 0"),
                           QStringLiteral("inboxTodo Inbox todo 0")});
        const TodoWidgetEntry entry =
            store.load(WidgetFamily::systemLarge, store.boards[QStringLiteral("Work")]->id());
        QCOMPARE(contents(entry),
                 (QStringList{QStringLiteral("first"), QStringLiteral("early"), QStringLiteral("late"),
                              QStringLiteral("tieA"), QStringLiteral("tieB")}));
        QCOMPARE(entry.boardName, QStringLiteral("Work"));
        QVERIFY(entry.boardID == store.boards[QStringLiteral("Work")]->id());
        QVERIFY(!entry.unavailable && !entry.boardMissing);
    }

    void rowTextFollowsThePreviewRule() {
        Store store;
        store.entries.add(*store.context, store.boards,
                          {QStringLiteral("long Work todo 0"), QStringLiteral("limit Work todo 1")});
        store.entries[QStringLiteral("long")]->setContent(QString(12'000, QLatin1Char('a')));
        store.entries[QStringLiteral("limit")]->setContent(QString(10'000, QLatin1Char('b')));
        const TodoWidgetEntry entry =
            store.load(WidgetFamily::systemSmall, store.boards[QStringLiteral("Work")]->id());
        QCOMPARE(entry.todos[0].content, QString(500, QLatin1Char('a')) + QChar(0x2026));
        QCOMPARE(entry.todos[1].content.size(), 10'000);
    }

    void theScheduleComesAlong() {
        Store store;
        store.entries.add(*store.context, store.boards, {QStringLiteral("due Work todo 0 - - 20261214")});
        store.entries[QStringLiteral("due")]->setReminderDate(800'000'000);
        const TodoWidgetEntry entry =
            store.load(WidgetFamily::systemSmall, store.boards[QStringLiteral("Work")]->id());
        QCOMPARE(entry.todos[0].schedule.dueDay, std::optional<qint64>(20261214));
        QCOMPARE(entry.todos[0].schedule.reminderDate, std::optional<Timestamp>(800'000'000));
    }

    void aMergedBoardShowsItsSurvivor() {
        Store store;
        store.entries.add(*store.context, store.boards, {QStringLiteral("kept Work todo 0")});
        const TodoWidgetEntry entry =
            store.load(WidgetFamily::systemSmall, store.boards[QStringLiteral("Gone")]->id());
        QVERIFY(entry.boardID == store.boards[QStringLiteral("Work")]->id());
        QCOMPARE(entry.boardName, QStringLiteral("Work"));
        QCOMPARE(contents(entry), QStringList{QStringLiteral("kept")});
    }

    void unavailableBoards_data() {
        QTest::addColumn<QString>("board");
        QTest::newRow("archived") << QStringLiteral("Old");
        QTest::newRow("deleted") << QStringLiteral("deleted");
    }
    void unavailableBoards() {
        QFETCH(QString, board);
        Store store;
        store.entries.add(*store.context, store.boards, {QStringLiteral("hidden Old todo 0")});
        const QUuid id = board == QLatin1String("deleted") ? QUuid::createUuid() : store.boards[board]->id();
        const TodoWidgetEntry entry = store.load(WidgetFamily::systemMedium, id);
        QVERIFY(entry.boardMissing);
        QVERIFY(!entry.unavailable);
        QCOMPARE(entry.boardName, QStringLiteral("Board unavailable"));
        QVERIFY(!entry.boardID);
        QVERIFY(entry.todos.isEmpty());
    }

    void noBoardConfiguredShowsTheInbox() {
        Store store;
        store.entries.add(*store.context, store.boards, {QStringLiteral("mine Inbox todo 0")});
        const TodoWidgetEntry entry = store.load(WidgetFamily::systemSmall, std::nullopt);
        QCOMPARE(entry.boardName, QStringLiteral("Inbox"));
        QVERIFY(entry.boardID == store.boards[QStringLiteral("Inbox")]->id());
        QCOMPARE(contents(entry), QStringList{QStringLiteral("mine")});
    }

    void noInboxGivesAnEmptyInbox() {
        Store store({QStringLiteral("Work 2 1")});
        const TodoWidgetEntry entry = store.load(WidgetFamily::systemSmall, std::nullopt);
        QCOMPARE(entry.boardName, QStringLiteral("Inbox"));
        QVERIFY(!entry.boardID);
        QVERIFY(entry.todos.isEmpty());
        QVERIFY(!entry.unavailable && !entry.boardMissing);
    }

    void theQueryNeverWrites() {
        Store store;
        store.entries.add(*store.context, store.boards, {QStringLiteral("t Work todo 0")});
        QVERIFY(store.context->save());
        auto reader = store.container->makeContext();
        QVERIFY(TodoWidgetQuery::load(*reader, WidgetFamily::systemSmall,
                                      store.boards[QStringLiteral("Work")]->id()));
        QVERIFY(!reader->hasChanges());
    }
};

VARNIK_TEST_MAIN(WidgetBoardQueryTests)
#include "tst_widget_board_query.moc"
