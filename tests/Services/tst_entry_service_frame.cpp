/*
 * Tests the common frame around EntryService operations: error texts, entry order, anchors,
 * renumbering, checks before a change, rollback after a failed save, and the choice of reminder
 * scheduler. Most tests build a Store, an in-memory container with two saved boards and entries
 * made from text specs, call the service on its context and then look at sort orders, unsaved
 * changes, logs or reload counts. Failures are produced by failSaves or by a second context of the
 * same container that acts as another writer. Pure functions such as ordered, validate and
 * normalized are called without a store change.
 */
#include "ServiceFixtures.h"
#include "Services/BoardServiceError.h"
#include "Services/EntryService.h"
#include "Services/UserFacingError.h"
#include "Shared/TodoSchedule.h"
#include "Shared/UuidText.h"
#include "Support/TestSupport.h"

#include <QTemporaryDir>

using namespace varnik;
using namespace varnik::test;

namespace {

// A saved starting point for one test. The context is made from the container, so the declaration
// order counts: the container is built first and destroyed last. Entries refer to boards by label,
// which is why the boards are added before them.
struct Store {
    std::shared_ptr<ModelContainer> container = memoryContainer();
    std::unique_ptr<ModelContext> context = container->makeContext();
    BoardTable boards;
    EntryTable entries;

    explicit Store(const QStringList& entrySpecs = {}) {
        boards.add(*context, {"A 1 0", "B 2 1"});
        entries.add(*context, boards, entrySpecs);
        // Everything is saved before a test begins, so hasChanges reports only what the test
        // itself did, and a rollback returns to exactly this state. A failed save ends the
        // program, as no result after it would mean anything.
        if (!context->save())
            qFatal("cannot save the fixture");
    }
    // A new service for each call, without a scheduler of its own, so reminder work can reach only
    // a shared scheduler. The unsaved state lives in the context and carries over from call to
    // call.
    EntryService service() const { return EntryService{*context}; }
    // Returns pointers in the order asked for, which lets a test hand in entries deliberately out
    // of order. They stay owned by the context and are not to be kept past its end.
    std::vector<Entry*> list(const QStringList& labels) const {
        std::vector<Entry*> result;
        for (const QString& label : labels)
            result.push_back(entries[label]);
        return result;
    }
};

} // namespace

class EntryServiceFrameTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("emptyContent") << 1 << "Entry content cannot be empty.";
        QTest::newRow("contentTooLong")
            << 2
            << "Entries can contain up to 10,000 characters. Formatted text must also "
               "fit within 1 MB. Shorten the text or split it into smaller entries. "
               "Nothing was inserted or saved.";
        QTest::newRow("invalidReorder") << 3 << "The entries are no longer available in this board.";
        QTest::newRow("readOnlyStore") << 4 << "The local store is read-only.";
        QTest::newRow("invalidSchedule") << 5 << "Choose a valid todo schedule.";
        QTest::newRow("pastReminder") << 6 << "Choose a reminder in the future.";
        QTest::newRow("entryUnavailable")
            << 7
            << "This entry or board is no longer available. Your changes have not "
               "been saved. Reopen the board and try again.";
        QTest::newRow("headingAttachments")
            << 8 << "Headings cannot have new attachments. Change the entry to body text to attach files.";
    }

    void errorTexts() {
        QFETCH(int, code);
        QFETCH(QString, text);
        // The cast from a plain number ties each text to its numeric code, so renumbering the
        // enumerators breaks this test even where the texts stay the same.
        const Error error(static_cast<EntryServiceError>(code));
        QCOMPARE(error.errorDescription(), text);
        QCOMPARE(error.domain(), QStringLiteral("EntryServiceError"));
        // The message for the user has to pass the service's own text on unchanged, not replace it
        // with a general one.
        QCOMPARE(UserFacingError::message(error), text);
    }

    void boardErrorTexts() {
        QCOMPARE(Error(BoardServiceError::emptyName).errorDescription(),
                 QStringLiteral("Board names cannot be empty."));
        QCOMPARE(Error(BoardServiceError::protectedBoard).errorDescription(),
                 QStringLiteral("Default boards cannot be archived or deleted."));
        QCOMPARE(Error(BoardServiceError::invalidIcon).errorDescription(),
                 QStringLiteral("Choose an icon from the board icon menu."));
        QCOMPARE(Error(BoardServiceError::invalidIconColor).errorDescription(),
                 QStringLiteral("Choose a color from the board icon color menu."));
        QCOMPARE(Error(BoardServiceError::emptyName).domain(), QStringLiteral("BoardServiceError"));
    }

    // --- Order ---

    void entryOrder() {
        // label board type sortOrder completed completedAt dueDay start reminder created idRank
        Store store({"late A text 1 - - - - - 5 1", "early A text 1 - - - - - 4 9",
                     "idHigh A text 0 - - - - - 3 8", "idLow A text 0 - - - - - 3 2"});
        // The input is in the wrong order for every pair of neighbours that share a sort order.
        // Early has the higher identifier rank, 9 against 1, but was created at 4 and not 5, so
        // creation time is seen to count before the identifier; idLow and idHigh tie on both and
        // fall back to rank 2 before 8.
        auto all = store.list({"late", "early", "idHigh", "idLow"});
        QCOMPARE(store.entries.labelsOf(EntryService::ordered(all)),
                 (QStringList{"idLow", "idHigh", "early", "late"}));
    }

    void boardLists() {
        Store store({"t1 A todo 2", "x1 A text 0 c 5", "c1 A todo 1 c 100", "c2 A todo 0 c",
                     "c3 A todo 3 c 100 - - - 7", "b1 B todo 0"});
        const auto all = store.list({"t1", "x1", "c1", "c2", "c3", "b1"});
        const QUuid a = store.boards["A"]->id();
        QCOMPARE(store.entries.labelsOf(EntryService::activeEntries(all, a)), (QStringList{"x1", "t1"}));
        QCOMPARE(store.entries.labelsOf(EntryService::activeTodos(all, a)), QStringList{"t1"});
        // Newest completion first; c2 has no completion time and counts with its update time (500).
        QCOMPARE(store.entries.labelsOf(EntryService::completedTodos(all)), (QStringList{"c2", "c3", "c1"}));
        Entry* c1 = store.entries["c1"];
        c1->setBoard(nullptr); // a completed todo without a board is left out
        QCOMPARE(store.entries.labelsOf(EntryService::completedTodos(all)), (QStringList{"c2", "c3"}));
        // The board was taken from c1 only in memory; dropping the change leaves the context clean
        // at the end.
        store.context->rollback();
    }

    // Where a new todo goes among the board's active entries: at the before-anchor, else after the
    // after-anchor, else at the end; an anchor that is not active there is refused.
    void insertionAtAnchors_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("index"); // -1: invalidReorder
        QTest::newRow("empty board, no anchor") << "B"
                                                << ""
                                                << "" << 0;
        // The anchor e0 exists, but in board A. An anchor from another board is refused even when
        // the target has nothing to sort against.
        QTest::newRow("empty board, an anchor") << "B"
                                                << "e0"
                                                << "" << -1;
        QTest::newRow("no anchor: the end") << "A"
                                            << ""
                                            << "" << 3;
        QTest::newRow("after the first") << "A"
                                         << "e0"
                                         << "" << 1;
        QTest::newRow("after the last") << "A"
                                        << "e2"
                                        << "" << 3;
        QTest::newRow("before the last") << "A"
                                         << ""
                                         << "e2" << 2;
        // The two anchors disagree on purpose: after e0 would give index 1, before e2 gives 2.
        QTest::newRow("both: the before-anchor wins") << "A"
                                                      << "e0"
                                                      << "e2" << 2;
        // A bad before-anchor is not skipped in favour of the usable after-anchor; the whole
        // creation is refused.
        QTest::newRow("before-anchor missing") << "A"
                                               << "e0"
                                               << "done" << -1;
        QTest::newRow("completed todo is no anchor") << "A"
                                                     << "done"
                                                     << "" << -1;
    }

    void insertionAtAnchors() {
        QFETCH(QString, board);
        QFETCH(QString, after);
        QFETCH(QString, before);
        QFETCH(int, index);
        Store store({"e0 A text 0", "e1 A text 1", "e2 A todo 2", "done A todo 3 c 5"});
        // An empty label becomes no anchor at all, which differs from an anchor that cannot be
        // found: the first means the end of the list, the second is an error.
        const auto anchor = [&](const QString& label) {
            return label.isEmpty() ? std::nullopt : std::optional<QUuid>(store.entries[label]->id());
        };
        Board& target = *store.boards[board];
        auto created =
            store.service().createTodos({"new"}, target, anchor(after), anchor(before), 1000, TodoSchedule{});
        if (index < 0) {
            QVERIFY(!created.ok());
            QVERIFY(created.error().is(EntryServiceError::invalidReorder));
            // The refusal must come before anything is inserted or renumbered, or the next save on
            // this context would write leftovers.
            QVERIFY(!store.context->hasChanges());
        } else {
            QVERIFY(created.ok());
            // The position is read from the list of active entries and not from the returned
            // object, so the new numbers of the neighbours are tested too. Comparing pointers
            // shows that the returned entry is the very one now in the board.
            const auto active = EntryService::activeEntries(target.storedEntries(), target.id());
            QCOMPARE(active.size(), std::size_t(board == QLatin1String("A") ? 4 : 1));
            QCOMPARE(active[std::size_t(index)], created->front());
        }
    }

    // Reordering numbers the active entries in their new order, then the completed todos after them.
    void renumbering() {
        // The starting numbers have gaps and mix both groups. The active order is t 1, c 2, a 4, b
        // 9; moving c before t gives c, t, a, b and the numbers 0 to 3. The completed e 3 and d 7
        // follow as 4 and 5.
        Store store(
            {"a A todo 4", "b A text 9", "c A todo 2", "d A todo 7 c 5", "e A todo 3 c 6", "t A text 1 c 9"});
        const auto orders = [&] {
            QStringList result;
            for (const char* label : {"a", "b", "c", "d", "t"})
                result << QString::number(store.entries[label]->sortOrder());
            return result;
        };
        const QUuid c = store.entries["c"]->id();
        const QUuid t = store.entries["t"]->id();
        Board& board = *store.boards["A"];
        QVERIFY(store.service().moveEntry(c, t, EntryPlacement::before, board).ok());
        // Active ones in their new order (the flagged text entry with them), then completed by their old
        // numbers (e before d).
        QCOMPARE(orders(), (QStringList{"2", "3", "0", "5", "1"}));
        QCOMPARE(store.entries["e"]->sortOrder(), 4);
        QVERIFY(!store.context->hasChanges());

        // A dense order that does not change writes nothing.
        const qint64 token = *store.container->currentHistoryToken();
        QVERIFY(store.service().moveEntry(c, t, EntryPlacement::before, board).ok());
        QCOMPARE(*store.container->currentHistoryToken(), token);

        // A deleted completed todo leaves no gap and pushes nothing back.
        QVERIFY(store.service().deleteEntry(*store.entries["e"]).ok());
        QCOMPARE(orders(), (QStringList{"2", "3", "0", "4", "1"}));
    }

    void reorderReloadsWidgetsOnlyWhenOpenTodosMove() {
        Store store({"x A text 0", "y A text 1", "t1 A todo 2", "t2 A todo 3"});
        Board& board = *store.boards["A"];
        const auto id = [&](const char* label) { return store.entries[QString::fromLatin1(label)]->id(); };
        ReloadCounter reloads;
        QVERIFY(store.service().moveEntry(id("y"), id("x"), EntryPlacement::before, board).ok());
        QCOMPARE(reloads.count(), 0);
        QVERIFY(store.service().moveEntry(id("t2"), id("t1"), EntryPlacement::before, board).ok());
        QCOMPARE(reloads.count(), 1);
        QVERIFY(!store.context->hasChanges());
        QCOMPARE(store.entries["t2"]->sortOrder(), 2);
    }

    // Without the failure, t2 would get 0, x 1 and t1 2. The objects in memory already carry such
    // new numbers when the save is tried, so they have to be set back along with the store, or the
    // screen and the store would disagree.
    void reorderFailureRestoresNumbers() {
        Store store({"x A text 0", "t1 A todo 1", "t2 A todo 2"});
        Board& board = *store.boards["A"];
        LogCapture logs;
        ReloadCounter reloads;
        failSaves(*store.container);
        const Status status = store.service().moveEntry(store.entries["t2"]->id(), store.entries["x"]->id(),
                                                        EntryPlacement::before, board);
        // Saving works again before the first check, so a check that ends the test early does not
        // leave the failure switched on.
        failSaves(*store.container, false);
        QVERIFY(status.error().is(PersistenceError::engine));
        QCOMPARE(store.entries["x"]->sortOrder(), 0);
        QCOMPARE(store.entries["t2"]->sortOrder(), 2);
        QVERIFY(!store.context->hasChanges());
        // Nothing was stored, so a reload would only show the old order again; the request has to
        // wait for a successful save.
        QCOMPARE(reloads.count(), 0);
        QCOMPARE(logs.count("Entry persistence failed; rolled back: Persistence (1)"), 1);
    }

    void normalizeSortOrder() {
        Store store({"a A todo 5", "c A todo 5 c 1", "b A text 9"});
        Board& board = *store.boards["A"];
        // With false the new numbers stay unsaved in the context, for a caller that saves them
        // together with other changes; with true the method saves them itself. The completed c
        // goes behind b, although its old number 5 is below 9.
        QVERIFY(store.service().normalizeSortOrder(board, false).ok());
        QCOMPARE(store.entries["a"]->sortOrder(), 0);
        QCOMPARE(store.entries["b"]->sortOrder(), 1);
        QCOMPARE(store.entries["c"]->sortOrder(), 2);
        QVERIFY(store.context->hasChanges());
        // Brings back 5, 5 and 9, so that the second call has real work to do and does not meet
        // numbers that are already dense.
        store.context->rollback();
        QVERIFY(store.service().normalizeSortOrder(board, true).ok());
        QVERIFY(!store.context->hasChanges());
        QCOMPARE(store.entries["c"]->sortOrder(), 2);

        // The context owns the inserted board and the pointer is only borrowed. A board that was
        // never saved has no row in the store, so the service will not number its entries.
        Board* unsaved = store.context->insert(std::make_unique<Board>());
        QVERIFY(store.service()
                    .normalizeSortOrder(*unsaved, true)
                    .error()
                    .is(EntryServiceError::entryUnavailable));
        store.context->rollback();
    }

    // --- Checks ---

    void boardAndEntryChecks_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("inserted, never saved") << "unsaved";
        QTest::newRow("object of another context") << "foreign";
        QTest::newRow("deleted by another writer") << "deleted";
        QTest::newRow("deleted while a twin with its identifier remains") << "twin";
    }

    // Each situation leaves board and entry as usable objects in memory that the service must
    // still refuse, because they do not stand for a saved row of its own context. Both checks run
    // on every row, so neither the board nor the entry path can lose the test unnoticed.
    void boardAndEntryChecks() {
        QFETCH(QString, situation);
        Store store({"e A todo 0"});
        Board* board = store.boards["A"];
        Entry* entry = store.entries["e"];
        auto other = store.container->makeContext();
        if (situation == QLatin1String("unsaved")) {
            board = store.context->insert(std::make_unique<Board>());
            entry = store.context->insert(std::make_unique<Entry>());
        } else if (situation == QLatin1String("foreign")) {
            // The identifier is the same as that of the store's own board, but the object belongs
            // to the other context. Saving through this service's context would not write changes
            // made to it.
            board =
                valueOf(other->fetch(BoardFetch{BoardPredicate::equal(BoardField::id, board->id()), {}, {}}))
                    .front();
            entry = valueOf(other->fetch(EntryFetch{})).front();
        } else {
            // Fetched before the twin is inserted. Afterwards two boards would match the
            // identifier, and front could return the wrong one for removal.
            Board* gone =
                valueOf(other->fetch(BoardFetch{BoardPredicate::equal(BoardField::id, board->id()), {}, {}}))
                    .front();
            // The twin keeps both identifiers present in the store after the deletion. A check
            // that only looks for an identifier would then pass; the service has to notice that
            // the original row is gone.
            if (situation == QLatin1String("twin")) {
                Board* twin = other->insert(std::make_unique<Board>(board->id(), QStringLiteral("Twin")));
                auto twinEntry = std::make_unique<Entry>(entry->id());
                twinEntry->setBoard(twin);
                other->insert(std::move(twinEntry));
            }
            // Only the board is removed here, yet the entry must be refused as well, so deleting a
            // board has to take its entries with it.
            other->remove(gone);
            QVERIFY(other->save().ok());
        }
        const EntryService service = store.service();
        QVERIFY(service.validateBoard(*board).error().is(EntryServiceError::entryUnavailable));
        QVERIFY(service.updateTodo(*entry, QStringLiteral("edited"), 1000)
                    .error()
                    .is(EntryServiceError::entryUnavailable));
        store.context->rollback();
    }

    // The checks compare with the saved store, not with unsaved changes of the context: a todo marked
    // completed but not saved is still open there, so restoring it has nothing to do.
    void checksReadTheSavedState() {
        Store store({"e A todo 0"});
        Entry* entry = store.entries["e"];
        entry->setIsCompleted(true);
        entry->setCompletedAt(5);
        QVERIFY(store.service().restoreTodo(*entry, 1000, std::nullopt).ok());
        QVERIFY(entry->isCompleted());
        // The time stays at the fixture's 500 and does not become the 1000 passed in, which shows
        // that the call returned without touching the entry.
        QCOMPARE(entry->updatedAt(), 500.0);
        QVERIFY(store.service().validateBoard(*store.boards["A"]).ok());
        store.context->rollback();
    }

    void readOnlyStoreComesFirst() {
        // Declared first and so destroyed last: the directory must not be deleted while a
        // container still has the store file open.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ro.store"));
        {
            // A read-only container cannot create its own content, so a writable one fills the
            // file first. The inner block closes it before the same path is opened again.
            auto writable = *ModelContainer::create(ModelConfiguration{QStringLiteral("Primary"), path});
            BoardTable boards;
            boards.add(writable->mainContext(), {"A 1 0"});
            EntryTable entries;
            entries.add(writable->mainContext(), boards, {"e A todo 0"});
            QVERIFY(writable->mainContext().save().ok());
        }
        ModelConfiguration configuration{QStringLiteral("Primary"), path};
        configuration.allowsSave = false;
        auto container = *ModelContainer::create(configuration);
        auto context = container->makeContext();
        auto foreign = container->makeContext();
        const EntryService service{*context};
        // For the objects of the foreign context two reasons to refuse apply at once. The
        // read-only error has to win, since it describes the state of the whole store and
        // reopening a board would not help.
        for (ModelContext* owner : {context.get(), foreign.get()}) {
            Board* board = valueOf(owner->fetch(BoardFetch{})).front();
            Entry* entry = valueOf(owner->fetch(EntryFetch{})).front();
            QVERIFY(service.validateBoard(*board).error().is(EntryServiceError::readOnlyStore));
            QVERIFY(service.updateTodo(*entry, QStringLiteral("edited"), 1000)
                        .error()
                        .is(EntryServiceError::readOnlyStore));
        }
    }

    void scheduleCheck_data() {
        QTest::addColumn<double>("reminder"); // NaN: none
        QTest::addColumn<double>("previous"); // NaN: none
        QTest::addColumn<bool>("validSchedule");
        QTest::addColumn<int>("error"); // 0: accepted
        // A double column cannot hold an optional, so NaN marks an absent value. NaN is not equal
        // even to itself, which is why the test slot asks qIsNaN and does not compare.
        const double none = qQNaN();
        QTest::newRow("no reminder") << none << none << true << 0;
        QTest::newRow("reminder in the future") << 101.0 << none << true << 0;
        // Now is 100 in these rows, and a reminder must lie strictly after it: 101 passes and 100
        // does not.
        QTest::newRow("reminder equal to now")
            << 100.0 << none << true << int(EntryServiceError::pastReminder);
        QTest::newRow("unchanged past reminder") << 50.0 << 50.0 << true << 0;
        QTest::newRow("changed past reminder")
            << 50.0 << 40.0 << true << int(EntryServiceError::pastReminder);
        QTest::newRow("invalid schedule, future reminder")
            << 500.0 << none << false << int(EntryServiceError::invalidSchedule);
    }

    void scheduleCheck() {
        QFETCH(double, reminder);
        QFETCH(double, previous);
        QFETCH(bool, validSchedule);
        QFETCH(int, error);
        TodoSchedule schedule;
        if (!qIsNaN(reminder))
            schedule.reminderDate = reminder;
        if (!validSchedule)
            schedule.dueStartDate = 10; // a window start without an end
        // The former reminder is passed apart from the schedule, as it is needed only to tell an
        // unchanged time from a newly chosen one.
        const auto prior = qIsNaN(previous) ? std::nullopt : std::optional<Timestamp>(previous);
        const Status status = EntryService::validate(schedule, prior, 100);
        QCOMPARE(status.ok(), error == 0);
        // The codes begin at 1, which leaves 0 free to mean accepted in the data rows.
        if (error)
            QVERIFY(status.error().is(static_cast<EntryServiceError>(error)));
    }

    void todoText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("result");
        const QString tenThousand(10000, QLatin1Char('x'));
        // Two characters of 1,048,576 UTF-8 bytes: "a", then "b" carrying 524,287 combining accents.
        const QString heavy = QStringLiteral("ab") + QString(524287, QChar(0x0301));
        QTest::newRow("10,000 characters") << tenThousand << 0 << tenThousand;
        QTest::newRow("10,001 characters")
            << tenThousand + QLatin1Char('x') << int(EntryServiceError::contentTooLong) << QString();
        // With the space the text has 10,001 characters and would fit once trimmed. The refusal
        // shows that the length is measured on the text as given, before white space is removed.
        QTest::newRow("10,000 characters after a space")
            << QLatin1Char(' ') + tenThousand << int(EntryServiceError::contentTooLong) << QString();
        QTest::newRow("exactly 1 MB") << heavy << 0 << heavy;
        // The added letter makes three characters, far below the character limit, so only the byte
        // limit can refuse this text: 1,048,577 bytes against 1,048,576.
        QTest::newRow("1 MB and one byte")
            << heavy + QLatin1Char('c') << int(EntryServiceError::contentTooLong) << QString();
        // The last character is the ideographic space, so trimming has to know Unicode white space
        // and not just the ASCII kinds.
        QTest::newRow("white space only")
            << QStringLiteral(" \t\n\u3000") << int(EntryServiceError::emptyContent) << QString();
        QTest::newRow("word with white space around") << QStringLiteral("\n  word \t") << 0 << "word";
    }

    void todoText() {
        QFETCH(QString, text);
        QFETCH(int, error);
        QFETCH(QString, result);
        auto normalized = EntryService::normalized(text);
        QCOMPARE(normalized.ok(), error == 0);
        if (error)
            QVERIFY(normalized.error().is(static_cast<EntryServiceError>(error)));
        else
            QCOMPARE(*normalized, result);
    }

    // --- Saving ---

    void failedSaveRollsBackTheWholeContext() {
        Store store({"e A todo 0"});
        // This change belongs to no entry operation, yet it is lost as well: the service rolls
        // back the context as a whole and cannot keep the earlier edits of others. Callers have to
        // save or drop their own changes before they use it.
        store.boards["B"]->setName(QStringLiteral("earlier unsaved action"));
        store.entries["e"]->setContent(QStringLiteral("this action"));
        LogCapture logs;
        failSaves(*store.container);
        const Status status = store.service().save();
        failSaves(*store.container, false);
        QVERIFY(status.error().is(PersistenceError::engine));
        QCOMPARE(store.boards["B"]->name(), QStringLiteral("B"));
        QCOMPARE(store.entries["e"]->content(), QStringLiteral("e"));
        QVERIFY(!store.context->hasChanges());
        // One failed save gives one log line, a warning in the service's own category; a second
        // line would mean that the failure is reported at two levels.
        QCOMPARE(logs.lines().size(), 1u);
        QCOMPARE(logs.lines().front().type, QtWarningMsg);
        QCOMPARE(logs.lines().front().category, QStringLiteral("varnik.EntryService"));
    }

    // A creation whose save fails takes the new entry out of the context and its board again and gives the
    // others their numbers back.
    void failedCreationIsDiscarded() {
        Store store({"e0 A todo 0", "e1 A todo 1"});
        Board& board = *store.boards["A"];
        failSaves(*store.container);
        auto created = store.service().createTodos({"new"}, board, std::nullopt, store.entries["e0"]->id(),
                                                   1000, TodoSchedule{});
        failSaves(*store.container, false);
        QVERIFY(!created.ok());
        // The board's own list is checked as well as the fetch below, because the relation in
        // memory could keep the discarded entry even when the context no longer counts it.
        QCOMPARE(store.entries.labelsOf(EntryService::ordered(board.storedEntries())),
                 (QStringList{"e0", "e1"}));
        QCOMPARE(store.entries["e0"]->sortOrder(), 0);
        QCOMPARE(store.entries["e1"]->sortOrder(), 1);
        QVERIFY(!store.context->hasChanges());
        QCOMPARE(*store.context->fetchCount(EntryFetch{}), 2);
        // A fresh context holds no unsaved state, so its count shows what the store itself
        // contains.
        auto reader = store.container->makeContext();
        QCOMPARE(*reader->fetchCount(EntryFetch{}), 2);
    }

    // --- Reminder scheduler in effect ---

    // Reminder work goes to the service's own scheduler, else to the shared one only when that was started
    // with this very container.
    void schedulerInEffect() {
        Store store;
        const QUuid id = QUuid::createUuid();
        auto own = std::make_shared<FakeReminderScheduler>();
        // The second argument hands over the own scheduler; here no shared one has been started
        // yet, and both kinds of request must still arrive.
        const EntryService withOwn{*store.context, own};
        withOwn.requestReconcile();
        withOwn.withdrawReminder(id);
        QCOMPARE(own->reconcileRequests().size(), 1u);
        QCOMPARE(own->cancelledRequests().size(), 1u);
        {
            // The shared scheduler is in place only while this scope lives. The recorded request
            // names the container to reconcile, so one scheduler can tell which store has asked.
            SharedSchedulerScope scope(store.container);
            store.service().requestReconcile();
            store.service().withdrawReminder(id);
            QCOMPARE(scope.scheduler().reconcileRequests(),
                     std::vector<ModelContainer*>{store.container.get()});
            QCOMPARE(scope.scheduler().cancelledRequests().size(), 1u);
            // With both schedulers present the own one still wins: it goes from 1 to 2 requests,
            // while the shared one stays at 1 and nothing is sent twice.
            withOwn.requestReconcile();
            QCOMPARE(own->reconcileRequests().size(), 2u);
            QCOMPARE(scope.scheduler().reconcileRequests().size(), 1u);
        }
        // Two cases in which the shared scheduler must stay silent: another container and a null
        // one. Otherwise reminders of this store would be worked on against foreign data.
        for (const auto& container : {memoryContainer(), std::shared_ptr<ModelContainer>()}) {
            // Started with another container, or never started.
            SharedSchedulerScope scope(container);
            store.service().requestReconcile();
            store.service().withdrawReminder(id);
            QVERIFY(scope.scheduler().reconcileRequests().empty());
            QVERIFY(scope.scheduler().cancelledRequests().empty());
        }
    }

    void withdrawalKeepsOnlyReminderIdentifiers() {
        FakeReminderScheduler scheduler;
        const QUuid id = QUuid::createUuid();
        const QString valid = reminderRequestIdentifier(id);
        QCOMPARE(valid, QStringLiteral("todo-reminder-") + uuidText(id));
        // Four near misses around one good value: no identifier after the prefix, the good one, a
        // wrong prefix, and a trailing space. The whole string has to match the form, so a search
        // for the prefix alone would let the first and the last through.
        scheduler.client().cancel({QStringLiteral("todo-reminder-nonsense"), valid,
                                   QStringLiteral("other-") + uuidText(id),
                                   QStringLiteral("todo-reminder-") + uuidText(id) + QLatin1Char(' ')});
        QCOMPARE(scheduler.cancelledRequests(), (std::vector<QStringList>{{valid}}));
        scheduler.client().cancel({QStringLiteral("todo-reminder-"), QString()});
        QCOMPARE(scheduler.cancelledRequests().size(), 1u); // nothing left: no call
    }
};

// The test class with Q_OBJECT is defined in this source file, so the generated moc code is
// included at the end, where the class is complete.
VARNIK_TEST_MAIN(EntryServiceFrameTests)
#include "tst_entry_service_frame.moc"
