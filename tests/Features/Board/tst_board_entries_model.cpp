/*
 * Drives a BoardEntriesModel over a real entry store and checks what a view would see: rows, roles
 * and change signals. Tests write through EntryService or straight to an entry and save the
 * context, then wait for the model to catch up, because its refresh after a save is queued. A
 * change of board is the exception and is checked without waiting. The model reaches its context
 * through a callback, so a test can swap the context under a living model.
 */
#include "Entries/EntryFixtures.h"
#include "Features/Board/BoardEntriesModel.h"
#include "Features/Common/BoardRecords.h"
#include "RichText/RichTextSerializer.h"
#include "Shared/EntryAttachment.h"
#include "Shared/TodoSchedule.h"
#include "Support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace varnik;
using namespace varnik::test;

namespace {

// The rows' texts (the fixture's entries hold their labels), in order.
QStringList texts(const BoardEntriesModel& model) {
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row).data().toString());
    return result;
}

// A store with board A's entries and a model over it, checked by the item-model tester throughout.
struct ModelFixture {
    // Declaration order matters: the model is built from the store and the current context, and
    // the tester from the model. Destruction runs the other way, so the store outlives both.
    EntryStore store;
    ModelContext* current;
    BoardEntriesModel model;
    QAbstractItemModelTester tester;

    // The callback reads the current pointer at each call instead of keeping the context it
    // started with; assigning that pointer is what redirects the model.
    explicit ModelFixture(const QStringList& entries)
        : store(entries)
        , current(store.context.get())
        , model([this] { return current; }, store.board("A")->id())
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest) {}

    EntryService service() { return EntryService{*current, store.scheduler}; }
    // Looks an entry up by its present content, so a label stops matching once the text is edited.
    // Gives null when nothing matches, and callers dereference the result directly, so they must
    // ask for a label that still exists.
    Entry* entry(const QString& label) {
        for (Entry* e : BoardRecords::board(*current, store.board("A")->id())->storedEntries()) {
            if (e->content() == label)
                return e;
        }
        return nullptr;
    }
};

} // namespace

// Qt Test runs each private slot as a test, with the _data slot supplying rows to its namesake.
// Every test builds its own fixture, so none depends on another's order or leftovers.
class BoardEntriesModelTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsActiveEntriesInOrder() {
        ModelFixture f({"b A text 1", "a A todo 0", "done A todo 2 c 5", "other B text 0"});
        QCOMPARE(texts(f.model), (QStringList{"a", "b"}));
        QCOMPARE(f.model.completedIds(), QSet<QUuid>{f.store["done"]->id()});
        QCOMPARE(f.model.index(0).data(BoardEntriesModel::TypeRole).toInt(), int(EntryType::todo));
        QCOMPARE(f.model.index(1).data(BoardEntriesModel::IdRole).toUuid(), f.store["b"]->id());
    }

    // The refresh never runs inside the action that saved, and several saves in one turn refresh once.
    void refreshIsQueuedAndCoalesced() {
        ModelFixture f({"a A todo 0", "b A todo 1", "c A todo 2"});
        QSignalSpy changed(&f.model, &BoardEntriesModel::activeEntriesChanged);
        QVERIFY(f.service().deleteEntry(*f.entry("a")));
        QVERIFY(f.service().completeTodo(*f.entry("b"), now(), std::nullopt, true));
        // No event loop has run since the two saves, so the rows must still be the old ones.
        QCOMPARE(texts(f.model), (QStringList{"a", "b", "c"}));
        QVERIFY(changed.wait(1000) || changed.size() == 1);
        // Gives a second queued refresh the chance to run; without this, the count of one below
        // could pass too early.
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(texts(f.model), QStringList{"c"});
        // The signal carries the active ids before the refresh (a, b, c), those after it (c), and
        // the completed ids, which now include b.
        const QList<QVariant> arguments = changed.front();
        QCOMPARE(arguments.at(0).value<QList<QUuid>>().size(), 3);
        QCOMPARE(arguments.at(1).value<QList<QUuid>>(), QList<QUuid>{f.store["c"]->id()});
        QVERIFY(arguments.at(2).value<QSet<QUuid>>().contains(f.store["b"]->id()));
    }

    // The numbers count signals, not rows. Moving d by -1 takes it from row 3 to row 2 and must
    // arrive as one move, not as a remove and an insert.
    void diffsIntoRowChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("changed");
        QTest::newRow("delete") << "delete b" << QStringList{"a", "c", "d"} << 1 << 0 << 0 << 0;
        QTest::newRow("complete") << "complete d" << QStringList{"a", "b", "c"} << 1 << 0 << 0 << 0;
        QTest::newRow("create after a")
            << "create" << QStringList{"a", "new", "b", "c", "d"} << 0 << 1 << 0 << 0;
        QTest::newRow("move d up") << "move d" << QStringList{"a", "b", "d", "c"} << 0 << 0 << 1 << 0;
        QTest::newRow("edit c") << "edit c" << QStringList{"a", "b", "edited", "d"} << 0 << 0 << 0 << 1;
    }
    void diffsIntoRowChanges() {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        QFETCH(int, removed);
        QFETCH(int, inserted);
        QFETCH(int, moved);
        QFETCH(int, changed);
        ModelFixture f({"a A todo 0", "b A todo 1", "c A todo 2", "d A todo 3"});
        QSignalSpy removes(&f.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(&f.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moves(&f.model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&f.model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&f.model, &QAbstractItemModel::modelReset);
        Board& board = *f.store.board("A");
        // The second word is the label to act on: "delete b" gives b. "create" has none, and its
        // branch places the new entry after a.
        const QString target = change.section(QLatin1Char(' '), 1);
        if (change.startsWith(QLatin1String("delete")))
            QVERIFY(f.service().deleteEntry(*f.entry(target)));
        else if (change.startsWith(QLatin1String("complete")))
            QVERIFY(f.service().completeTodo(*f.entry(target), now(), std::nullopt, true));
        else if (change == QLatin1String("create"))
            QVERIFY(f.service().createTodos({QStringLiteral("new")}, board, f.entry("a")->id(), std::nullopt,
                                            now(), TodoSchedule{}));
        else if (change.startsWith(QLatin1String("move")))
            QVERIFY(f.service().moveEntry(f.entry(target)->id(), -1, board));
        else
            QVERIFY(f.service().updateTodo(*f.entry(target), QStringLiteral("edited"), now()));
        QTRY_COMPARE(texts(f.model), expected);
        QCOMPARE(removes.size(), removed);
        QCOMPARE(inserts.size(), inserted);
        QCOMPARE(moves.size(), moved);
        // Only whether dataChanged was emitted is compared, so an edit may emit it more than once,
        // while the other changes must not emit it at all.
        QCOMPARE(changes.size() > 0, changed > 0);
        // A reset would also end with the right texts, so only this check proves that the rows
        // were diffed.
        QCOMPARE(resets.size(), 0);
    }

    void followsAReplacedContext() {
        ModelFixture f({"a A todo 0", "b A todo 1"});
        std::unique_ptr<ModelContext> replacement = f.store.container->makeContext();
        {
            // Another writer adds an entry; the old context never hears of it.
            auto other = f.store.container->makeContext();
            auto boards = *other->fetch(
                BoardFetch{BoardPredicate::equal(BoardField::id, f.store.board("A")->id()), {}, 1});
            const auto created = EntryService{*other, f.store.scheduler}.createTodos(
                {QStringLiteral("remote")}, *boards.front(), std::nullopt, std::nullopt, now(),
                TodoSchedule{});
            QVERIFY(created);
        }
        // The pointer has to change before the model is told, since the model fetches through it.
        // The fixture's service and lookup follow it too, so the later delete happens in the new
        // context.
        f.current = replacement.get();
        f.model.contextReplaced();
        QTRY_COMPARE(texts(f.model), (QStringList{"a", "b", "remote"}));

        // Saves of the new context are followed; the old one is left alone.
        QVERIFY(f.service().deleteEntry(*f.entry("a")));
        QTRY_COMPARE(texts(f.model), (QStringList{"b", "remote"}));
    }

    void otherBoardShownAtOnce() {
        ModelFixture f({"a A todo 0", "x B text 0", "y B text 1"});
        QSignalSpy resets(&f.model, &QAbstractItemModel::modelReset);
        f.model.setBoardID(f.store.board("B")->id());
        // Checked with no wait in between: the switch resets the model synchronously, exactly
        // once.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(texts(f.model), (QStringList{"x", "y"}));
        // A fresh id matches no board, which must leave an empty model.
        f.model.setBoardID(QUuid::createUuid());
        QCOMPARE(f.model.rowCount(), 0);
    }

    void heavyValuesAreReadWhenAsked() {
        ModelFixture f({"a A todo 0", "t A text 1"});
        auto encoded =
            EntryAttachment::encode({EntryAttachment{QUuid::createUuid(), QStringLiteral("R&D.txt"), "x"},
                                     EntryAttachment{QUuid::createUuid(), QStringLiteral("b.txt"), "y"}});
        // Two layers are checked before the double dereference below: that encoding succeeded, and
        // that it produced data.
        QVERIFY(encoded && *encoded);
        QVERIFY(f.service().appendAttachments(*EntryAttachment::decode(**encoded), *f.entry("a"), now()));
        // Written past the service, so the explicit save is what lets the model notice. Bytes that
        // don't decode must give an invalid count, not zero.
        f.entry("t")->setAttachmentData(QByteArray("not a list"));
        QVERIFY(f.current->save());
        QTRY_COMPARE(f.model.index(0).data(BoardEntriesModel::AttachmentCountRole), QVariant(2));
        QCOMPARE(f.model.index(0).data(BoardEntriesModel::AttachmentNamesRole).toStringList(),
                 (QStringList{"R&D.txt", "b.txt"}));
        QVERIFY(f.model.index(0).data(BoardEntriesModel::AllowsAttachmentsRole).toBool());
        QVERIFY(!f.model.index(1).data(BoardEntriesModel::AttachmentCountRole).isValid());
        QVERIFY(!f.model.index(1).data(BoardEntriesModel::IsOversizedRole).toBool());
    }

    void oversizedContentShowsItsPreview() {
        ModelFixture f({"a A text 0"});
        f.entry("a")->setContent(QString(10'001, QLatin1Char('x')));
        QVERIFY(f.current->save());
        QTRY_VERIFY(f.model.index(0).data(BoardEntriesModel::IsOversizedRole).toBool());
        // The 10,001 characters stay in the entry, while the display role hands out only 501.
        QCOMPARE(f.model.index(0).data().toString().size(), 501);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file;
// without it the meta-object code would be missing at link time.
VARNIK_TEST_MAIN(BoardEntriesModelTests)
#include "tst_board_entries_model.moc"
