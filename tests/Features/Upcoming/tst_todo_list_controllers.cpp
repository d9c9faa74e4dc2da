#include "Entries/EntryFixtures.h"
#include "Features/Common/BoardKeyboardAction.h"
#include "Features/Completed/CompletedController.h"
#include "Features/Upcoming/UpcomingController.h"
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"

#include <QtTest>

using namespace varnik;
using namespace varnik::test;

namespace {

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

const BoardKeyboardAction down = BoardKeyboardAction::navigate(1);
const BoardKeyboardAction up = BoardKeyboardAction::navigate(-1);
const BoardKeyboardAction deleteKey{BoardKeyboardAction::Kind::remove};
const BoardKeyboardAction complete{BoardKeyboardAction::Kind::complete};
const BoardKeyboardAction escape{BoardKeyboardAction::Kind::clearSelection};
const BoardKeyboardAction edit{BoardKeyboardAction::Kind::edit};

// Three open todos due on the first three days of 2040 (A, B, C in display order), one completed todo
// and one text entry, on board A.
QStringList upcomingEntries() {
    return {"A A todo 0 - - 20400101", "B A todo 1 - - 20400102", "C A todo 2 - - 20400103",
            "done A todo 3 c 100 20400104", "note A text 4"};
}

// Completed todos newest first: N (completed at 300), M (200), O (100), and one open todo.
QStringList completedEntries() {
    return {"O A todo 0 c 100", "M B todo 1 c 200", "N A todo 2 c 300", "open A todo 3"};
}

} // namespace

class TodoListControllerTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void upcomingKeys() {
        EntryStore store(upcomingEntries());
        UpcomingController controller({.contextSource = [&] { return store.context.get(); },
                                       .undoManager = &store.undo,
                                       .completionLinger = std::chrono::milliseconds(50)});
        KeyboardOrder keys(UpcomingController::keyboardIDs(controller.groups(now())));
        QCOMPARE(keys.ids(), (QList<QUuid>{store["A"]->id(), store["B"]->id(), store["C"]->id()}));

        QVERIFY(!controller.handleKey(edit, keys)); // nothing selected
        QVERIFY(controller.handleKey(escape, keys));
        QVERIFY(controller.handleKey(up, keys));
        QCOMPARE(controller.selectedEntryID(), std::optional(store["C"]->id()));
        QVERIFY(controller.handleKey(down, keys)); // held at the end
        QCOMPARE(controller.selectedEntryID(), std::optional(store["C"]->id()));
        QVERIFY(!controller.handleKey(BoardKeyboardAction::move(1), keys));

        // Delete moves the selection on, and Undo brings the todo back.
        controller.setSelectedEntryID(store["B"]->id());
        const QUuid b = store["B"]->id();
        QVERIFY(controller.handleKey(deleteKey, keys));
        QCOMPARE(controller.selectedEntryID(), std::optional(store["C"]->id()));
        QVERIFY(!store.storeHolds(b));
        QCOMPARE(store.undo.undoActionName(), QStringLiteral("Delete Entry"));
        store.undo.undo();
        QVERIFY(store.storeHolds(b));
        settle();

        // Completing clears the selection; the todo stays in its section for a moment but not in the keys.
        keys = KeyboardOrder(UpcomingController::keyboardIDs(controller.groups(now())));
        QCOMPARE(keys.ids().size(), 3);
        controller.setSelectedEntryID(keys.ids().first());
        QVERIFY(controller.handleKey(complete, keys));
        QCOMPARE(controller.selectedEntryID(), std::nullopt);
        settle();
        QCOMPARE(UpcomingController::keyboardIDs(controller.groups(now())).size(), 2);
        qsizetype shown = 0;
        for (const UpcomingGroup& group : controller.groups(now()))
            shown += group.entries.size();
        QCOMPARE(shown, 3);
        QTRY_COMPARE(controller.completion().retainedEntries().size(), 0);
    }

    // A todo deleted elsewhere while its completion lingers leaves at once.
    void aCompletedTodoDeletedElsewhereLeavesAtOnce() {
        EntryStore store(upcomingEntries());
        UpcomingController controller({.contextSource = [&] { return store.context.get(); },
                                       .undoManager = &store.undo,
                                       .completionLinger = std::chrono::seconds(10)});
        const KeyboardOrder keys(UpcomingController::keyboardIDs(controller.groups(now())));
        controller.setSelectedEntryID(store["A"]->id());
        QVERIFY(controller.handleKey(complete, keys));
        settle();
        const auto shownCount = [&] {
            qsizetype shown = 0;
            for (const UpcomingGroup& group : controller.groups(now()))
                shown += group.entries.size();
            return shown;
        };
        QCOMPARE(shownCount(), 3);
        QVERIFY(store.plainService().deleteEntry(*store["A"]));
        settle();
        QCOMPARE(controller.completion().retainedEntries().size(), 1);
        QCOMPARE(shownCount(), 2);
    }

    // While a just-completed todo lingers it keeps its board's name and its place among the todos due with
    // it.
    void justCompletedUpcomingTodoKeepsItsBoardAndPlace_data() {
        QTest::addColumn<QString>("completed");
        QTest::newRow("first") << "A";
        QTest::newRow("middle") << "B";
        QTest::newRow("last") << "C";
    }
    void justCompletedUpcomingTodoKeepsItsBoardAndPlace() {
        QFETCH(QString, completed);
        EntryStore store({"A B todo 0 - - 20400101", "B B todo 1 - - 20400101", "C B todo 2 - - 20400101"});
        store.board("B")->setName(QStringLiteral("Errands"));
        store.board("B")->setSortOrder(3);
        QVERIFY(store.context->save());
        UpcomingController controller({.contextSource = [&] { return store.context.get(); },
                                       .completionLinger = std::chrono::seconds(30)});
        settle();
        const auto shown = [&] {
            QStringList rows;
            for (const UpcomingGroup& group : controller.groups(now()))
                for (const TodoListItem& item : group.entries)
                    rows.append(item.entry.content + QLatin1Char('@') +
                                (item.board ? item.board->name : QString()));
            return rows;
        };
        const QStringList before = shown();
        QCOMPARE(before, (QStringList{"A@Errands", "B@Errands", "C@Errands"}));
        QVERIFY(controller.complete(store[completed]->id()));
        settle();
        QCOMPARE(controller.completion().retainedEntries().size(), 1);
        QCOMPARE(shown(), before);
    }

    void upcomingSelectionLeavesWithItsTodo() {
        EntryStore store(upcomingEntries());
        UpcomingController controller({.contextSource = [&] { return store.context.get(); }});
        controller.setSelectedEntryID(store["A"]->id());
        QVERIFY(store.plainService().deleteEntry(*store["A"]));
        settle();
        QCOMPARE(controller.selectedEntryID(), std::nullopt);
    }

    void completedKeys() {
        EntryStore store(completedEntries());
        CompletedController controller(
            {.contextSource = [&] { return store.context.get(); }, .undoManager = &store.undo});
        const QUuid n = store["N"]->id(), m = store["M"]->id(), o = store["O"]->id();
        QCOMPARE(controller.visibleIDs(), (QList<QUuid>{n, m, o}));
        QVERIFY(controller.handleKey(down));
        QCOMPARE(controller.selectedEntryID(), std::optional(n));
        QVERIFY(!controller.handleKey(edit));

        controller.setSelectedEntryID(m);
        QVERIFY(controller.handleKey(deleteKey));
        QCOMPARE(controller.selectedEntryID(), std::optional(o));
        QVERIFY(!store.storeHolds(m));
        store.undo.undo();
        QVERIFY(store.storeHolds(m));

        // The complete key restores the todo to its board.
        settle();
        controller.setSelectedEntryID(o);
        QVERIFY(controller.handleKey(complete));
        QVERIFY(!store["O"]->isCompleted());
        settle();
        QVERIFY(!controller.visibleIDs().contains(o));
    }

    // A board that is no longer offered (merged into another, or deleted) no longer filters: the filter lets
    // go of it and keeps the rest, so the list never reads "No matching completed todos" with no cause.
    void boardFilterFollowsVisibleBoards_data() {
        QTest::addColumn<bool>("merged");
        QTest::newRow("merged") << true;
        QTest::newRow("deleted") << false;
    }
    void boardFilterFollowsVisibleBoards() {
        QFETCH(bool, merged);
        EntryStore store(completedEntries());
        CompletedController controller({.contextSource = [&] { return store.context.get(); }});
        CompletedFilter filter;
        filter.boardID = store.board("B")->id();
        filter.schedule = CompletedFilter::Schedule::noDueDate;
        controller.setFilter(filter);
        QCOMPARE(controller.visibleIDs(), QList<QUuid>{store["M"]->id()});

        if (merged)
            store.board("B")->setMergedIntoBoardID(store.board("A")->id());
        else
            store.context->remove(store.board("B"));
        QVERIFY(store.context->save());
        settle();
        QCOMPARE(controller.filter().boardID, std::nullopt);
        QCOMPARE(controller.filter().schedule, CompletedFilter::Schedule::noDueDate);
        QVERIFY(!controller.visibleIDs().isEmpty());
    }

    // The same completed todos fall on other days in another zone: a zone change while the pane is open
    // regroups them (and a new day renames the headers) although the filtered list itself is unchanged.
    void newZoneRegroups() {
        EntryStore store(completedEntries()); // completed a few minutes after 2001-01-01 00:00 UTC
        LocalCalendar calendar{.zone = QTimeZone("Europe/Berlin")};
        Timestamp clock = 86400 * 3;
        CompletedController controller({.contextSource = [&] { return store.context.get(); },
                                        .calendar = [&] { return calendar; },
                                        .now = [&] { return clock; }});
        QCOMPARE(controller.groups().size(), 1);
        QCOMPARE(calendar.date(controller.groups().first().date), QDate(2001, 1, 1));
        QCOMPARE(controller.today(), QDate(2001, 1, 4));

        QSignalSpy changed(&controller, &CompletedController::changed);
        calendar.zone = QTimeZone("America/New_York");
        controller.recompute();
        QVERIFY(!changed.isEmpty());
        QCOMPARE(calendar.date(controller.groups().first().date), QDate(2000, 12, 31));

        changed.clear();
        clock += 86400;
        controller.recompute();
        QVERIFY(!changed.isEmpty());
        QCOMPARE(controller.today(), QDate(2001, 1, 4));
    }

    // A request to show a completed todo (a search result, a notification's Open) resets a filter that
    // hides it and selects it. The list is made anew only when what it shows changes with that: a list that
    // already shows every todo for the current day only moves its selection, however long its history.
    void showingAnEntry_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("asked"); // a todo's label, or empty for none
        QTest::addColumn<bool>("listMadeAnew");
        QTest::newRow("every todo shown") << "nothing"
                                          << "O" << false;
        QTest::newRow("every todo shown, nothing asked for") << "nothing"
                                                             << "" << false;
        QTest::newRow("the shown todo already selected") << "O selected"
                                                         << "O" << false;
        QTest::newRow("a query hides it") << "query"
                                          << "O" << true;
        QTest::newRow("another board's filter") << "board B"
                                                << "O" << true;
        QTest::newRow("a period that still shows it") << "period"
                                                      << "O" << true;
        QTest::newRow("a new day since the list was made") << "new day"
                                                           << "O" << true;
    }
    void showingAnEntry() {
        QFETCH(QString, before);
        QFETCH(QString, asked);
        QFETCH(bool, listMadeAnew);
        EntryStore store(completedEntries());
        const LocalCalendar calendar{.zone = QTimeZone::utc()};
        Timestamp clock = 86400 * 3;
        CompletedController controller({.contextSource = [&] { return store.context.get(); },
                                        .calendar = [&] { return calendar; },
                                        .now = [&] { return clock; }});
        CompletedFilter filter;
        if (before == QLatin1String("query"))
            filter.query = QStringLiteral("nothing matches this");
        else if (before == QLatin1String("board B"))
            filter.boardID = store.board("B")->id();
        else if (before == QLatin1String("period"))
            filter.period = CompletedFilter::Period::month;
        controller.setFilter(filter);
        if (before == QLatin1String("O selected"))
            controller.setSelectedEntryID(store["O"]->id());
        if (before == QLatin1String("new day"))
            clock += 86400;

        const std::optional<QUuid> id = asked.isEmpty() ? std::nullopt : std::optional(store[asked]->id());
        QSignalSpy changed(&controller, &CompletedController::changed);
        QSignalSpy selectionChanged(&controller, &CompletedController::selectionChanged);
        controller.show(id);
        QCOMPARE(changed.size(), listMadeAnew ? 1 : 0);
        QCOMPARE(selectionChanged.size(), listMadeAnew ? 0 : 1);
        QVERIFY(!controller.filter().isActive());
        QCOMPARE(controller.selectedEntryID(), id);
        QCOMPARE(controller.scrollTargetID(), id);
        QCOMPARE(controller.visibleIDs(),
                 (QList<QUuid>{store["N"]->id(), store["M"]->id(), store["O"]->id()}));
        QCOMPARE(controller.today(), calendar.date(clock));
    }
};

QTEST_MAIN(TodoListControllerTests)
#include "tst_todo_list_controllers.moc"
