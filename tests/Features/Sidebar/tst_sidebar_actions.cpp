// The sidebar's board actions on a real store: names, selection changes, the commit-before rules, sorting,
// moves, and entries dropped onto boards; the board list model's row changes and its menu moves.
#include "Entries/EntryFixtures.h"
#include "Features/Common/EntryDragPayload.h"
#include "Features/Sidebar/SidebarBoardListModel.h"
#include "Features/Sidebar/SidebarController.h"
#include "Services/BoardService.h"
#include "Services/BoardServiceError.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace varnik;
using namespace varnik::test;

namespace {

// The store's boards A, B, C (and an Inbox when asked) under a controller wired as the window wires it.
struct Fixture {
    EntryStore store;
    // Set from the store's context, so it must be declared after `store`: members are initialised
    // in declaration order.
    ModelContext* current = store.context.get();
    // The lambda reads `current` when it is called, not when the controller is built. A test can
    // therefore swap the context or set it to null between two actions.
    SidebarController controller{[this] { return current; }};
    std::optional<SidebarSelection> selection;
    bool editorsAllowLeaving = true;
    int commits = 0;
    // Holds the address of `controller`, so it is declared after it and destroyed before it.
    QSignalSpy failures{&controller, &SidebarController::failed};

    explicit Fixture(const QStringList& entries = {}, const QStringList& boards = {"A 1 0", "B 2 1", "C 3 2"})
        : store(entries, boards) {
        // The count goes up before the answer is given, so a refused request is counted too.
        controller.commitEditors = [this] {
            ++commits;
            return editorsAllowLeaving;
        };
        // The selection lives in the fixture and the controller reaches it only through these two
        // callbacks. Tests can preset it before an action and read it afterwards.
        controller.selection = [this] { return selection; };
        controller.select = [this](const std::optional<SidebarSelection>& s) { selection = s; };
    }

    // Reads through a context other than the one the controller works with, so a change shows up
    // here only once it has reached the store. The names keep the order that `activeBoards` gives
    // them.
    QStringList activeNames() {
        auto fresh = store.freshContext();
        QStringList names;
        for (const Board* board : BoardService::activeBoards(*fresh->fetch(BoardFetch{})))
            names.append(board->name());
        return names;
    }
    // The first argument of the latest `failed` signal. The empty check comes first because
    // `last()` must not be called on an empty list.
    QString lastFailure() const { return failures.isEmpty() ? QString() : failures.last().at(0).toString(); }
    // Builds the bytes a drag would carry: the source board's id first, then the entry's id. The
    // payload also carries this process's token, which `entryDrops` swaps out.
    QByteArray drag(const QString& entry, const QString& from) {
        return EntryDragPayload{store.board(from)->id(), store[entry]->id()}.encoded();
    }
};

} // namespace

// Qt Test runs each private slot, once per row where a `_data` slot of the same name exists. The
// tests that need a store build their own `Fixture` in the slot, so rows never see each other's
// boards, selection or counters.
class SidebarActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boardNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("spaces and line breaks") << QStringLiteral("  \n\t ") << QString();
        // Neither of the first two characters is ASCII, so a trim that knew only ASCII spaces
        // would let this name through.
        QTest::newRow("no-break and ideographic spaces") << QStringLiteral("\u00A0\u3000 ") << QString();
        QTest::newRow("trimmed") << QStringLiteral("  Garden  ") << QStringLiteral("Garden");
        // `&` marks a mnemonic in Qt widgets and `%1` is a placeholder for `QString::arg`; both
        // have to be stored exactly as typed.
        QTest::newRow("ampersand and format") << QStringLiteral("R&D %@ %1") << QStringLiteral("R&D %@ %1");
        QTest::newRow("markup") << QStringLiteral("<b>x</b>") << QStringLiteral("<b>x</b>");
        QTest::newRow("10,000 characters")
            << QString(10000, QLatin1Char('n')) << QString(10000, QLatin1Char('n'));
    }
    void boardNames() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        // The static check and `createBoard` are held to the same expectation, so the two cannot
        // drift apart on which names are allowed.
        QCOMPARE(SidebarController::isAcceptableName(name), !stored.isEmpty());
        Fixture f;
        QCOMPARE(f.controller.createBoard(name), !stored.isEmpty());
        if (stored.isEmpty()) {
            // A refusal adds no board, reports exactly one failure and leaves the selection unset.
            QCOMPARE(f.activeNames(), (QStringList{"A", "B", "C"}));
            QCOMPARE(f.failures.size(), 1);
            QCOMPARE(f.selection, std::nullopt);
            return;
        }
        // A new board joins the end of the active order, after A, B and C, and becomes the
        // selection.
        QCOMPARE(f.activeNames().last(), stored);
        QVERIFY(f.selection && f.selection->isBoard());
        QCOMPARE(f.commits, 0); // creating takes nothing away from an editor
        // Renaming goes through the same rule and keeps the selection.
        const auto selected = f.selection;
        // An ideographic space trims to nothing, so this rename is refused; the next one loses its
        // outer spaces and succeeds.
        QVERIFY(!f.controller.renameBoard(f.selection->boardID, QStringLiteral("\u3000")));
        QVERIFY(f.controller.renameBoard(f.selection->boardID, QStringLiteral(" Renamed ")));
        // Still the last name: renaming does not change a board's position.
        QCOMPARE(f.activeNames().last(), QStringLiteral("Renamed"));
        QCOMPARE(f.selection, selected);
    }

    void archiveAndDeleteMoveTheSelection_data() {
        QTest::addColumn<bool>("archive");
        QTest::addColumn<bool>("selected");
        QTest::newRow("archive selected") << true << true;
        QTest::newRow("archive other") << true << false;
        QTest::newRow("delete selected") << false << true;
        QTest::newRow("delete other") << false << false;
    }
    // B is the board taken away in all four rows; only the selection differs. If A is selected, it
    // stays selected. If B is selected, archiving leads to the archived pane and deleting leaves
    // nothing selected.
    void archiveAndDeleteMoveTheSelection() {
        QFETCH(bool, archive);
        QFETCH(bool, selected);
        Fixture f;
        const QUuid b = f.store.board("B")->id();
        const auto before = SidebarSelection::board(selected ? b : f.store.board("A")->id());
        f.selection = before;
        QVERIFY(archive ? f.controller.archiveBoard(b) : f.controller.deleteBoard(b));
        QCOMPARE(f.activeNames(), (QStringList{"A", "C"}));
        // The editors are asked once even when the board taken away is not the selected one.
        QCOMPARE(f.commits, 1);
        if (!selected)
            QCOMPARE(f.selection, std::optional(before));
        else
            QCOMPARE(f.selection, archive ? std::optional(SidebarSelection::archived()) : std::nullopt);
    }

    void restoringUnarchivesAndOpens() {
        // B starts out archived, which is why only A is active after the refused restore.
        Fixture f({}, {"A 1 0", "B 2 1 - - a"});
        const QUuid b = f.store.board("B")->id();
        QSignalSpy opened(&f.controller, &SidebarController::openBoardRequested);
        f.editorsAllowLeaving = false;
        QVERIFY(!f.controller.restoreBoard(b));
        QCOMPARE(f.activeNames(), QStringList{"A"});
        f.editorsAllowLeaving = true;
        QVERIFY(f.controller.restoreBoard(b));
        QCOMPARE(f.activeNames(), (QStringList{"A", "B"}));
        // The spy covers both calls, so a count of one also shows that the refused restore did not
        // ask to open the board.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.front().at(0).toUuid(), b);
    }

    void refusedEditorsStopTakingAwayActions() {
        Fixture f({"e1 A todo 0"});
        f.editorsAllowLeaving = false;
        const QUuid b = f.store.board("B")->id();
        QVERIFY(!f.controller.archiveBoard(b));
        QVERIFY(!f.controller.deleteBoard(b));
        QVERIFY(!f.controller.dropEntry(f.drag("e1", "A"), b));
        QCOMPARE(f.activeNames(), (QStringList{"A", "B", "C"}));
        // The entry is still on its board, so the refused drop changed nothing.
        QCOMPARE(f.store.active("A"), QStringList{"e1"});
        QCOMPARE(f.failures.size(), 0); // without a message
        // Without a way to commit, the actions go ahead.
        f.controller.commitEditors = {};
        // `editorsAllowLeaving` is still false here. The archive succeeds because a missing
        // callback counts as consent, so the controller has to test `commitEditors` before calling
        // it.
        QVERIFY(f.controller.archiveBoard(b));
    }

    void protectedBoardsAreRefusedWithTheirSentence() {
        Fixture f({}, {"Inbox 1 0 inbox - - s", "A 2 1"});
        const QUuid inbox = f.store.board("Inbox")->id();
        QVERIFY(!f.controller.archiveBoard(inbox));
        QVERIFY(!f.controller.deleteBoard(inbox));
        // One failure for each refused action; the text compared next belongs to the later one,
        // the delete.
        QCOMPARE(f.failures.size(), 2);
        QCOMPARE(f.lastFailure(), Error(BoardServiceError::protectedBoard).errorDescription());
        QCOMPARE(f.activeNames(), (QStringList{"Inbox", "A"}));
    }

    // `sortAscending()` tells which direction the next `sortByName()` will use. A successful sort
    // flips it: true before the first sort, false before the second, true again after it.
    void sortingAlternatesAfterSuccessOnly() {
        Fixture f({}, {"b 1 0", "C 2 1", "a 3 2"});
        QVERIFY(f.controller.sortAscending());
        QVERIFY(f.controller.sortByName());
        // The mixed case is deliberate: comparing by character code would put "C" before "a" and
        // "b".
        QCOMPARE(f.activeNames(), (QStringList{"a", "b", "C"}));
        QVERIFY(!f.controller.sortAscending());
        QVERIFY(f.controller.sortByName());
        QCOMPARE(f.activeNames(), (QStringList{"C", "b", "a"}));
        f.current = nullptr; // no store: the sort fails and keeps its direction
        QVERIFY(!f.controller.sortByName());
        // Still true, as the second sort left it, so the failed call did not flip it.
        QVERIFY(f.controller.sortAscending());
    }

    void movesAndReorders() {
        Fixture f;
        // Stays in the original order A, B, C while the store changes, so `shown[2]` means C in
        // every step below.
        const std::vector<QUuid> shown{f.store.board("A")->id(), f.store.board("B")->id(),
                                       f.store.board("C")->id()};
        // The destination is a gap counted before the board is taken out: gap 2 lies between B and
        // C, so A moves from index 0 to just behind B.
        QVERIFY(f.controller.moveBoards(shown, 0, 2)); // "Move Down" on the first
        QCOMPARE(f.activeNames(), (QStringList{"B", "A", "C"}));
        QVERIFY(f.controller.reorderBoard(shown[2], shown[1], EntryPlacement::before)); // C before B
        QCOMPARE(f.activeNames(), (QStringList{"C", "B", "A"}));
        // A stale list (a board no longer active) is refused by the service and reported.
        QVERIFY(f.controller.archiveBoard(shown[0]));
        // `shown` still lists A, which has just been archived. The single failure counted next
        // comes from this call, since the archive reported none.
        QVERIFY(!f.controller.moveBoards(shown, 1, 0));
        QCOMPARE(f.failures.size(), 1);
    }

    void entryDrops_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("data"); // 0 good, 1 over 256 bytes, 2 another process
        QTest::addColumn<bool>("moved");
        QTest::newRow("onto another board") << "B" << 0 << true;
        QTest::newRow("onto its own board") << "A" << 0 << false;
        QTest::newRow("over 256 bytes") << "B" << 1 << false;
        QTest::newRow("from another process") << "B" << 2 << false;
    }
    // A drop that is not accepted returns false, leaves B with its own entry alone and emits no
    // failure. An accepted one puts e1 behind b1.
    void entryDrops() {
        QFETCH(QString, target);
        QFETCH(int, data);
        QFETCH(bool, moved);
        Fixture f({"e1 A todo 0", "b1 B todo 0"});
        QByteArray bytes = f.drag("e1", "A");
        // Cuts off the closing brace and adds a 300-character member before closing again. The
        // payload keeps its shape and its ids, so its size is the only reason left to refuse it.
        if (data == 1)
            bytes = bytes.left(bytes.size() - 1) + ",\"pad\":\"" + QByteArray(300, 'x') + "\"}";
        // Swaps the process token for a random id of the same length. The search text must match
        // the way the payload writes the token, uppercase and without braces, or nothing is
        // replaced and the drop is accepted.
        if (data == 2)
            bytes.replace(EntryDragPayload::processToken().toString(QUuid::WithoutBraces).toUpper().toUtf8(),
                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8());
        // A pane that belongs to neither board, so the last check would notice a drop that opened
        // its target or source.
        f.selection = SidebarSelection::upcoming();
        QCOMPARE(f.controller.dropEntry(bytes, f.store.board(target)->id()), moved);
        QCOMPARE(f.store.active("B"), moved ? (QStringList{"b1", "e1"}) : QStringList{"b1"});
        QCOMPARE(f.failures.size(), 0);
        QCOMPARE(f.selection, std::optional(SidebarSelection::upcoming()));
    }

    void entryDropUsesTheContextCurrentAtTheDrop() {
        Fixture f({"e1 A todo 0"});
        // The payload and the target id are taken while the first context is still alive.
        const QByteArray bytes = f.drag("e1", "A");
        const QUuid b = f.store.board("B")->id();
        // The remote store observer replaced the interface context between the drag and the drop.
        auto replacement = f.store.freshContext();
        // `current` is redirected before the old context is destroyed, so it never points at a
        // dead object. The drop can then succeed only if the controller asks for the context at
        // that moment.
        f.current = replacement.get();
        f.store.context.reset();
        QVERIFY(f.controller.dropEntry(bytes, b));
        auto fresh = f.store.freshContext();
        auto boards = *fresh->fetch(BoardFetch{BoardPredicate::equal(BoardField::id, b), {}, {}});
        // B began without entries, so the one found through a further context is e1.
        QCOMPARE(EntryService::activeEntries(boards.front()->storedEntries(), b).size(), std::size_t(1));
    }

    void entryDropOntoADeletedBoardIsReported() {
        Fixture f({"e1 A todo 0"});
        // Encoded before the delete, so the payload itself stays valid and only the target is
        // gone. Unlike the refusals in `entryDrops`, this one is reported.
        const QByteArray bytes = f.drag("e1", "A");
        const QUuid b = f.store.board("B")->id();
        QVERIFY(f.controller.deleteBoard(b));
        QVERIFY(!f.controller.dropEntry(bytes, b));
        QCOMPARE(f.lastFailure(), Error(EntryServiceError::entryUnavailable).errorDescription());
    }

    void listModelFollowsBoardsById() {
        SidebarBoardListModel model;
        // Checks the model's signals and indexes during every change below and turns an
        // inconsistency into a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The id is derived from `n` alone, so the same number means the same board in both lists,
        // even under a new name.
        const auto item = [](int n, const QString& name) {
            SidebarBoardItem board;
            board.id = QUuid(quint32(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            board.name = name;
            return board;
        };
        model.setBoards({item(1, "a"), item(2, "b"), item(3, "c")});
        // Attached after the first fill, so the counts cover only the update that follows.
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // Moves c to the front, renames b and adds d. Lifting c from row 2 to row 0 leaves a and b
        // in order, so one move is enough.
        model.setBoards({item(3, "c"), item(1, "a"), item(2, "b renamed"), item(4, "d")});
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("c"));
        QCOMPARE(model.index(2).data().toString(), QStringLiteral("b renamed"));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(resets.size(), 0);
        model.setBoards({});
        QCOMPARE(model.rowCount(), 0);
    }

    // The list lays out a bounded prefix of a long name; the stored name stays whole for renaming.
    void listModelShowsABoundedPrefixOfLongNames_data() {
        QTest::addColumn<int>("role");
        QTest::newRow("display") << int(Qt::DisplayRole);
        QTest::newRow("accessible text") << int(Qt::AccessibleTextRole);
    }
    void listModelShowsABoundedPrefixOfLongNames() {
        QFETCH(int, role);
        SidebarBoardListModel model;
        SidebarBoardItem board;
        board.id = QUuid::createUuid();
        board.name = QString(200'000, QLatin1Char('n'));
        model.setBoards({board});
        // 1,000 characters and an ellipsis, 1,001 in all, for both roles, while `boards()` keeps
        // all 200,000.
        QCOMPARE(model.index(0).data(role).toString(), QString(1'000, QLatin1Char('n')) + QChar(u'\u2026'));
        QCOMPARE(model.boards().front().name.size(), 200'000);
    }

    void menuMoves_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("destination"); // -1: disabled
        QTest::newRow("single up") << 1 << 0 << -1 << -1;
        QTest::newRow("single down") << 1 << 0 << 1 << -1;
        QTest::newRow("first up") << 3 << 0 << -1 << -1;
        QTest::newRow("second up") << 3 << 1 << -1 << 0;
        // The destination is a gap counted with the board still in place: one step down from index
        // 2 is gap 4, the end of the list. One step up from index 1 is gap 0.
        QTest::newRow("second to last down") << 4 << 2 << 1 << 4;
        QTest::newRow("last down") << 4 << 3 << 1 << -1;
        QTest::newRow("only the sign counts") << 4 << 0 << 7 << 2;
    }
    void menuMoves() {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(int, offset);
        QFETCH(int, destination);
        std::vector<SidebarBoardItem> boards;
        for (int i = 0; i < count; ++i) {
            SidebarBoardItem board;
            board.id = QUuid::createUuid();
            boards.push_back(board);
        }
        const auto move = SidebarBoardListModel::moveFor(boards, boards[std::size_t(index)].id, offset);
        QCOMPARE(move.has_value(), destination >= 0);
        if (move)
            QCOMPARE(*move, (std::pair{index, destination}));
        // An id that is not in the list gives no move, whatever the board count.
        QCOMPARE(SidebarBoardListModel::moveFor(boards, QUuid::createUuid(), 1), std::nullopt);
    }
};

// Runs without a GUI application, so tests added here cannot create widgets. The `.moc` include
// after it is needed because the `Q_OBJECT` class is defined in a source file.
QTEST_GUILESS_MAIN(SidebarActionsTest)
#include "tst_sidebar_actions.moc"
