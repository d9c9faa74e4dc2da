/*
 * Checks a repair pass that fixes inconsistent boards and entries, and the query that finds
 * inconsistent entries. Apart from the read-only case, which works on a store file, each case
 * turns short text specs into a saved Dataset and runs DataIntegrityService on its context. The
 * table-driven repair cases render boards and entries back to text and compare them, the change
 * count and the reported merges with the expected row. The other repair cases cover what must not
 * happen when saving is off, forbidden or failing.
 */
#include "ServiceFixtures.h"
#include "Services/DataIntegrityService.h"
#include "Shared/EntryServiceError.h"
#include "Support/TestSupport.h"

#include <QTemporaryDir>

using namespace varnik;
using namespace varnik::test;

namespace {

// Members are built in declaration order and destroyed in reverse. The context is made from the
// container, so the container has to stay first.
struct Dataset {
    std::shared_ptr<ModelContainer> container = memoryContainer();
    std::unique_ptr<ModelContext> context = container->makeContext();
    BoardTable boards;
    EntryTable entries;

    // Boards go in first because entry specs name their board by label. Saving here makes this
    // state the one a later rollback returns to, and hasChanges() then reflects only what came
    // after.
    Dataset(const QStringList& boardSpecs, const QStringList& entrySpecs) {
        boards.add(*context, boardSpecs);
        entries.add(*context, boards, entrySpecs);
        if (!context->save())
            qFatal("cannot save the dataset");
    }

    // Searches linearly, and the first match wins. boardStates() passes the board being rendered
    // as except, so a merge target sharing that board's identifier is shown under the other
    // board's label. An identifier that no board carries gives "x".
    QString labelOf(const QUuid& id, const Board* except) const {
        for (const auto& [label, board] : boards.byLabel) {
            if (board != except && board->id() == id)
                return label;
        }
        return QStringLiteral("x");
    }
    // "label systemIdentifier name sortOrder mergedInto isSystem"
    QStringList boardStates() const {
        QStringList states;
        for (const auto& [label, b] : boards.byLabel)
            states << QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(label, b->systemIdentifier().value_or("-"), b->name())
                          .arg(b->sortOrder())
                          .arg(b->mergedIntoBoardID() ? labelOf(*b->mergedIntoBoardID(), b)
                                                      : QStringLiteral("-"))
                          .arg(b->isSystem());
        return states;
    }
    // "label board sortOrder completed completedAt scheduled"
    QStringList entryStates() const {
        QStringList states;
        for (const auto& [label, e] : entries.byLabel) {
            // Four date fields collapse into one flag: "s" shows only that at least one is set,
            // while "-" proves that all four are empty.
            const bool scheduled = e->dueDay() || e->dueDate() || e->dueStartDate() || e->reminderDate();
            states << QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(label, boards.labels.at(e->board()))
                          .arg(e->sortOrder())
                          .arg(e->isCompleted() ? "c" : "-")
                          .arg(e->completedAt() ? QString::number(*e->completedAt()) : QStringLiteral("-"))
                          .arg(scheduled ? "s" : "-");
        }
        return states;
    }
};

} // namespace

// Boards: "label created sortOrder systemIdentifier mergedInto archived isSystem idRank".
// Entries: "label board type sortOrder completed completedAt dueDay dueStartDate reminderDate" (updatedAt
// 500).
class IntegrityRepairTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void repair_data() {
        // Values streamed into a row must have exactly the type of their column, hence casts such
        // as qint64(0).
        QTest::addColumn<QStringList>("boards");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("normalize");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QStringList>("merges");
        QTest::addColumn<QStringList>("boardsAfter");
        QTest::addColumn<QStringList>("entriesAfter");

        const QStringList twoInboxes{"I 1 0 inbox - - s", "J 2 1 inbox - - s"};
        const QStringList twoInboxEntries{"i1 I todo 0", "i2 I todo 5 c 100", "j1 J todo 1", "j2 J text 0",
                                          "j3 J todo 0 c 50"};
        const QStringList mergedInboxes{"I inbox I 0 - 1", "J inbox J 1 I 1"};

        QTest::newRow("nothing to repair")
            << QStringList{"I 1 0 inbox - - s", "A 2 1"}
            << QStringList{"a1 A todo 0", "a2 A todo 1 c 100", "a3 A text 2"} << false << qint64(0)
            << QStringList{} << QStringList{"A - A 1 - 0", "I inbox I 0 - 1"}
            << QStringList{"a1 A 0 - - -", "a2 A 1 c 100 -", "a3 A 2 - - -"};
        // The completion flag and its time count as one repair, the reminder as the second.
        QTest::newRow("completed text entry with a reminder")
            << QStringList{"A 1 0"} << QStringList{"x A text 0 c 100 - - 200"} << false << qint64(2)
            << QStringList{} << QStringList{"A - A 0 - 0"} << QStringList{"x A 0 - - -"};
        QTest::newRow("unknown type with a due day")
            << QStringList{"A 1 0"} << QStringList{"x A note 0 - - 20240101"} << false << qint64(1)
            << QStringList{} << QStringList{"A - A 0 - 0"} << QStringList{"x A 0 - - -"};
        QTest::newRow("text entry with only a start date")
            << QStringList{"A 1 0"} << QStringList{"x A text 0 - - - 300"} << false << qint64(1)
            << QStringList{} << QStringList{"A - A 0 - 0"} << QStringList{"x A 0 - - -"};
        // The missing time is filled from updatedAt, which is 500 for these entries.
        QTest::newRow("completed todo without completion time")
            << QStringList{"A 1 0"} << QStringList{"x A todo 0 c"} << false << qint64(1) << QStringList{}
            << QStringList{"A - A 0 - 0"} << QStringList{"x A 0 c 500 -"};
        QTest::newRow("open todo with completion time keeps its schedule")
            << QStringList{"A 1 0"} << QStringList{"x A todo 0 - 100 20240101"} << false << qint64(1)
            << QStringList{} << QStringList{"A - A 0 - 0"} << QStringList{"x A 0 - - s"};
        QTest::newRow("legacy system Today board")
            << QStringList{"Today 1 0 - - - s"} << QStringList{} << false << qint64(2) << QStringList{}
            << QStringList{"Today inbox Inbox 0 - 1"} << QStringList{};
        // The system flag alone does not make a board an inbox. Without an identifier and with a
        // name other than Today it is left as it is.
        QTest::newRow("system board with another name")
            << QStringList{"I 1 0 inbox - - s", "Weird 2 1 - - - s"} << QStringList{} << false << qint64(0)
            << QStringList{} << QStringList{"I inbox I 0 - 1", "Weird - Weird 1 - 1"} << QStringList{};
        // Identifier, name and system flag all change here, yet the count is 1, so the count is
        // not one per changed field.
        QTest::newRow("non-system today board")
            << QStringList{"T 1 0 today"} << QStringList{} << false << qint64(1) << QStringList{}
            << QStringList{"T inbox Inbox 0 - 1"} << QStringList{};
        // I's highest order is 5, so J's entries start at 6 and keep their own order: j2, j3 and
        // j1 get 6, 7 and 8. Three moved entries plus J's merge mark make 4.
        QTest::newRow("two inboxes: newer entries follow all of the older's")
            << twoInboxes << twoInboxEntries << false << qint64(4) << QStringList{"J>I"} << mergedInboxes
            << QStringList{"i1 I 0 - - -", "i2 I 5 c 100 -", "j1 I 8 - - -", "j2 I 6 - - -", "j3 I 7 c 50 -"};
        // After the same merge, renumbering puts the active i1, j2, j1 at 0 to 2 and the completed
        // i2, j3 at 3 and 4. Four entries change once more, as i1 keeps 0, so the count is 4 + 4 =
        // 8.
        QTest::newRow("two inboxes merged and renumbered")
            << twoInboxes << twoInboxEntries << true << qint64(8) << QStringList{"J>I"} << mergedInboxes
            << QStringList{"i1 I 0 - - -", "i2 I 3 c 100 -", "j1 I 2 - - -", "j2 I 1 - - -", "j3 I 4 c 50 -"};
        // Creation times tie at 5, so the rank in the last column decides: I2 with rank 1
        // survives, although I1 has the lower sort order.
        QTest::newRow("same creation time: smaller identifier survives")
            << QStringList{"I1 5 0 inbox - - s 2", "I2 5 1 inbox - - s 1"} << QStringList{} << false
            << qint64(1) << QStringList{"I1>I2"} << QStringList{"I1 inbox I1 0 I2 1", "I2 inbox I2 1 - 1"}
            << QStringList{};
        // Clearing I's mark counts 1 and marking J counts 1. If the survivor kept its mark, both
        // inboxes would count as merged away.
        QTest::newRow("survivor loses an old merged mark")
            << QStringList{"I 1 0 inbox J - s", "J 2 1 inbox - - s"} << QStringList{} << false << qint64(2)
            << QStringList{"J>I"} << mergedInboxes << QStringList{};
        // J already points at I, so there is no new merge to report. Only the move of j1 counts.
        QTest::newRow("duplicate already merged still gives its entries")
            << QStringList{"I 1 0 inbox - - s", "J 2 1 inbox I - s"} << QStringList{"j1 J todo 0"} << false
            << qint64(1) << QStringList{} << mergedInboxes << QStringList{"j1 I 0 - - -"};
        // Three changes: T becomes an inbox, T gets its merge mark, and t1 moves. Without the
        // first, T would not be a duplicate of I.
        QTest::newRow("today board merged into an older inbox")
            << QStringList{"I 1 0 inbox - - s", "T 2 1 today"} << QStringList{"t1 T todo 0"} << false
            << qint64(3) << QStringList{"T>I"} << QStringList{"I inbox I 0 - 1", "T inbox Inbox 1 I 1"}
            << QStringList{"t1 I 0 - - -"};
        // Both carry one identifier, so the report reads the same on both sides; only the duplicate's own
        // entries move.
        QTest::newRow("duplicate sharing the survivor's identifier")
            << QStringList{"I 1 0 inbox - - s 7", "J 2 1 inbox - - s 7"}
            << QStringList{"i1 I todo 0", "j1 J todo 0"} << false << qint64(2) << QStringList{"I>I"}
            << mergedInboxes << QStringList{"i1 I 0 - - -", "j1 I 1 - - -"};
        // B and C tie at 5, and B, created earlier, goes first. Archived Z is numbered along with
        // the others, from 7 to 3, while merged M keeps 9. A already has 0, so 3 values change.
        QTest::newRow("board order renumbered; merged boards keep theirs")
            << QStringList{"A 1 0", "B 2 5", "C 3 5", "Z 5 7 - - a", "M 4 9 - A"} << QStringList{} << true
            << qint64(3) << QStringList{}
            << QStringList{"A - A 0 - 0", "B - B 1 - 0", "C - C 2 - 0", "M - M 9 A 0", "Z - Z 3 - 0"}
            << QStringList{};
        // Completion outranks the stored order: a3 at 7 moves ahead of the completed a2 at 3.
        QTest::newRow("entry order renumbered: active first, then completed")
            << QStringList{"A 1 0"} << QStringList{"a1 A todo 3", "a2 A todo 3 c 100", "a3 A text 7"} << true
            << qint64(3) << QStringList{} << QStringList{"A - A 0 - 0"}
            << QStringList{"a1 A 0 - - -", "a2 A 2 c 100 -", "a3 A 1 - - -"};
    }

    void repair() {
        QFETCH(QStringList, boards);
        QFETCH(QStringList, entries);
        QFETCH(bool, normalize);
        QFETCH(qint64, count);
        QFETCH(QStringList, merges);
        QFETCH(QStringList, boardsAfter);
        QFETCH(QStringList, entriesAfter);
        Dataset data(boards, entries);
        LogCapture logs;
        ReloadCounter reloads;
        SharedSchedulerScope scope(data.container);

        QStringList reported;
        auto result =
            DataIntegrityService{*data.context}.repair(true, normalize, [&](QUuid merged, QUuid survivor) {
                // With nullptr no board is skipped, so two inboxes with one identifier are both
                // reported under the first label.
                reported << data.labelOf(merged, nullptr) + QLatin1Char('>') +
                                data.labelOf(survivor, nullptr);
            });
        QVERIFY(result.ok());
        QCOMPARE(*result, count);
        QCOMPARE(reported, merges);
        QCOMPARE(data.boardStates(), boardsAfter);
        QCOMPARE(data.entryStates(), entriesAfter);
        QVERIFY(!data.context->hasChanges());
        // The summary line carries the same number as the result and must be absent when nothing
        // was repaired.
        QCOMPARE(
            logs.contains(QStringLiteral("Repaired %1 inconsistent metadata values; preserved entry contents")
                              .arg(count)),
            count > 0);
        if (count == 0)
            QVERIFY(logs.lines().empty());
        // The repair asks for neither a widget reload nor reminder work; its callers do.
        QCOMPARE(reloads.count(), 0);
        QVERIFY(scope.scheduler().reconcileRequests().empty());
        // Contents are untouched.
        for (const auto& [label, entry] : data.entries.byLabel)
            QCOMPARE(entry->content(), label);

        // Saved, and a second pass finds nothing.
        QCOMPARE(*DataIntegrityService{*data.context}.repair(true, normalize), qint64(0));
    }

    void unsavedRepairLeavesChangesForTheCaller() {
        // Three changes are expected: J's merge mark, the move of j1, and x losing its completion.
        Dataset data({"I 1 0 inbox - - s", "J 2 1 inbox - - s"}, {"j1 J todo 0", "x I text 1 c 5"});
        LogCapture logs;
        bool called = false;
        auto result =
            DataIntegrityService{*data.context}.repair(false, false, [&](QUuid, QUuid) { called = true; });
        QVERIFY(result.ok());
        QCOMPARE(*result, qint64(3));
        // With saving off, neither the merge callback nor the summary log may run, since these
        // changes can still be rolled back.
        QVERIFY(!called);
        QVERIFY(logs.lines().empty());
        QVERIFY(data.context->hasChanges());
        QCOMPARE(data.entries["j1"]->board(), data.boards["I"]);
        // Nothing reached the store.
        auto reader = data.container->makeContext();
        // A second context reads what was committed: J is still unmerged there, and x is still the
        // one completed entry.
        QCOMPARE(
            *reader->fetchCount(BoardFetch{BoardPredicate::isNotNull(BoardField::mergedIntoBoardID), {}, {}}),
            0);
        QCOMPARE(
            *reader->fetchCount(EntryFetch{EntryPredicate::equal(EntryField::isCompleted, true), {}, {}}), 1);
        data.context->rollback();
    }

    void readOnlyStoreIsRefusedWhateverSaveChangesSays() {
        // Declared first, so the directory is removed only after the containers that use its file
        // are gone.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ro.store"));
        {
            // The inner scope releases the writable container before the same file is opened again
            // with saving disabled.
            auto writable = *ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
            BoardTable boards;
            // A legacy Today board beside a real inbox gives the repair work to do, so the refusal
            // below cannot come from having nothing to change.
            boards.add(writable->mainContext(), {"Today 1 0 - - - s", "I 2 1 inbox - - s"});
            QVERIFY(writable->mainContext().save().ok());
        }
        ModelConfiguration configuration{QStringLiteral("Primary"), path};
        configuration.allowsSave = false;
        auto container = *ModelContainer::create(configuration);
        auto context = container->makeContext();
        for (const bool save : {false, true}) {
            auto result = DataIntegrityService{*context}.repair(save, true);
            QVERIFY(!result.ok());
            QVERIFY(result.error().is(EntryServiceError::readOnlyStore));
            QCOMPARE(result.error().errorDescription(), QStringLiteral("The local store is read-only."));
            QVERIFY(!context->hasChanges());
        }
    }

    void failedSaveRollsBackAndReportsNothing() {
        Dataset data({"I 1 0 inbox - - s", "J 2 1 inbox - - s"}, {"j1 J todo 0", "x I text 1 c 5"});
        data.boards["I"]->setName(QStringLiteral("Pending")); // an unrelated unsaved change goes too
        LogCapture logs;
        ReloadCounter reloads;
        SharedSchedulerScope scope(data.container);
        bool called = false;
        // Switched on only now, because the Dataset constructor needs a working save, and off
        // again right after the repair.
        failSaves(*data.container);
        auto result =
            DataIntegrityService{*data.context}.repair(true, true, [&](QUuid, QUuid) { called = true; });
        failSaves(*data.container, false);
        QVERIFY(!result.ok());
        QVERIFY(result.error().is(PersistenceError::engine));
        QVERIFY(!called);
        QCOMPARE(logs.count("Integrity repair could not be saved"), 1);
        // The failure message is the only line, so the success summary must not be written before
        // the save has succeeded.
        QCOMPARE(logs.lines().size(), 1u);
        QCOMPARE(reloads.count(), 0);
        QVERIFY(scope.scheduler().reconcileRequests().empty());
        QVERIFY(!data.context->hasChanges());
        QCOMPARE(data.boards["I"]->name(), QStringLiteral("I"));
        // The tables still hold the same objects, which show their stored values again after the
        // rollback: j1 is back on J, J has no merge mark, and x is completed.
        QCOMPARE(data.entries["j1"]->board(), data.boards["J"]);
        QCOMPARE(data.boards["J"]->mergedIntoBoardID(), std::nullopt);
        QVERIFY(data.entries["x"]->isCompleted());
    }

    void inconsistentEntries_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("found");
        QTest::newRow("consistent todo") << "e A todo 0 c 5 20240101" << false;
        QTest::newRow("open todo without time") << "e A todo 0" << false;
        QTest::newRow("todo with a schedule") << "e A todo 0 - - 20240101 100 200" << false;
        QTest::newRow("plain text") << "e A text 0" << false;
        QTest::newRow("completed text with due day") << "e A text 0 c 5 20240101" << true;
        QTest::newRow("text with start date only") << "e A text 0 - - - 100" << true;
        QTest::newRow("text with completion time only") << "e A text 0 - 5" << true;
        QTest::newRow("completed unknown type") << "e A Todo 0 c 5" << true;
        QTest::newRow("open todo with time") << "e A todo 0 - 5" << true;
        QTest::newRow("completed todo without time") << "e A todo 0 c" << true;
    }

    void inconsistentEntries() {
        QFETCH(QString, entry);
        QFETCH(bool, found);
        // The second round leaves the entry unsaved, so the query has to find pending inserts as
        // well as stored rows.
        for (const bool saved : {true, false}) {
            Dataset data({"A 1 0"}, {});
            data.entries.add(*data.context, data.boards, {entry});
            if (saved)
                QVERIFY(data.context->save().ok());
            auto hits = DataIntegrityService{*data.context}.inconsistentEntries();
            QVERIFY(hits.ok());
            QCOMPARE(data.entries.labelsOf(*hits), found ? QStringList{"e"} : QStringList{});
            data.context->rollback();
        }
    }
};

VARNIK_TEST_MAIN(IntegrityRepairTests)
#include "tst_integrity_repair.moc"
