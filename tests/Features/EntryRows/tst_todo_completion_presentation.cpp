#include "Features/EntryRows/TodoCompletionPresentation.h"
#include "Shared/EntryServiceError.h"

#include <QHash>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace varnik;

namespace {

// The records as the store holds them now: each entry's board, none once it is deleted.
QHash<QUuid, QUuid> liveBoards;

TodoCompletionPresentation::LiveBoard live() {
    return [](const QUuid& id) -> std::optional<QUuid> {
        const auto found = liveBoards.constFind(id);
        return found == liveBoards.cend() ? std::nullopt : std::optional(*found);
    };
}

// Registers the entry as live as well as building it; without that the presentation would treat it
// as deleted. The table is not cleared between tests, and the fresh id keeps their entries apart.
BoardEntrySnapshot todo(const QString& content, const QUuid& board = QUuid::createUuid()) {
    BoardEntrySnapshot entry;
    entry.id = QUuid::createUuid();
    entry.boardID = board;
    entry.type = EntryType::todo;
    entry.content = content;
    liveBoards.insert(entry.id, board);
    return entry;
}

QStringList contents(const QList<BoardEntrySnapshot>& entries) {
    QStringList result;
    for (const auto& entry : entries)
        result << entry.content;
    return result;
}

} // namespace

class TodoCompletionPresentationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsACompletedTodoForTheLinger() {
        TodoCompletionPresentation presentation(live(), 50ms);
        const auto open = todo(QStringLiteral("open"));
        const auto done = todo(QStringLiteral("done"));
        int calls = 0;
        // The comma expression counts the call and then returns a successful Status.
        QVERIFY(presentation.complete(done, [&] { return ++calls, Status(); }).ok());
        QCOMPARE(calls, 1);
        QCOMPARE(contents(presentation.entriesForDisplay({open})), (QStringList{"open", "done"}));
        // Kept in its completed look.
        QVERIFY(presentation.retainedEntries().front().isCompleted);
        // Still among the given entries: not listed twice.
        QCOMPARE(contents(presentation.entriesForDisplay({done, open})), (QStringList{"done", "open"}));
        QTRY_VERIFY_WITH_TIMEOUT(presentation.retainedEntries().isEmpty(), 2000);
        QCOMPARE(contents(presentation.entriesForDisplay({open})), QStringList{"open"});
    }

    void nothingIsKept_data() {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("fails");
        QTest::newRow("already completed") << true << false;
        QTest::newRow("action fails") << false << true;
    }
    // For an already completed entry the action is not run at all, yet the status is still ok. For
    // a failing action it runs once and its error is passed back.
    void nothingIsKept() {
        QFETCH(bool, completed);
        QFETCH(bool, fails);
        TodoCompletionPresentation presentation(live(), 50ms);
        auto entry = todo(QStringLiteral("t"));
        entry.isCompleted = completed;
        int calls = 0;
        const Status status = presentation.complete(entry, [&]() -> Status {
            ++calls;
            return fails ? Status(EntryServiceError::readOnlyStore) : Status();
        });
        QCOMPARE(status.ok(), !fails);
        QCOMPARE(calls, completed ? 0 : 1);
        QVERIFY(presentation.retainedEntries().isEmpty());
    }

    // The record decides, not the copy taken at completion: a todo deleted (or left without a board)
    // elsewhere during the linger is no longer shown; one moved to another board is shown on that board.
    void theLiveRecordDecides_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("shown");
        QTest::newRow("deleted elsewhere") << "delete" << false;
        QTest::newRow("without board") << "clear" << false;
        QTest::newRow("moved to another board") << "move" << true;
    }
    void theLiveRecordDecides() {
        QFETCH(QString, change);
        QFETCH(bool, shown);
        TodoCompletionPresentation presentation(live(), 10s);
        const auto entry = todo(QStringLiteral("t"));
        QVERIFY(presentation.complete(entry, [] { return Status(); }).ok());
        QCOMPARE(contents(presentation.entriesForDisplay({})), QStringList{"t"});
        const QUuid other = QUuid::createUuid();
        if (change == QLatin1String("delete"))
            liveBoards.remove(entry.id);
        else
            liveBoards[entry.id] = change == QLatin1String("move") ? other : QUuid();
        // The entry is still kept after its record changed: the live board is applied when the
        // shown entries are read.
        QCOMPARE(presentation.retainedEntries().size(), 1);
        QCOMPARE(contents(presentation.entriesForDisplay({})), shown ? QStringList{"t"} : QStringList());
        QCOMPARE(presentation.shownRetainedEntries().size(), shown ? 1 : 0);
        // The shown copy carries the board from the live record, not the one it had at completion.
        if (shown)
            QCOMPARE(presentation.shownRetainedEntries().front().boardID, other);
    }

    // With a 300 ms linger and the second completion about 100 ms after the first, the first
    // leaves at about 300 ms and the second at about 400 ms. A single shared timer would remove
    // both together and lose the step that shows only the second.
    void eachLeavesAfterItsOwnLinger() {
        TodoCompletionPresentation presentation(live(), 300ms);
        QList<QStringList> seen;
        // Connected before the first completion so that each change is recorded, additions as well
        // as removals: four signals in all.
        connect(&presentation, &TodoCompletionPresentation::retainedEntriesChanged, this,
                [&] { seen << contents(presentation.entriesForDisplay({})); });
        QVERIFY(presentation.complete(todo(QStringLiteral("first")), [] { return Status(); }).ok());
        QTest::qWait(100);
        QVERIFY(presentation.complete(todo(QStringLiteral("second")), [] { return Status(); }).ok());
        QTRY_VERIFY_WITH_TIMEOUT(presentation.retainedEntries().isEmpty(), 3000);
        const QList<QStringList> expected{{"first"}, {"first", "second"}, {"second"}, {}};
        QCOMPARE(seen, expected);
    }
};

QTEST_GUILESS_MAIN(TodoCompletionPresentationTest)
#include "tst_todo_completion_presentation.moc"
