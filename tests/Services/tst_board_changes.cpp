/*
 * Exercises BoardService against small stores: creating default boards, naming, decorating,
 * archiving, deleting and ordering boards, refusing objects the context cannot vouch for, and
 * undoing work when a save fails. A typical test writes its boards from short text specs, saves
 * them, takes a text snapshot of the store, calls the service and compares. Snapshots and many of
 * the later reads go through a second context, so they show what was saved and not what one
 * context holds in memory. Log, reload and scheduler recorders are created after the fixture is
 * saved, so they count only what the service call causes.
 */
#include "Models/BoardIcon.h"
#include "Models/BoardIconColor.h"
#include "ServiceFixtures.h"
#include "Services/BoardService.h"
#include "Shared/UuidText.h"
#include "Support/TestSupport.h"

#include <QTemporaryDir>

using namespace varnik;
using namespace varnik::test;

namespace {

// Everything the store holds, as text, read through a fresh context.
QStringList storeSnapshot(ModelContainer& container) {
    // A new context sees only saved data, so a change still pending in the test's own context does
    // not show up here. That is why tests pair this snapshot with a hasChanges() check.
    auto context = container.makeContext();
    QStringList lines;
    // Ordering by creation time and then by identifier keeps the lines in the same order on each
    // call, also when two boards share a creation time. Without it two snapshots of the same data
    // could differ.
    for (const Board* b :
         valueOf(context->fetch(BoardFetch{{}, {{BoardField::createdAt}, {BoardField::id}}, {}})))
        lines << QStringLiteral("board %1 %2 %3 %4 %5 %6 %7 %8 %9")
                     .arg(uuidText(b->id()), b->name())
                     .arg(b->sortOrder())
                     .arg(b->isArchived())
                     .arg(b->icon().value_or("-"), b->iconColor().value_or("-"),
                          b->systemIdentifier().value_or("-"))
                     .arg(b->updatedAt())
                     .arg(b->mergedIntoBoardID() ? uuidText(*b->mergedIntoBoardID()) : QStringLiteral("-"));
    // Entry lines hold the identifier, the owning board and the sort order. A test that cares
    // about an entry's text or deleted state has to check that itself.
    for (const Entry* e : valueOf(context->fetch(EntryFetch{{}, {{EntryField::id}}, {}})))
        lines << QStringLiteral("entry %1 %2 %3")
                     .arg(uuidText(e->id()), uuidText(e->board()->id()))
                     .arg(e->sortOrder());
    return lines;
}

// Common starting point: four active boards I, A, B and C with sort orders 0 to 3, and the
// archived board Z with 4. A holds three entries and B holds one; C and Z are empty, and several
// tests rely on these counts.
struct Store {
    // The container is declared first because the context's initializer uses it. Members are
    // destroyed in reverse order, so the context also goes away before this reference to the
    // container.
    std::shared_ptr<ModelContainer> container = memoryContainer();
    std::unique_ptr<ModelContext> context = container->makeContext();
    BoardTable boards;
    EntryTable entries;

    Store() {
        // The fields of a spec are label, creation time, sort order, system identifier, label of
        // the board merged into, "a" for archived, "s" for system, and identifier rank. A dash
        // skips a field and trailing ones may be left out. So "Z 5 4 - - a" is created at 5, has
        // sort order 4 and is archived.
        boards.add(*context, {"I 1 0 inbox - - s", "A 2 1", "B 3 2", "C 4 3", "Z 5 4 - - a"});
        entries.add(*context, boards,
                    {"a1 A todo 0 - - - - 9000", "a2 A text 1", "a3 A todo 2 c 10", "b1 B todo 0"});
        // The fixture must be saved, or fresh contexts would find an empty store. qFatal ends the
        // program here; a QVERIFY would only return from the constructor and let the test run on
        // with a broken fixture.
        if (!context->save())
            qFatal("cannot save the fixture");
    }
    // The service is built anew for each call and works on this store's context, so what it
    // changes can be seen directly through the boards and entries tables.
    BoardService service() const { return BoardService{*context}; }
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not run as a test
// but supplies the rows for the slot with the same name before the suffix.
class BoardChangeTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each data row. Calls such as moveBoard and sortBoardsByName take
    // no time argument, so a fixed clock keeps any time they read the same on every run.
    void init() {
        setClockForTesting([] { return Timestamp(1000); });
    }
    // Qt Test calls this even after a failed check, so the fixed clock does not outlive the row
    // that set it.
    void cleanup() { setClockForTesting(nullptr); }

    // --- Default boards ---

    void defaultBoards_data() {
        // Each row gives the boards at the start, whether one more board must appear, and the
        // state of the starting boards afterwards. A board that gets created is not listed in
        // "after"; the test checks it separately.
        QTest::addColumn<QStringList>("boards");
        QTest::addColumn<bool>("creates");
        QTest::addColumn<QStringList>("after"); // label name systemIdentifier isSystem
        QTest::newRow("empty store") << QStringList{} << true << QStringList{};
        QTest::newRow("other boards only") << QStringList{"W 1 0"} << true << QStringList{"W W - 0"};
        // A board with the identifier "today" is turned into the inbox in place: it gets the name
        // Inbox, the identifier inbox and the system flag, which it did not have before.
        QTest::newRow("non-system today board")
            << QStringList{"T 1 0 today"} << false << QStringList{"T Inbox inbox 1"};
        // With no identifier, a system board is recognised by its name. The row below does the
        // same for Today, which is renamed as well.
        QTest::newRow("system board named Inbox")
            << QStringList{"Inbox 1 0 - - - s"} << false << QStringList{"Inbox Inbox inbox 1"};
        QTest::newRow("legacy system Today")
            << QStringList{"Today 1 0 - - - s"} << false << QStringList{"Today Inbox inbox 1"};
        // The name match is exact, so "inbox" does not count as Inbox. The board stays as it was
        // and a new inbox is created beside it.
        QTest::newRow("name differs in case")
            << QStringList{"inbox 1 0 - - - s"} << true << QStringList{"inbox inbox - 1"};
        QTest::newRow("today and inbox both end as inbox")
            << QStringList{"T 1 0 today", "I 2 1 inbox"} << false
            << QStringList{"I I inbox 0", "T Inbox inbox 1"};
        // The board is merged into another one but still carries the inbox identifier, so no
        // second inbox is created.
        QTest::newRow("merged inbox still counts")
            << QStringList{"I 1 0 inbox x"} << false << QStringList{"I I inbox 0"};
    }

    void defaultBoards() {
        QFETCH(QStringList, boards);
        QFETCH(bool, creates);
        QFETCH(QStringList, after);
        auto container = memoryContainer();
        auto context = container->makeContext();
        BoardTable table;
        table.add(*context, boards);
        QVERIFY(context->save().ok());
        LogCapture logs;
        ReloadCounter reloads;

        // Reads the context's own objects, so calling it before and after the service shows what
        // changed on the starting boards.
        const auto states = [&] {
            QStringList result;
            for (const auto& [label, board] : table.byLabel)
                result << QStringLiteral("%1 %2 %3 %4")
                              .arg(label, board->name(), board->systemIdentifier().value_or("-"))
                              .arg(board->isSystem());
            return result;
        };
        const QStringList before = states();
        QVERIFY(BoardService{*context}.initializeDefaultBoards(777, true).ok());
        QVERIFY(!context->hasChanges());
        QCOMPARE(states(), after);
        auto reader = container->makeContext();
        auto all = valueOf(reader->fetch(BoardFetch{}));
        QCOMPARE(int(all.size()), boards.size() + (creates ? 1 : 0));
        if (creates) {
            // The fixture names each board after its label, so a name that is not a key of byLabel
            // belongs to the new board. In the row "name differs in case" the table holds "inbox"
            // and the new board is called "Inbox", which is enough to tell them apart.
            const auto it = std::find_if(all.begin(), all.end(), [&](const Board* b) {
                return !table.byLabel.count(b->name()) || b->name() == QLatin1String("Inbox");
            });
            QVERIFY(it != all.end());
            QCOMPARE((*it)->systemIdentifier().value_or(QString()), QStringLiteral("inbox"));
            QVERIFY((*it)->isSystem());
            // The inbox gets 0 even when another board was stored with that number, as W is in
            // "other boards only".
            QCOMPARE((*it)->sortOrder(), 0);
            QCOMPARE((*it)->createdAt(), 777.0);
            QCOMPARE((*it)->updatedAt(), 777.0);
        }
        // The condition reads as (creates || before != after) ? 1 : 0. The merged inbox row
        // creates nothing and changes nothing, so it expects 0 saves; the today row creates
        // nothing but changes T, so it expects 1.
        const int saves = creates || before != after ? 1 : 0;
        QCOMPARE(logs.count("Initialized default boards"), saves);
        QCOMPARE(reloads.count(), saves);

        // A second run finds nothing to do: no save, no log, no reload.
        QVERIFY(BoardService{*context}.initializeDefaultBoards(778, true).ok());
        // Both recorders keep counting across the two runs, so an unchanged total proves that the
        // second run added nothing.
        QCOMPARE(logs.count("Initialized default boards"), saves);
        QCOMPARE(reloads.count(), saves);
    }

    // With false as the second argument the new boards stay pending in the context. A fresh
    // context still counts 0, and the log line and the reload, which belong to the save, do not
    // happen.
    void defaultBoardsWithoutSavingLeaveChangesForTheCaller() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        LogCapture logs;
        ReloadCounter reloads;
        QVERIFY(BoardService{*context}.initializeDefaultBoards(5, false).ok());
        QVERIFY(context->hasChanges());
        QCOMPARE(*container->makeContext()->fetchCount(BoardFetch{}), 0);
        QCOMPARE(reloads.count(), 0);
        QVERIFY(!logs.contains("Initialized"));
        // The changes are left to the caller, which is this test, so it drops them before the
        // context goes away.
        context->rollback();
    }

    // --- Creation and names ---

    void createBoardTakesNextSortOrderOfVisibleBoards() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        BoardTable table;
        // The visible boards have the sort orders 3 (A), 7 (Z) and 1 (I), so the next one is 7 + 1
        // = 8. If M or D counted, the result would be 51 or 91.
        table.add(*context, {"A 1 3", "Z 2 7 - - a", "M 3 50 - A", "D 4 90 inbox A", "I 0 1 inbox"});
        QVERIFY(context->save().ok());
        LogCapture logs;
        auto created = BoardService{*context}.createBoard(QStringLiteral("  Plans \t"), 42);
        QVERIFY(created.ok());
        QCOMPARE((*created)->name(), QStringLiteral("Plans"));
        QCOMPARE((*created)->sortOrder(), 8); // archived counts, merged and hidden duplicates do not
        QCOMPARE((*created)->createdAt(), 42.0);
        QVERIFY(!(*created)->isSystem());
        QVERIFY(!context->hasChanges());
        QVERIFY(logs.contains("Created board with identifier"));
        // The log line speaks of an identifier, but the identifier itself must not appear in the
        // log.
        QVERIFY(!logs.contains(uuidText((*created)->id())));

        auto empty = memoryContainer();
        auto emptyContext = empty->makeContext();
        // With no boards there is no highest number to add to, and numbering starts at 0.
        QCOMPARE((*BoardService{*emptyContext}.createBoard(QStringLiteral("First"), 1))->sortOrder(), 0);
    }

    // Adding 1 to the largest qint64 would overflow, which is undefined for signed integers and in
    // practice tends to give a negative number that sorts first. The test only asks for a result
    // that is not negative and leaves the exact value open.
    void createBoardAtTheLargestSortOrderDoesNotWrap() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        BoardTable table;
        table.add(*context, {QStringLiteral("A 1 %1").arg(std::numeric_limits<qint64>::max())});
        QVERIFY(context->save().ok());
        auto created = BoardService{*context}.createBoard(QStringLiteral("B"), 2);
        QVERIFY(created.ok());
        QVERIFY((*created)->sortOrder() >= 0);
    }

    void badNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces, tabs, line breaks") << QStringLiteral(" \t\r\n  ");
        // These are white space outside ASCII: no-break space, ideographic space, em space and
        // line separator. Trimming only spaces, tabs and line breaks would let this name through
        // as if it had content.
        QTest::newRow("no-break and ideographic spaces") << QStringLiteral("\u00A0\u3000\u2003\u2028");
    }

    // Creating and renaming must apply the same rule. The name has to be refused before the
    // context is touched, so that nothing is left pending and no reload is sent.
    void badNames() {
        QFETCH(QString, name);
        Store store;
        const QStringList before = storeSnapshot(*store.container);
        ReloadCounter reloads;
        auto created = store.service().createBoard(name, 9);
        QVERIFY(!created.ok());
        QVERIFY(created.error().is(BoardServiceError::emptyName));
        const Status renamed = store.service().renameBoard(*store.boards["A"], name, 9);
        QVERIFY(renamed.error().is(BoardServiceError::emptyName));
        QVERIFY(!store.context->hasChanges());
        QCOMPARE(storeSnapshot(*store.container), before);
        QCOMPARE(reloads.count(), 0);
    }

    // Only the ends are trimmed. The ideographic space in front and the no-break space at the end
    // go, while the two spaces between the words stay.
    void namesKeepInnerWhiteSpaceAndLength() {
        Store store;
        QVERIFY(store.service()
                    .renameBoard(*store.boards["A"], QStringLiteral("\u3000 Two  words\u00A0"), 9)
                    .ok());
        QCOMPARE(store.boards["A"]->name(), QStringLiteral("Two  words"));
        // Board names have no length limit: a very long name is stored whole.
        const QString longName = QString(100000, QLatin1Char('x'));
        // The name is compared on a board fetched through another context, so the full 100000
        // characters must have gone through the store and not just stayed in memory.
        auto created = store.service().createBoard(longName, 9);
        QVERIFY(created.ok());
        auto reader = store.container->makeContext();
        auto stored =
            reader->fetch(BoardFetch{BoardPredicate::equal(BoardField::id, (*created)->id()), {}, {}});
        QCOMPARE(stored->front()->name(), longName);
    }

    // A system board named Inbox without an identifier is known as the inbox only by its name.
    // Renaming it must therefore write the identifier first, or a later initializeDefaultBoards
    // would no longer recognise it and would add a second inbox. Other is a system board too but
    // gets no identifier.
    void renamingSystemBoards() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        BoardTable table;
        table.add(*context, {"Inbox 1 0 - - - s", "Other 2 1 - - - s", "I 3 2 inbox - - s"});
        QVERIFY(context->save().ok());
        const BoardService service{*context};
        QVERIFY(service.renameBoard(*table["Inbox"], QStringLiteral("Start"), 5).ok());
        QCOMPARE(table["Inbox"]->systemIdentifier(), std::optional<QString>("inbox"));
        QVERIFY(service.renameBoard(*table["Other"], QStringLiteral("Else"), 5).ok());
        QCOMPARE(table["Other"]->systemIdentifier(), std::nullopt);
        QVERIFY(service.renameBoard(*table["I"], QStringLiteral("Post"), 6).ok());
        QCOMPARE(table["I"]->name(), QStringLiteral("Post"));
        QCOMPARE(table["I"]->updatedAt(), 6.0);
        // A system board may be renamed, but that does not make it an ordinary board: archiving it
        // is still refused.
        QVERIFY(service.setArchived(true, *table["I"], 7).error().is(BoardServiceError::protectedBoard));
    }

    // --- Decoration ---

    void decorationValues_data() {
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("icon from the table") << true << rawValue(BoardIcon::star) << true;
        // Values are matched exactly against the table, so neither upper case nor an extra space
        // is corrected. The value has to be one that rawValue gives.
        QTest::newRow("icon: letter case differs") << true << rawValue(BoardIcon::star).toUpper() << false;
        QTest::newRow("icon: trailing space")
            << true << rawValue(BoardIcon::star) + QLatin1Char(' ') << false;
        // Icons and colours have separate tables. "blue" is refused as an icon, and below an icon
        // name is refused as a colour.
        QTest::newRow("icon: colour name") << true << QStringLiteral("blue") << false;
        QTest::newRow("icon: empty") << true << QString() << false;
        QTest::newRow("colour from the table") << false << rawValue(BoardIconColor::teal) << true;
        QTest::newRow("colour: capitalised") << false << QStringLiteral("Teal") << false;
        QTest::newRow("colour: icon name") << false << rawValue(BoardIcon::star) << false;
        QTest::newRow("colour: unknown") << false << QStringLiteral("magenta") << false;
    }

    void decorationValues() {
        QFETCH(bool, icon);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        Store store;
        const QStringList before = storeSnapshot(*store.container);
        Board& board = *store.boards["A"];
        const Status status =
            icon ? store.service().setIcon(value, board, 50) : store.service().setIconColor(value, board, 50);
        QCOMPARE(status.ok(), accepted);
        if (accepted) {
            QCOMPARE(icon ? board.icon() : board.iconColor(), std::optional<QString>(value));
            QCOMPARE(board.updatedAt(), 50.0);
        } else {
            QVERIFY(status.error().is(icon ? BoardServiceError::invalidIcon
                                           : BoardServiceError::invalidIconColor));
            // A refused value must leave the whole store as it was, including the board's update
            // time.
            QCOMPARE(storeSnapshot(*store.container), before);
        }
        QVERIFY(!store.context->hasChanges());

        // The table is checked before the board: a board of another context still gets the value error.
        auto other = store.container->makeContext();
        // The fetch has no order, so this may be any of the boards. It only matters that the
        // object belongs to another context.
        Board* foreign = other->fetch(BoardFetch{})->front();
        const Status foreignStatus = icon ? store.service().setIcon(value, *foreign, 50)
                                          : store.service().setIconColor(value, *foreign, 50);
        // With "teal" the value passes and the foreign board is then refused with
        // entryUnavailable; with "magenta" the error stays invalidIconColor. Each branch is
        // wrapped in Error because the two enumerations are different types.
        const Error expected = accepted ? Error(EntryServiceError::entryUnavailable)
                               : icon   ? Error(BoardServiceError::invalidIcon)
                                        : Error(BoardServiceError::invalidIconColor);
        QVERIFY(foreignStatus.error() == expected);
    }

    // Passing no value is allowed and skips the table check. The time is stamped on each call:
    // clearing the icon gives 11, and clearing a colour that this test never set still gives 12.
    void clearingDecorationStampsTheBoard() {
        Store store;
        Board& board = *store.boards["A"];
        QVERIFY(store.service().setIcon(rawValue(BoardIcon::book), board, 10).ok());
        QVERIFY(store.service().setIcon(std::nullopt, board, 11).ok());
        QCOMPARE(board.icon(), std::nullopt);
        QCOMPARE(board.updatedAt(), 11.0);
        QVERIFY(store.service().setIconColor(std::nullopt, board, 12).ok());
        QCOMPARE(board.updatedAt(), 12.0);
    }

    // --- Archiving and deletion ---

    void archivingRequestsReconciliation() {
        Store store;
        // The scheduler is shared for this store's container, which is what lets the service reach
        // it. Each request is recorded with the container it was made for.
        SharedSchedulerScope scope(store.container);
        ReloadCounter reloads;
        Board& board = *store.boards["A"];
        QVERIFY(store.service().setArchived(true, board, 20).ok());
        QVERIFY(board.isArchived());
        QVERIFY(
            store.service().setArchived(true, board, 21).ok()); // unchanged value: still stamped and saved
        QCOMPARE(board.updatedAt(), 21.0);
        // Two archive calls give two entries with the same container. Requests are not merged,
        // even though the second call did not change the value.
        QCOMPARE(scope.scheduler().reconcileRequests(),
                 (std::vector<ModelContainer*>{store.container.get(), store.container.get()}));
        QCOMPARE(reloads.count(), 2);
        QVERIFY(store.service().setArchived(false, board, 22).ok());
        QVERIFY(!board.isArchived());
    }

    // Either mark is enough to protect a board: any system identifier, not only inbox, or the
    // system flag alone.
    void protectedBoards_data() {
        QTest::addColumn<QString>("spec");
        QTest::newRow("inbox") << "P 1 0 inbox - - s";
        QTest::newRow("identifier without system flag") << "P 1 0 inbox";
        QTest::newRow("system flag without identifier") << "P 1 0 - - - s";
        QTest::newRow("other identifier") << "P 1 0 other";
    }

    // Archiving and deleting are refused with the same error, and the saved data and the context
    // stay unchanged.
    void protectedBoards() {
        QFETCH(QString, spec);
        auto container = memoryContainer();
        auto context = container->makeContext();
        BoardTable table;
        table.add(*context, {spec});
        QVERIFY(context->save().ok());
        const QStringList before = storeSnapshot(*container);
        const BoardService service{*context};
        QVERIFY(service.setArchived(true, *table["P"], 5).error().is(BoardServiceError::protectedBoard));
        QVERIFY(service.deleteBoard(*table["P"]).error().is(BoardServiceError::protectedBoard));
        QCOMPARE(storeSnapshot(*container), before);
        QVERIFY(!context->hasChanges());
    }

    void deletionWithdrawsRemindersOfEveryEntry() {
        Store store;
        SharedSchedulerScope scope(store.container);
        LogCapture logs;
        // The identifiers are read before the deletion, because the entries are deleted together
        // with their board.
        const QUuid a1 = store.entries["a1"]->id();
        const QUuid a2 = store.entries["a2"]->id();
        const QUuid a3 = store.entries["a3"]->id();
        QVERIFY(store.service().deleteBoard(*store.boards["A"]).ok());
        QSet<QString> withdrawn;
        for (const QStringList& call : scope.scheduler().cancelledRequests()) {
            QCOMPARE(call.size(), 1);
            withdrawn.insert(call.front());
        }
        QCOMPARE(scope.scheduler().cancelledRequests().size(), 3u);
        QCOMPARE(withdrawn, (QSet<QString>{reminderRequestIdentifier(a1), reminderRequestIdentifier(a2),
                                           reminderRequestIdentifier(a3)}));
        QCOMPARE(scope.scheduler().reconcileRequests().size(), 1u);
        QVERIFY(logs.contains("Deleted board with identifier"));
        auto reader = store.container->makeContext();
        // Five boards less A leaves 4, and four entries less the three of A leaves 1, the entry of
        // B.
        QCOMPARE(*reader->fetchCount(BoardFetch{}), 4);
        QCOMPARE(*reader->fetchCount(EntryFetch{}), 1);
    }

    // Z is archived and has no entries, so there is nothing to withdraw, but the deletion still
    // asks for one reconciliation.
    void deletingAnEmptyOrArchivedBoard() {
        Store store;
        SharedSchedulerScope scope(store.container);
        QVERIFY(store.service().deleteBoard(*store.boards["Z"]).ok());
        QVERIFY(scope.scheduler().cancelledRequests().empty());
        QCOMPARE(scope.scheduler().reconcileRequests().size(), 1u);
    }

    // The scheduler may only be used when it serves the container the board lives in. Neither a
    // missing container nor a different one may stop the deletion itself.
    void deletionWithoutMatchingSchedulerTouchesNoReminders() {
        Store store;
        auto otherContainer = memoryContainer();
        for (const bool withContainer : {false, true}) {
            SharedSchedulerScope scope(withContainer ? otherContainer : nullptr);
            LogCapture logs;
            // Each pass needs its own board, since the first pass deletes C. B holds an entry, so
            // the pass with the other container has a reminder that could wrongly be withdrawn.
            Board& board = *store.boards[withContainer ? "B" : "C"];
            QVERIFY(store.service().deleteBoard(board).ok());
            QVERIFY(scope.scheduler().cancelledRequests().empty());
            QVERIFY(scope.scheduler().reconcileRequests().empty());
            QVERIFY(logs.contains("Deleted board with identifier"));
        }
    }

    void deletionSparesABoardWithTheSameIdentifier() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        BoardTable table;
        // Both boards have rank 7 and so the same identifier. A deletion that looked up boards or
        // entries by identifier would hit both, so it has to follow the given object and its own
        // entries.
        table.add(*context, {"A 1 0 - - - - 7", "Twin 2 1 - - - - 7"});
        EntryTable entries;
        entries.add(*context, table, {"a A text 0", "t Twin todo 0"});
        QVERIFY(context->save().ok());
        QCOMPARE(table["A"]->id(), table["Twin"]->id());
        SharedSchedulerScope scope(container);
        QVERIFY(BoardService{*context}.deleteBoard(*table["A"]).ok());
        QCOMPARE(scope.scheduler().cancelledRequests(),
                 (std::vector<QStringList>{{reminderRequestIdentifier(entries["a"]->id())}}));
        auto reader = container->makeContext();
        auto left = *reader->fetch(EntryFetch{});
        QCOMPARE(left.size(), 1u);
        // The fixture uses the label as the entry's content, so "t" shows that the entry of Twin
        // is the one that is left.
        QCOMPARE(left.front()->content(), QStringLiteral("t"));
        QVERIFY(!entries["t"]->isDeleted());
        QCOMPARE(table["Twin"]->storedEntries().size(), 1u);
    }

    // --- Ownership ---

    void ownership_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("deleted by another writer") << "deleted";
        QTest::newRow("deleted while a twin with its identifier remains") << "twin";
        QTest::newRow("merged by another writer") << "merged";
        QTest::newRow("board of another context") << "foreign";
        QTest::newRow("inserted and never saved") << "unsaved";
    }

    void ownership() {
        QFETCH(QString, situation);
        // The store has to be a real file so that two containers can open it. The directory is
        // declared first and therefore removed last, after the contexts and containers that use
        // the file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("boards.store"));
        auto container = *ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
        auto context = container->makeContext();
        BoardTable table;
        table.add(*context, {"I 1 0 inbox - - s", "A 2 1 - - - - 7", "B 3 2"});
        QVERIFY(context->save().ok());
        Board* target = table["A"];

        // Another process on the same file.
        auto elsewhere = *ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
        auto other = elsewhere->makeContext();
        // Sorted by creation time the boards are I (1), A (2) and B (3), so index 1 is A and index
        // 2 is B in the code below.
        auto seen = *other->fetch(BoardFetch{{}, {{BoardField::createdAt}}, {}});
        std::unique_ptr<ModelContext> foreignContext;
        if (situation == QLatin1String("deleted") || situation == QLatin1String("twin")) {
            // The twin takes over the identifier of the deleted board. Looking up the identifier
            // alone would find a board and write to the wrong one.
            if (situation == QLatin1String("twin"))
                other->insert(std::make_unique<Board>(target->id(), QStringLiteral("Twin"), 9, 9, 9));
            other->remove(seen.at(1));
            QVERIFY(other->save().ok());
        } else if (situation == QLatin1String("merged")) {
            seen.at(1)->setMergedIntoBoardID(seen.at(2)->id());
            QVERIFY(other->save().ok());
        } else if (situation == QLatin1String("foreign")) {
            // The same saved board, but as an object of another context over the same container.
            foreignContext = container->makeContext();
            target = (*foreignContext->fetch(BoardFetch{{}, {{BoardField::createdAt}}, {}})).at(1);
        } else if (situation == QLatin1String("unsaved")) {
            target =
                context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("New"), 9, 9, 9));
        }
        // Taken after the other writer has saved, so the comparison at the end shows only what the
        // service calls did.
        const QStringList before = storeSnapshot(*container);
        ReloadCounter reloads;
        const BoardService service{*context};
        // The QVERIFY inside the lambda returns only from the lambda. A failed check marks the
        // test as failed, but the calls after it still run.
        const auto check = [&](const Status& status) {
            QVERIFY(!status.ok());
            QVERIFY2(status.error().is(EntryServiceError::entryUnavailable),
                     qPrintable(status.error().domain()));
        };
        check(service.renameBoard(*target, QStringLiteral("X"), 5));
        check(service.setIcon(rawValue(BoardIcon::star), *target, 5));
        check(service.setIconColor(rawValue(BoardIconColor::red), *target, 5));
        check(service.setArchived(true, *target, 5));
        check(service.deleteBoard(*target));
        // For the unsaved and foreign cases target is not table["A"], and this list would name
        // only saved boards of the context itself. It would then be a valid order and not show the
        // situation.
        if (situation != QLatin1String("unsaved") && situation != QLatin1String("foreign"))
            check(service.reorderBoards({table["I"], table["B"], table["A"]}, 5));
        QCOMPARE(storeSnapshot(*container), before);
        QCOMPARE(reloads.count(), 0);
        // The new board is the test's own pending insert. It has to be dropped first, or
        // hasChanges() would report it instead of something the service left behind.
        if (situation == QLatin1String("unsaved"))
            context->rollback();
        QVERIFY(!context->hasChanges());
    }

    void readOnlyStoreIsReportedFirst() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ro.store"));
        {
            // The inner block creates the file with one board and closes this container before the
            // same path is opened again without saving.
            auto writable = *ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
            BoardTable table;
            table.add(writable->mainContext(), {"A 1 0"});
            QVERIFY(writable->mainContext().save().ok());
        }
        ModelConfiguration configuration{QStringLiteral("Primary"), path};
        configuration.allowsSave = false;
        auto container = *ModelContainer::create(configuration);
        auto context = container->makeContext();
        Board* board = context->fetch(BoardFetch{})->front();
        auto foreignContext = container->makeContext();
        Board* foreign = foreignContext->fetch(BoardFetch{})->front();
        const BoardService service{*context};
        // The foreign board would otherwise give entryUnavailable. Getting readOnlyStore for it
        // too shows that the store is checked before the board.
        for (Board* b : {board, foreign}) {
            QVERIFY(
                service.renameBoard(*b, QStringLiteral("X"), 1).error().is(EntryServiceError::readOnlyStore));
            QVERIFY(service.setArchived(true, *b, 1).error().is(EntryServiceError::readOnlyStore));
            QVERIFY(service.deleteBoard(*b).error().is(EntryServiceError::readOnlyStore));
        }
        QVERIFY(service.reorderBoards({board}, 1).error().is(EntryServiceError::readOnlyStore));
        QVERIFY(!context->hasChanges());
    }

    // --- Ordering ---

    void reorderBoards() {
        Store store;
        store.boards.add(*store.context, {"Y 6 9 - - a", "M 7 20 - A", "D 8 30 inbox I - s"});
        QVERIFY(store.context->save().ok());
        ReloadCounter reloads;
        auto& b = store.boards;
        // The list names the four active boards only. They get 0 to 3 by position, then Z (4) and
        // Y (9) move up to 4 and 5 in their old order.
        QVERIFY(store.service().reorderBoards({b["C"], b["A"], b["I"], b["B"]}, 77).ok());
        QCOMPARE(b["C"]->sortOrder(), 0);
        QCOMPARE(b["A"]->sortOrder(), 1);
        QCOMPARE(b["I"]->sortOrder(), 2);
        QCOMPARE(b["B"]->sortOrder(), 3);
        QCOMPARE(b["Z"]->sortOrder(), 4); // archived follow in board order
        QCOMPARE(b["Y"]->sortOrder(), 5);
        QCOMPARE(b["M"]->sortOrder(), 20); // hidden boards keep their numbers
        QCOMPARE(b["D"]->sortOrder(), 30);
        QCOMPARE(b["C"]->updatedAt(), 77.0);
        QVERIFY(!store.context->hasChanges());
        QCOMPARE(reloads.count(), 1);

        // Already in place: nothing touched, still saved and reloaded.
        const Timestamp stamped = b["A"]->updatedAt();
        QVERIFY(store.service().reorderBoards({b["C"], b["A"], b["I"], b["B"]}, 78).ok());
        QCOMPARE(b["A"]->updatedAt(), stamped);
        QCOMPARE(reloads.count(), 2);
    }

    // An order is accepted only if it names each active board exactly once; otherwise the caller
    // worked from an outdated list.
    void staleReorderLists_data() {
        QTest::addColumn<QStringList>("order");
        QTest::newRow("one missing") << QStringList{"I", "A", "B"};
        // Four items for four active boards, so comparing the sizes is not enough: C is missing
        // and B stands twice.
        QTest::newRow("one twice") << QStringList{"I", "A", "B", "B"};
        QTest::newRow("archived board") << QStringList{"I", "A", "B", "Z"};
        // All four active boards are present here, and the archived Z among them still makes the
        // list invalid.
        QTest::newRow("archived instead of active") << QStringList{"I", "A", "B", "Z", "C"};
    }

    void staleReorderLists() {
        QFETCH(QStringList, order);
        Store store;
        std::vector<Board*> list;
        for (const QString& label : order)
            list.push_back(store.boards[label]);
        const QStringList before = storeSnapshot(*store.container);
        ReloadCounter reloads;
        QVERIFY(store.service().reorderBoards(list, 5).error().is(EntryServiceError::entryUnavailable));
        QCOMPARE(storeSnapshot(*store.container), before);
        QVERIFY(!store.context->hasChanges());
        QCOMPARE(reloads.count(), 0);
    }

    void moveBoard_data() {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first after last") << "I"
                                          << "C" << true << QStringList{"A", "B", "C", "I", "Z"};
        QTest::newRow("last before first") << "C"
                                           << "I" << false << QStringList{"C", "I", "A", "B", "Z"};
        QTest::newRow("onto itself") << "B"
                                     << "B" << true << QStringList{"I", "A", "B", "C", "Z"};
    }

    void moveBoard() {
        QFETCH(QString, moved);
        QFETCH(QString, anchor);
        QFETCH(bool, after);
        QFETCH(QStringList, expected);
        Store store;
        ReloadCounter reloads;
        QVERIFY(store.service()
                    .moveBoard(store.boards[moved]->id(), store.boards[anchor]->id(),
                               after ? EntryPlacement::after : EntryPlacement::before)
                    .ok());
        QCOMPARE(store.boards.labelsOf(*store.service().boards()), expected);
        // Moving a board onto itself succeeds without a reload, unlike a reorder into the same
        // order, which still reloads.
        QCOMPARE(reloads.count(), moved == anchor ? 0 : 1);
    }

    void moveBoardWithUnavailableSides() {
        Store store;
        const QUuid archived = store.boards["Z"]->id();
        const QUuid unknown = QUuid::createUuid();
        const QUuid a = store.boards["A"]->id();
        // Either side may be the unavailable one. The last pair has the same archived board on
        // both sides, so the shortcut for a move onto itself must not come before the check that
        // the board can be moved.
        for (const auto& [m, t] : {std::pair{archived, a}, std::pair{a, archived}, std::pair{unknown, a},
                                   std::pair{a, unknown}, std::pair{archived, archived}})
            QVERIFY(store.service()
                        .moveBoard(m, t, EntryPlacement::before)
                        .error()
                        .is(EntryServiceError::entryUnavailable));
        QVERIFY(!store.context->hasChanges());
    }

    void sortBoardsByName() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        BoardTable table;
        // The higher ranked "Same" comes first in the old order, so a result with rank 8 first
        // cannot come from keeping that order.
        table.add(*context,
                  {"b 1 0", "Same 2 1 - - - - 9", "a10 3 2", "Same 4 3 - - - - 8", "a9 5 4", "C 6 5"});
        QVERIFY(context->save().ok());
        // Two boards named "Same": identify them by their identifier rank.
        const QUuid lowSame = rankedId(8);
        const auto names = [&] {
            QStringList result;
            for (const Board* b : valueOf(BoardService{*context}.boards()))
                result << (b->name() == QLatin1String("Same") ? (b->id() == lowSame ? "Same8" : "Same9")
                                                              : b->name());
            return result;
        };
        QVERIFY(BoardService{*context}.sortBoardsByName(true).ok());
        // Digits compare as numbers, so a9 comes before a10, and case is ignored, so b comes
        // before C. Plain character order would give C, Same, Same, a10, a9, b.
        QCOMPARE(names(), (QStringList{"a9", "a10", "b", "C", "Same8", "Same9"}));
        QVERIFY(BoardService{*context}.sortBoardsByName(false).ok());
        // Descending order turns the names around but not the ties: the two boards named Same stay
        // in ascending order of identifier.
        QCOMPARE(names(), (QStringList{"Same8", "Same9", "C", "b", "a10", "a9"}));
    }

    // --- Failed saves ---

    void failedSave_data() {
        // The row name is also the value that failedSave compares to choose its call, so a new
        // operation needs both a name here and a branch there.
        QTest::addColumn<QString>("operation");
        for (const char* op : {"initializeDefaultBoards", "createBoard", "renameBoard", "setIcon",
                               "setIconColor", "setArchived", "restoreArchived", "deleteBoard",
                               "reorderBoards", "moveBoard", "sortBoardsByName"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }

    void failedSave() {
        QFETCH(QString, operation);
        Store store;
        // In the normal fixture the inbox is already complete, so initializeDefaultBoards would
        // save nothing and the forced failure would never be reached.
        if (operation == QLatin1String("initializeDefaultBoards")) {
            // Something to do: the Inbox is a legacy Today board.
            store.boards["I"]->setSystemIdentifier(QStringLiteral("today"));
            QVERIFY(store.context->save().ok());
        }
        SharedSchedulerScope scope(store.container);
        const QStringList before = storeSnapshot(*store.container);
        Board& a = *store.boards["A"];
        Board& z = *store.boards["Z"];
        // These values come from the live objects. The snapshot covers the saved data, but the
        // rollback must also restore the objects that callers still hold.
        const bool wasArchived = a.isArchived();
        const Timestamp wasUpdated = a.updatedAt();
        LogCapture logs;
        ReloadCounter reloads;
        failSaves(*store.container);

        const BoardService service = store.service();
        auto& b = store.boards;
        // A default Status means success, so an operation name without a branch below is caught by
        // the first check after the calls.
        Status status;
        if (operation == QLatin1String("initializeDefaultBoards"))
            status = service.initializeDefaultBoards(5, true);
        else if (operation == QLatin1String("createBoard"))
            status = [&]() -> Status {
                // createBoard returns a board or an error, so only the error is carried over to
                // fit the Status of the other operations.
                auto r = service.createBoard(QStringLiteral("New"), 5);
                return r ? Status() : r.error();
            }();
        else if (operation == QLatin1String("renameBoard"))
            status = service.renameBoard(a, QStringLiteral("New"), 5);
        else if (operation == QLatin1String("setIcon"))
            status = service.setIcon(rawValue(BoardIcon::star), a, 5);
        else if (operation == QLatin1String("setIconColor"))
            status = service.setIconColor(rawValue(BoardIconColor::red), a, 5);
        else if (operation == QLatin1String("setArchived"))
            status = service.setArchived(true, a, 5);
        else if (operation == QLatin1String("restoreArchived"))
            status = service.setArchived(false, z, 5);
        else if (operation == QLatin1String("deleteBoard"))
            status = service.deleteBoard(a);
        else if (operation == QLatin1String("reorderBoards"))
            status = service.reorderBoards({b["C"], b["B"], b["A"], b["I"]}, 5);
        else if (operation == QLatin1String("moveBoard"))
            status = service.moveBoard(a.id(), b["C"]->id(), EntryPlacement::after);
        else if (operation == QLatin1String("sortBoardsByName"))
            status = service.sortBoardsByName(false);
        failSaves(*store.container, false);

        QVERIFY(!status.ok());
        QVERIFY(status.error().is(PersistenceError::engine));
        QCOMPARE(logs.count("Board persistence failed; rolled back"), 1);
        QCOMPARE(logs.lines().size(), 1u); // no success line
        QCOMPARE(reloads.count(), 0);
        // The scheduler may be told only after the save has succeeded. Otherwise reminders would
        // be withdrawn for entries that still exist after the rollback.
        QVERIFY(scope.scheduler().reconcileRequests().empty());
        QVERIFY(scope.scheduler().cancelledRequests().empty());
        QVERIFY(!store.context->hasChanges());
        QCOMPARE(storeSnapshot(*store.container), before);
        QCOMPARE(a.isArchived(), wasArchived);
        QCOMPARE(a.updatedAt(), wasUpdated);
        QVERIFY(z.isArchived());
        // This matters most for deleteBoard: the rollback must bring back the same object with its
        // three entries still attached.
        QVERIFY(!a.isDeleted());
        QCOMPARE(a.storedEntries().size(), 3u);
        QCOMPARE(store.boards.labelsOf(*service.boards()), (QStringList{"I", "A", "B", "C", "Z"}));
    }

    // The rollback covers the whole context, not just the service's own change. The pending name
    // of B is lost along with the failed rename of A, so a caller should save its own edits before
    // calling the service.
    void failedSaveDiscardsUnrelatedChangesOfTheContext() {
        Store store;
        store.boards["B"]->setName(QStringLiteral("Pending"));
        failSaves(*store.container);
        QVERIFY(!store.service().renameBoard(*store.boards["A"], QStringLiteral("New"), 5).ok());
        failSaves(*store.container, false);
        QCOMPARE(store.boards["B"]->name(), QStringLiteral("B"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// after it. Without that the meta-object code would be missing when linking.
VARNIK_TEST_MAIN(BoardChangeTests)
#include "tst_board_changes.moc"
