/*
 * Qt tests that drive model contexts over a store and check what one context, a second context and
 * the tables each see. Most open an in-memory container, insert boards and entries through one
 * context, save, then read back through another context, since objects of the writing context
 * would show unsaved values too. Objects are handed over as unique pointers and used afterwards
 * through the raw pointer that insert returns. The remaining tests go below or beside the
 * contexts: kept SQL statements, change history, the write lock and stores on disk.
 */
#include "Models/Board.h"
#include "Models/Entry.h"
#include "Persistence/Database.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/ModelContext.h"
#include "Persistence/PersistenceError.h"
#include "Support/TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <map>

using namespace varnik;

namespace {
// Gives a test its own store with no file behind it. A failure ends the program through qFatal,
// because QVERIFY returns without a value and so cannot be used in a function that returns one.
std::shared_ptr<ModelContainer> memoryContainer() {
    ModelConfiguration configuration;
    configuration.isStoredInMemoryOnly = true;
    auto container = ModelContainer::create(configuration);
    if (!container)
        qFatal("cannot open an in-memory store");
    return *container;
}

// Matches on the board's identifier, not on its row, so boards that share an identifier are read
// together. The last field is the limit, and empty means none.
EntryFetch entriesOf(const QUuid& boardId) {
    return EntryFetch{EntryPredicate::equal(EntryField::boardID, boardId), standardEntryOrder(), {}};
}
} // namespace

// Qt Test runs each private slot as one test, and a slot whose name ends in _data feeds rows to
// the slot of the same name. The tests share no members, so their order does not matter.
class ModelContextTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A kept statement still being stepped is never handed out again: a query of the same form run meanwhile
    // (a fetch inside another's rows) reads with a statement of its own, and the first goes on unharmed.
    void keptStatementInUseIsNotShared() {
        auto db = Database::open(QString(), Database::Mode::memory);
        QVERIFY(db);
        QVERIFY((*db)->exec("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3);"));
        const QByteArray sql = "SELECT n FROM t WHERE n >= ? ORDER BY n";
        // Bound to 1, this statement has the rows 1, 2 and 3 to give. It is left standing on the
        // first while the block below asks for the same SQL text.
        auto outer = (*db)->cached(sql);
        QVERIFY(outer);
        outer->bind(1, qint64(1));
        QVERIFY(*outer->step());
        QCOMPARE(outer->int64(0), 1);
        {
            // Same text, so a lookup by SQL alone would find the statement above. Binding 3 to
            // that one would disturb its rows, which the checks after this block would show.
            auto inner = (*db)->cached(sql);
            QVERIFY(inner);
            inner->bind(1, qint64(3));
            QVERIFY(*inner->step());
            QCOMPARE(inner->int64(0), 3);
            // A step yields false once the rows run out. Only n = 3 satisfies n >= 3, so the
            // second step ends the inner query.
            QVERIFY(!*inner->step());
        }
        // Goes on at 2, straight after the 1 read before the inner query, which shows that neither
        // the binding nor the position was touched.
        QVERIFY(*outer->step());
        QCOMPARE(outer->int64(0), 2);
        QVERIFY(*outer->step());
        QCOMPARE(outer->int64(0), 3);
    }

    void identityMapGivesOneObjectPerRecordPerContext() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        Board* board = context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Work")));
        QVERIFY(context->save().ok());

        auto reader = container->makeContext();
        auto first = reader->fetch(BoardFetch{});
        // A second fetch of another form, by identifier and with a limit of 1, so that the shared
        // object cannot come from repeating the same query.
        auto second = reader->fetch(BoardFetch{BoardPredicate::equal(BoardField::id, board->id()), {}, 1});
        QVERIFY(first.ok() && second.ok());
        QCOMPARE(first->size(), 1u);
        // Compares pointers, not values: two equal copies of the record would fail here.
        QCOMPARE(first->front(), second->front());
        QVERIFY(first->front() != board); // another context, another object
        QCOMPARE(first->front()->modelContext(), reader.get());
    }

    void contextsAreIsolatedUntilSave() {
        auto container = memoryContainer();
        auto writer = container->makeContext();
        Board* board = writer->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("A")));
        QVERIFY(writer->save().ok());

        // Changed in the writer's memory only. The store still holds "A", and that is what the
        // reader must get.
        board->setName(QStringLiteral("Renamed"));
        auto reader = container->makeContext();
        auto seen = reader->fetch(BoardFetch{});
        QVERIFY(seen.ok());
        QCOMPARE(seen->front()->name(), QStringLiteral("A"));

        QVERIFY(writer->save().ok());
        // A new context is needed to see the rename, because the reader already holds an object
        // for this board.
        auto fresh = container->makeContext();
        QCOMPARE(fresh->fetch(BoardFetch{})->front()->name(), QStringLiteral("Renamed"));
        // An object already read keeps the value its context saw.
        QCOMPARE(seen->front()->name(), QStringLiteral("A"));
    }

    void fetchSeesUnsavedInsertsChangesAndDeletions() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        Board* board = context->insert(std::make_unique<Board>());
        // The sort order equals the loop index, so at(0) to at(4) below are the entries "0" to "4"
        // in that order.
        for (int i = 0; i < 5; ++i) {
            auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, QString::number(i));
            entry->setSortOrder(i);
            entry->setBoard(board);
            context->insert(std::move(entry));
        }
        QVERIFY(context->save().ok());

        auto fetched = context->fetch(entriesOf(board->id()));
        QVERIFY(fetched.ok());
        QCOMPARE(fetched->size(), 5u);
        Entry* first = fetched->at(0);
        Entry* last = fetched->at(4);

        // Unsaved: delete one, complete one, move the last to the front, insert a new one.
        context->remove(fetched->at(1));
        fetched->at(2)->setIsCompleted(true);
        // Below the lowest saved order, 0, so this entry has to move from last place to first
        // although the store still has it at 4.
        last->setSortOrder(-1);
        auto added = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, QStringLiteral("new"));
        added->setSortOrder(10);
        added->setBoard(board);
        Entry* addedRaw = context->insert(std::move(added));

        // Both conditions are touched by unsaved edits: the completed entry stops matching, and
        // the new one matches without having a row yet.
        const auto open = EntryPredicate::equal(EntryField::boardID, board->id()) &&
                          EntryPredicate::equal(EntryField::isCompleted, false);
        auto active = context->fetch(EntryFetch{open, standardEntryOrder(), {}});
        QVERIFY(active.ok());
        // Orders after the edits: last -1, "0" 0, "3" 3 and the new one 10. Entry "1" is deleted
        // and "2" completed, which leaves four.
        QCOMPARE(active->size(), 4u);
        QCOMPARE(active->front(), last);
        QCOMPARE(active->at(1), first);
        QCOMPARE(active->back(), addedRaw);
        // The count has to take in the same unsaved changes as the fetch. Counting rows in the
        // store alone would give 5.
        QCOMPARE(*context->fetchCount(EntryFetch{open, {}, {}}), 4);

        // The limit has to apply after unsaved changes are merged in. By the store's own order the
        // first two open entries would be "0" and "1", but the right answer starts with the moved
        // one.
        auto limited = context->fetch(EntryFetch{open, standardEntryOrder(), 2});
        QCOMPARE(limited->size(), 2u);
        QCOMPARE(limited->front(), last);

        // Another context sees none of it.
        auto other = container->makeContext();
        // The five saved entries are all still open in the store, so the same predicate matches 5
        // here and 4 in the editing context.
        QCOMPARE(*other->fetchCount(EntryFetch{open, {}, {}}), 5);
    }

    void rollbackDiscardsInsertsChangesAndDeletions() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        Board* board = context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Keep")));
        auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::text, QStringLiteral("saved"));
        entry->setBoard(board);
        Entry* saved = context->insert(std::move(entry));
        QVERIFY(context->save().ok());

        board->setName(QStringLiteral("Changed"));
        saved->setContent(QStringLiteral("edited"));
        // The saved entry has no rich text, so rolling back must return this to no value, not to
        // an empty byte array.
        saved->setRichTextData(QByteArray("rich"));
        Board* other = context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Other")));
        // Moves a saved entry to a board that is itself unsaved. Rollback drops that board, so the
        // entry must be linked back to the one it was saved with.
        saved->setBoard(other);
        auto inserted = std::make_unique<Entry>();
        inserted->setBoard(board);
        context->insert(std::move(inserted));
        QVERIFY(context->hasChanges());

        // Undoes edits to plain values, a large value, the relationship and two inserts in one
        // call. The pointers to saved objects stay in use below; those to the dropped inserts do
        // not.
        context->rollback();
        QVERIFY(!context->hasChanges());
        QCOMPARE(board->name(), QStringLiteral("Keep"));
        QCOMPARE(saved->content(), QStringLiteral("saved"));
        QCOMPARE(saved->richTextData(), std::optional<QByteArray>());
        QCOMPARE(saved->board(), board);
        // The board's side of the relationship is checked as well: the moved entry is back once,
        // and the entry inserted without a save is gone from the list.
        QCOMPARE(board->storedEntries(), std::vector<Entry*>{saved});
        QCOMPARE(context->fetch(BoardFetch{})->size(), 1u);

        // Removing the board takes its entry along, so the rollback that follows has to bring back
        // both. The count at the end covers the entry.
        context->remove(board);
        QCOMPARE(context->fetch(BoardFetch{})->size(), 0u);
        context->rollback();
        QCOMPARE(context->fetch(BoardFetch{})->size(), 1u);
        QVERIFY(!board->isDeleted());
        QCOMPARE(*context->fetchCount(entriesOf(board->id())), 1);
    }

    // Changes are judged against the last saved values and not by whether a setter was called, so
    // setting a name and setting it back leaves nothing to save.
    void hasChangesComparesValues() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        Board* board = context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Same")));
        // A new object counts as a change even when no setter has been called on it.
        QVERIFY(context->hasChanges());
        QVERIFY(context->save().ok());
        QVERIFY(!context->hasChanges());

        board->setName(QStringLiteral("Other"));
        QVERIFY(context->hasChanges());
        board->setName(QStringLiteral("Same")); // back to the saved value
        QVERIFY(!context->hasChanges());
    }

    void deletingARecordOfAnotherContextOrTwiceIsANoOp() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        Board* board = context->insert(std::make_unique<Board>());
        QVERIFY(context->save().ok());
        auto other = container->makeContext();
        // The board belongs to the first context. The call leaves nothing pending here, so a later
        // save of this context would not delete the board.
        other->remove(board);
        QVERIFY(!other->hasChanges());

        context->remove(board);
        QVERIFY(context->save().ok());
        // After the deletion is saved, the object can still be asked for its context and answers
        // null. The second remove relies on that memory still being there.
        QCOMPARE(board->modelContext(), nullptr);
        context->remove(board); // already gone
        QVERIFY(!context->hasChanges());
    }

    // Setting the board of an entry must update the entry lists of both boards at once, before a
    // save, and deleting a board must take its entries and their attachments with it.
    void relationshipStaysConsistentAndDeletesCascade() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        Board* a = context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("A")));
        Board* b = context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("B")));
        auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, QStringLiteral("x"));
        entry->setAttachmentData(QByteArray("files"));
        // The board is set while the entry belongs to no context yet. After the insert, board A
        // must list it without a save or a fetch.
        entry->setBoard(a);
        Entry* moving = context->insert(std::move(entry));
        QCOMPARE(a->storedEntries().size(), 1u);
        moving->setBoard(b);
        QVERIFY(a->storedEntries().empty());
        QCOMPARE(b->storedEntries(), std::vector<Entry*>{moving});
        QVERIFY(context->save().ok());

        auto reader = container->makeContext();
        // Sorted by name so that the positions are known: A is at 0 and B at 1.
        auto boards = reader->fetch(BoardFetch{{}, {{BoardField::name}}, {}});
        QCOMPARE(boards->at(1)->storedEntries().size(), 1u);
        // Read through a second context, so the bytes come from the store and not from the object
        // that was given them.
        QCOMPARE(boards->at(1)->storedEntries().front()->attachmentData(),
                 std::optional<QByteArray>("files"));
        QVERIFY(boards->at(0)->storedEntries().empty());

        context->remove(b);
        // The cascade marks the entry as deleted right away, not first at the save.
        QVERIFY(moving->isDeleted());
        QVERIFY(context->save().ok());
        auto after = container->makeContext();
        QCOMPARE(*after->fetchCount(EntryFetch{}), 0);
        // Attachments lie in a table of their own, so a count of entries would not reveal a row
        // left behind there. The table is asked directly.
        QCOMPARE(*container->database().queryInt("SELECT count(*) FROM entry_attachment"), 0);
    }

    void duplicateIdsStayDistinctRecords() {
        // Identifiers are not unique: deleting one board must not touch the other's entries.
        auto container = memoryContainer();
        auto context = container->makeContext();
        const QUuid shared = QUuid::createUuid();
        Board* first = context->insert(std::make_unique<Board>(shared, QStringLiteral("1")));
        Board* second = context->insert(std::make_unique<Board>(shared, QStringLiteral("2")));
        // One entry for each board. If a delete went by identifier instead of by row, removing the
        // first board would take both entries.
        for (Board* board : {first, second}) {
            auto entry = std::make_unique<Entry>();
            entry->setBoard(board);
            context->insert(std::move(entry));
        }
        QVERIFY(context->save().ok());
        context->remove(first);
        QVERIFY(context->save().ok());
        auto reader = container->makeContext();
        QCOMPARE(*reader->fetchCount(EntryFetch{}), 1);
        // The board that is left must be "2", as its identifier alone cannot tell which of the two
        // was deleted.
        QCOMPARE(reader->fetch(BoardFetch{})->front()->name(), QStringLiteral("2"));
    }

    // The predicate column holds a key that the test looks up in a map, since the identifiers are
    // created afresh in each run and cannot be written into the rows.
    void boardIdentifierFetchesReadEveryBoardRowWithThatIdentifier_data() {
        QTest::addColumn<QString>("predicate");
        QTest::addColumn<int>("limit"); // 0: none
        QTest::addColumn<bool>("unsavedTodo");
        QTest::addColumn<QStringList>("expected");
        // Two board rows share one identifier; "a" entries lie on both, in board order a0 < a1 < a2 < a3;
        // b0 sits on another board; a2 is completed; the unsaved todo u goes on the second shared row.
        const QStringList all{"a0", "a1", "a2", "a3"};
        QTest::newRow("both rows, merged in order") << "shared" << 0 << false << all;
        // Takes a0 and a2 from the first board and a1 from the second. A limit counted for each
        // board row on its own could let through more than three.
        QTest::newRow("the limit runs across both rows")
            << "shared" << 3 << false << QStringList{"a0", "a1", "a2"};
        // a2 is the one completed entry, so it drops out, while a0 and a3 still come from
        // different board rows.
        QTest::newRow("open todos") << "shared open" << 0 << false << QStringList{"a0", "a1", "a3"};
        QTest::newRow("negated") << "not shared" << 0 << false << QStringList{"b0"};
        QTest::newRow("either board")
            << "shared or other" << 0 << false << QStringList{"a0", "a1", "a2", "a3", "b0"};
        QTest::newRow("an identifier no board has") << "unknown" << 0 << false << QStringList{};
        // The unsaved entry has sort order 4, so it belongs after a3, whose order is 3.
        QTest::newRow("unsaved todo on the second row") << "shared" << 0 << true << all + QStringList{"u"};
        // The open entries are a0, a1, a3 and u in that order. The limit of 2 stops before the
        // unsaved one, which must not push out a saved entry.
        QTest::newRow("unsaved, limited") << "shared open" << 2 << true << QStringList{"a0", "a1"};
    }

    void boardIdentifierFetchesReadEveryBoardRowWithThatIdentifier() {
        QFETCH(QString, predicate);
        QFETCH(int, limit);
        QFETCH(bool, unsavedTodo);
        QFETCH(QStringList, expected);

        auto container = memoryContainer();
        auto context = container->makeContext();
        const QUuid shared = QUuid::createUuid();
        Board* first = context->insert(std::make_unique<Board>(shared, QStringLiteral("1")));
        Board* second = context->insert(std::make_unique<Board>(shared, QStringLiteral("2")));
        Board* other = context->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("3")));
        const auto add = [&](Board* board, const QString& text, qint64 order, bool completed) {
            auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, text);
            entry->setSortOrder(order);
            entry->setIsCompleted(completed);
            entry->setBoard(board);
            context->insert(std::move(entry));
        };
        // Added in reverse order and switching between the two boards, so neither insertion order
        // nor reading one board after the other gives a0 to a3. Only a true merge by sort order
        // does.
        add(second, QStringLiteral("a3"), 3, false);
        add(first, QStringLiteral("a2"), 2, true);
        add(second, QStringLiteral("a1"), 1, false);
        add(first, QStringLiteral("a0"), 0, false);
        add(other, QStringLiteral("b0"), 9, false);
        QVERIFY(context->save().ok());
        // Runs after the save, so this entry exists in the context but has no row in the store.
        if (unsavedTodo)
            add(second, QStringLiteral("u"), 4, false);

        const auto sharedBoard = EntryPredicate::equal(EntryField::boardID, shared);
        // Built after the boards, because "shared or other" needs the third board's identifier.
        // The unknown one is a new UUID that no board was given.
        const std::map<QString, EntryPredicate> predicates{
            {"shared", sharedBoard},
            {"shared open", sharedBoard && EntryPredicate::equal(EntryField::isCompleted, false)},
            {"not shared", !sharedBoard},
            {"shared or other", sharedBoard || EntryPredicate::equal(EntryField::boardID, other->id())},
            {"unknown", EntryPredicate::equal(EntryField::boardID, QUuid::createUuid())},
        };
        EntryFetch fetch{predicates.at(predicate), standardEntryOrder(), {}};
        // Zero in the data row stands for no limit, so the field is left empty and not set to 0.
        if (limit)
            fetch.fetchLimit = limit;
        auto fetched = context->fetch(fetch);
        QVERIFY(fetched.ok());
        QStringList contents;
        for (const Entry* entry : *fetched)
            contents << entry->content();
        QCOMPARE(contents, expected);
        // With a limit, the expected list holds just the entries let through, so the count is
        // compared in rows without one.
        if (!limit)
            QCOMPARE(*context->fetchCount(fetch), qint64(expected.size()));
    }

    void staleContextsWriteOnlyWhatTheyChanged() {
        auto container = memoryContainer();
        auto setup = container->makeContext();
        Board* a = setup->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("A")));
        Board* b = setup->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("B")));
        auto moving = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, QStringLiteral("moves"));
        moving->setBoard(a);
        Entry* movingRaw = setup->insert(std::move(moving));
        auto staying = std::make_unique<Entry>(QUuid::createUuid(), EntryType::todo, QStringLiteral("stays"));
        staying->setBoard(a);
        setup->insert(std::move(staying));
        QVERIFY(setup->save().ok());

        // The stale context reads everything now.
        auto stale = container->makeContext();
        auto staleBoards = stale->fetch(BoardFetch{{}, {{BoardField::name}}, {}});
        Board* staleA = staleBoards->at(0);
        // Reads the entry list while both entries are still on A. From here on, this context's
        // picture of the board is out of date.
        QCOMPARE(staleA->storedEntries().size(), 2u);

        // Meanwhile another writer marks A merged and moves one entry to B.
        a->setMergedIntoBoardID(b->id());
        movingRaw->setBoard(b);
        QVERIFY(setup->save().ok());

        // A rename from the stale context must not undo the merge mark.
        staleA->setName(QStringLiteral("A renamed"));
        QVERIFY(stale->save().ok());
        auto fresh = container->makeContext();
        Board* freshA = fresh->fetch(BoardFetch{{}, {{BoardField::name}}, {}})->at(0);
        // Both values must hold: the new name from the stale context and the mark set by the other
        // writer. Saving the whole row would have put the stale, empty mark back.
        QCOMPARE(freshA->name(), QStringLiteral("A renamed"));
        QCOMPARE(freshA->mergedIntoBoardID(), std::optional<QUuid>(b->id()));

        // Deleting A through the stale view deletes what is on A now, not the entry that moved away.
        stale->remove(staleA);
        QVERIFY(stale->save().ok());
        auto after = container->makeContext();
        auto left = after->fetch(EntryFetch{});
        // "stays" is deleted together with A. "moves" survives although the stale context still
        // had it listed under A.
        QCOMPARE(left->size(), 1u);
        QCOMPARE(left->front()->content(), QStringLiteral("moves"));
    }

    void refreshingReadsWhatOthersSaved() {
        auto container = memoryContainer();
        auto mine = container->makeContext();
        Board* board = mine->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Old")));
        Board* gone = mine->insert(std::make_unique<Board>(QUuid::createUuid(), QStringLiteral("Gone")));
        QVERIFY(mine->save().ok());

        auto other = container->makeContext();
        // Sorted by name, "Gone" is at 0 and "Old" at 1, so the rename and the deletion below hit
        // different boards.
        auto theirs = other->fetch(BoardFetch{{}, {{BoardField::name}}, {}});
        theirs->at(1)->setName(QStringLiteral("New"));
        other->remove(theirs->at(0));
        QVERIFY(other->save().ok());

        // Allowed because this context has no unsaved changes. The objects it already handed out
        // are updated in place, so the old pointers show the new state.
        QVERIFY(mine->refreshAllObjects().ok());
        QCOMPARE(board->name(), QStringLiteral("New"));
        // The row is gone from the store, so its object is cut off from the context.
        QCOMPARE(gone->modelContext(), nullptr);
        // Writing the old value back is now a change that reaches the store.
        board->setName(QStringLiteral("Old"));
        // The saved value to compare with is now "New". Had the refresh left the old one in place,
        // setting "Old" would look like no change and would not be saved.
        QVERIFY(mine->hasChanges());

        QVERIFY(!mine->refreshAllObjects().ok()); // refused while changes are unsaved
    }

    void textFetchSeesUnsavedChanges() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        Board* board = context->insert(std::make_unique<Board>());
        std::vector<Entry*> entries;
        // In the store, "apple pie" and "apple juice" match. The edits below change which entries
        // match without saving.
        for (const char* text : {"apple pie", "banana", "apple juice", "cherry"}) {
            auto entry =
                std::make_unique<Entry>(QUuid::createUuid(), EntryType::text, QString::fromLatin1(text));
            entry->setBoard(board);
            entries.push_back(context->insert(std::move(entry)));
        }
        QVERIFY(context->save().ok());
        entries[1]->setContent(QStringLiteral("apple tart")); // now matches
        entries[2]->setContent(QStringLiteral("orange"));     // no longer matches
        context->remove(entries[0]);                          // deleted
        auto added =
            std::make_unique<Entry>(QUuid::createUuid(), EntryType::text, QStringLiteral("apple cake"));
        added->setBoard(board);
        Entry* addedRaw = context->insert(std::move(added));

        // An ordinary function on the text and not a store predicate, so it can be run on unsaved
        // contents as well.
        const auto apples = [](QStringView text) { return text.contains(QLatin1String("apple")); };
        auto found = context->fetchEntries(apples);
        QVERIFY(found.ok());
        // The fetch is given no order, so both lists are sorted by address before they are
        // compared.
        std::sort(found->begin(), found->end());
        std::vector<Entry*> expected{entries[1], addedRaw};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(*found, expected);
        // A fresh context builds records for the matches only.
        auto fresh = container->makeContext();
        // None of the edits were saved, so a new context finds the two original matches, "apple
        // pie" and "apple juice".
        QCOMPARE(fresh->fetchEntries(apples)->size(), 2u);
        // Four entries are stored, but the two that do not match must not become objects in the
        // context.
        QCOMPARE(fresh->registeredEntries().size(), 2u);
    }

    void largeValuesLoadInBulkAndKeepUnsavedOnes() {
        auto container = memoryContainer();
        auto writer = container->makeContext();
        Board* board = writer->insert(std::make_unique<Board>());
        // Entry 0 gets rich text, entry 1 gets nothing, and entry 2 gets rich text and an
        // attachment. Each outcome of the bulk read is thus covered once.
        for (int i = 0; i < 3; ++i) {
            auto entry = std::make_unique<Entry>(QUuid::createUuid(), EntryType::text, QString::number(i));
            entry->setSortOrder(i);
            if (i != 1)
                entry->setRichTextData(QByteArray("rich ") + QByteArray::number(i));
            if (i == 2)
                entry->setAttachmentData(QByteArray("files"));
            entry->setBoard(board);
            writer->insert(std::move(entry));
        }
        QVERIFY(writer->save().ok());

        auto reader = container->makeContext();
        auto entries = reader->fetch(EntryFetch{{}, standardEntryOrder(), {}});
        entries->at(0)->setRichTextData(QByteArray("edited")); // loaded and changed before the bulk read
        // Reads the large values of all the given entries. An unsaved one must win over the stored
        // bytes, so entry 0 keeps "edited" and does not go back to "rich 0".
        QVERIFY(reader->loadLargeValues(*entries).ok());
        QCOMPARE(entries->at(0)->richTextData(), std::optional<QByteArray>("edited"));
        // Having no stored value must come back as no value, also after the bulk read.
        QCOMPARE(entries->at(1)->richTextData(), std::optional<QByteArray>());
        QCOMPARE(entries->at(2)->richTextData(), std::optional<QByteArray>("rich 2"));
        QCOMPARE(entries->at(2)->attachmentData(), std::optional<QByteArray>("files"));
        QCOMPARE(entries->at(1)->attachmentData(), std::optional<QByteArray>());
        QVERIFY(reader->hasChanges()); // the one edit
    }

    void saveIsOneTransactionStampedWithTheAuthor() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        context->setAuthor(QStringLiteral("Varnik.Widget"));
        QSignalSpy saved(container.get(), &ModelContainer::didSave);
        context->insert(std::make_unique<Board>());
        context->insert(std::make_unique<Board>());
        QVERIFY(context->save().ok());
        QVERIFY(context->save().ok()); // nothing changed: no transaction
        // Two saves but one signal, so the empty save sent nothing.
        QCOMPARE(saved.count(), 1);
        auto history = container->fetchHistory(std::nullopt);
        QVERIFY(history.ok());
        // Both boards went in with one save and so make one history entry, not two.
        QCOMPARE(history->size(), 1u);
        QCOMPARE(history->front().author, QStringLiteral("Varnik.Widget"));
        // A token means "after this point": asking with the newest one gives nothing.
        QCOMPARE(container->fetchHistory(history->front().token)->size(), 0u);
        // The second argument leaves out that author's own entries. The history has one entry and
        // this author wrote it, so nothing remains.
        QCOMPARE(container->fetchHistory(0, QStringLiteral("Varnik.Widget"))->size(), 0u);
    }

    void failedSaveChangesNothingInTheStore() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        context->insert(std::make_unique<Board>());
        // The hook makes the save fail with an engine error on request, so no real store error has
        // to be provoked.
        container->setSaveFailureHookForTesting(
            [](const ModelContext&) { return std::optional<Error>(PersistenceError::engine); });
        QVERIFY(!context->save().ok());
        // The board must stay pending after the failure, so that the caller can save again.
        QVERIFY(context->hasChanges());
        container->setSaveFailureHookForTesting({});
        QCOMPARE(*container->makeContext()->fetchCount(BoardFetch{}), 0);
    }

    void readOnlyConfigurationRefusesToSave() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ro.store"));
        { QVERIFY(ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path}).ok()); }
        ModelConfiguration configuration{QStringLiteral("Primary"), path};
        // Opening succeeds and inserting into memory works. The refusal comes at the save, with an
        // error of its own.
        configuration.allowsSave = false;
        auto container = ModelContainer::create(configuration);
        QVERIFY(container.ok());
        (*container)->mainContext().insert(std::make_unique<Board>());
        const Status status = (*container)->mainContext().save();
        QVERIFY(!status.ok());
        QVERIFY(status.error().is(PersistenceError::readOnly));
    }

    void expiredHistoryTokenIsADistinctError() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.store"));
        auto container = ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
        QVERIFY(container.ok());
        // Pretend the history was purged up to token 10.
        QVERIFY((*container)->database().exec("UPDATE history_state SET purged_through = 10").ok());
        // Token 3 lies before the purge point 10, so what came after it is partly gone. An error
        // tells the caller this, where an empty or shortened list would pass for a complete
        // answer.
        auto expired = (*container)->fetchHistory(3);
        QVERIFY(!expired.ok());
        QVERIFY(expired.error().is(PersistenceError::historyTokenExpired));
        // The boundary itself is still good: a reader that has seen everything up to 10 has missed
        // nothing.
        QVERIFY((*container)->fetchHistory(10).ok());
    }

    void workUnderTheWriteLockCommitsOrRollsBackAsOne() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        context->insert(std::make_unique<Board>());
        // The status that the function returns decides the outcome: an error undoes all that was
        // written under the lock, including a save that had succeeded by itself.
        const Status failed = container->performWithWriteLock([&]() -> Status {
            VARNIK_TRY(context->save());
            return PersistenceError::engine; // fails after the save: the save must not survive
        });
        QVERIFY(!failed.ok());
        // Asks the database directly, because the context would count its unsaved board too.
        QCOMPARE(*container->database().queryInt("SELECT count(*) FROM board"), 0);
        QVERIFY(context->hasChanges()); // still unsaved, so nothing is lost

        context->insert(std::make_unique<Board>());
        QVERIFY(container->performWithWriteLock([&] { return context->save(); }).ok());
        // The first board stayed pending after the undone save, so this one writes it together
        // with the second: 2 rows.
        QCOMPARE(*container->database().queryInt("SELECT count(*) FROM board"), 2);
    }

    void changesAreNotifiedOncePerTurn() {
        auto container = memoryContainer();
        auto context = container->makeContext();
        QSignalSpy changed(context.get(), &ModelContext::objectsDidChange);
        Board* board = context->insert(std::make_unique<Board>());
        board->setName(QStringLiteral("a"));
        board->setName(QStringLiteral("b"));
        // Nothing is sent while the calls run. The insert and both renames are gathered until
        // control returns to the event loop.
        QCOMPARE(changed.count(), 0);
        // QTRY_COMPARE runs the event loop while it waits, which lets the gathered signal go out.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QList<QUuid>>().first(), board->id());
    }
};

// The include that follows is needed because a class with Q_OBJECT is declared in a .cpp file, so
// its generated code has to be compiled here.
VARNIK_TEST_MAIN(ModelContextTests)
#include "tst_model_context.moc"
