// The search pane's state on a real store: the four content states, the pause before searching, the
// selection kept by identifier across refreshes, the keys, and the selection rule shared by list views.
#include "Entries/EntryFixtures.h"
#include "Features/Common/KeyboardOrder.h"
#include "Features/Search/MovedSelection.h"
#include "Features/Search/SearchState.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace varnik;
using namespace varnik::test;

namespace {

// The state under test on a store of its own, recording what it opens and how often it asks to
// close. Members are built in declaration order: `current` comes from the store and the tester
// needs the state's model, so they cannot be reordered freely. The lambdas hold `this`, so a
// Fixture must stay where it was built.
struct Fixture {
    EntryStore store{{"apple A todo 0", "Äpfel B text 0", "pear A todo 1", "done A todo 2 c 5"}};
    ModelContext* current = store.context.get();
    // Reads `current` at each call, so a test can take the context away and give it back while the
    // state lives.
    SearchState state{[this] { return current; }};
    // Watches the model through the whole test and fails it on inconsistent signals or indexes,
    // also in tests that look at the selection alone.
    QAbstractItemModelTester tester{&state.results(), QAbstractItemModelTester::FailureReportingMode::QtTest};
    std::vector<SearchResult> opened;
    int closed = 0;

    Fixture() {
        state.onOpen = [this](const SearchResult& result) { opened.push_back(result); };
        state.onClose = [this] { ++closed; };
    }
    void search(const QString& query) {
        state.setQuery(query);
        state.refresh(); // what the pause ends in
    }
    QStringList contents() {
        QStringList list;
        for (std::size_t row = 0; row < state.results().size(); ++row)
            list.append(state.results().result(row).content);
        return list;
    }
    // Names the selection by content, so a comparison still holds when a reorder changes the row
    // number; a dash stands for no selection.
    QString selected() {
        const auto row = state.selectedRow();
        return row ? state.results().result(std::size_t(*row)).content : QStringLiteral("-");
    }
};

} // namespace

class SearchStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movedSelection_data() {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("current"); // empty: none
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected"); // empty: none
        const QStringList abc{"A", "B", "C"};
        QTest::newRow("empty list") << QStringList{} << "A" << 1 << "";
        QTest::newRow("none down") << abc << "" << 1 << "A";
        QTest::newRow("none up") << abc << "" << -1 << "C";
        // Without a current identifier just a positive step enters from the top; zero and negative
        // steps enter at the end.
        QTest::newRow("none zero") << abc << "" << 0 << "C";
        QTest::newRow("unlisted down") << abc << "X" << 1 << "A";
        QTest::newRow("B down") << abc << "B" << 1 << "C";
        QTest::newRow("last down stays") << abc << "C" << 1 << "C";
        QTest::newRow("first up stays") << abc << "A" << -1 << "A";
        // A stands at 0 and 2: counted from 0 the step gives B, counted from 2 it would give C.
        QTest::newRow("first occurrence counts") << QStringList{"A", "B", "A", "C"} << "A" << 1 << "B";
    }
    void movedSelection() {
        QFETCH(QStringList, ids);
        QFETCH(QString, current);
        QFETCH(int, step);
        QFETCH(QString, expected);
        const std::vector<QString> list(ids.begin(), ids.end());
        // The qualification is needed: inside this class the plain name finds the test method,
        // which hides the function.
        const auto moved = varnik::movedSelection<QString>(
            current.isEmpty() ? std::nullopt : std::optional(current), list, step);
        QCOMPARE(moved.value_or(QString()), expected);

        // The lists walked often keep each identifier's place; a step lands where the search above does.
        const auto uuid = [](const QString& label) { return QUuid::createUuidV5(QUuid(), label); };
        // Version 5 UUIDs are computed from the label, so equal labels give equal identifiers: the
        // duplicate A stays a duplicate, and the expected identifier can be computed again below.
        QList<QUuid> uuids;
        for (const QString& id : ids)
            uuids.append(uuid(id));
        const auto stepped =
            KeyboardOrder(uuids).moved(current.isEmpty() ? std::nullopt : std::optional(uuid(current)), step);
        QCOMPARE(stepped, expected.isEmpty() ? std::nullopt : std::optional(uuid(expected)));
    }

    void contentStates_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("content");
        QTest::addColumn<QStringList>("contents");
        QTest::newRow("empty") << "" << int(SearchState::Content::prompt) << QStringList{};
        // The ideographic space U+3000 counts as blank too, so such a query shows the prompt and
        // not "no results".
        QTest::newRow("only spaces") << "   \u3000 " << int(SearchState::Content::prompt) << QStringList{};
        QTest::newRow("no match") << "kiwi" << int(SearchState::Content::noResults) << QStringList{};
        QTest::newRow("case and accents ignored")
            << "APFEL" << int(SearchState::Content::results) << QStringList{"Äpfel"};
        // Both words must occur, in any place: "done" has an e but no p and drops out, while
        // "Äpfel" has both. Board A's entries come before board B's.
        QTest::newRow("every word") << "p e" << int(SearchState::Content::results)
                                    << QStringList{"apple", "pear", "Äpfel"};
        QTest::newRow("5,000 characters")
            << QString(5000, QLatin1Char('q')) << int(SearchState::Content::noResults) << QStringList{};
        QTest::newRow("markup and formats")
            << "<b>%@&" << int(SearchState::Content::noResults) << QStringList{};
    }
    void contentStates() {
        QFETCH(QString, query);
        QFETCH(int, content);
        QFETCH(QStringList, contents);
        Fixture f;
        f.search(query);
        QCOMPARE(int(f.state.content()), content);
        QCOMPARE(f.contents(), contents);
        // A search that finds something selects its first row at once, so the edit action has a
        // target before any arrow key.
        QCOMPARE(f.selected(), contents.isEmpty() ? QStringLiteral("-") : contents.first());
        // Keys do nothing harmful without results.
        if (contents.isEmpty()) {
            f.state.handleKey(BoardKeyboardAction::navigate(1));
            f.state.handleKey(BoardKeyboardAction::edit());
            QCOMPARE(f.state.selectedID(), std::nullopt);
            QVERIFY(f.opened.empty());
        }
    }

    void failureShowsUntilASearchSucceeds() {
        Fixture f;
        f.current = nullptr; // nothing can be read
        f.search(QStringLiteral("apple"));
        QCOMPARE(f.state.content(), SearchState::Content::unavailable);
        QVERIFY(f.state.failed());
        // Emptying the query does not clear the failure: unavailable wins over the prompt until a
        // search has read the store.
        f.state.setQuery(QString()); // also in front of the empty-query state
        QCOMPARE(f.state.content(), SearchState::Content::unavailable);
        f.current = f.store.context.get();
        f.search(QStringLiteral("apple"));
        QCOMPARE(f.state.content(), SearchState::Content::results);
    }

    void typingWaitsForThePause() {
        Fixture f;
        f.search(QStringLiteral("apple"));
        QSignalSpy resets(&f.state.results(), &QAbstractItemModel::modelReset);
        f.state.setQuery(QStringLiteral("a"));
        QCOMPARE(f.state.results().size(), std::size_t(0)); // cleared at once
        QCOMPARE(f.state.selectedID(), std::nullopt);
        f.state.setQuery(QStringLiteral("ap"));
        f.state.setQuery(QStringLiteral("app"));
        QVERIFY(f.state.isRefreshPending());
        QTRY_VERIFY(!f.state.isRefreshPending());
        QCOMPARE(f.contents(), QStringList{"apple"});
        // Each setQuery resets the model, also the second and third, which find it already empty:
        // 3 + 1 = 4. A search per keystroke would give more.
        QCOMPARE(resets.size(), 4); // three clears and one search
    }

    void savesSearchAgainAfterThePauseKeepingTheSelection() {
        Fixture f;
        f.search(QStringLiteral("p"));
        QCOMPARE(f.contents(), (QStringList{"apple", "pear", "Äpfel"}));
        f.state.handleKey(BoardKeyboardAction::navigate(1));
        QCOMPARE(f.selected(), QStringLiteral("pear"));
        // Several saves in a row: the rows shown stay until one search after the pause.
        for (int i = 0; i < 5; ++i)
            f.state.storeChanged();
        // Unlike setQuery, storeChanged leaves the old rows in place while the refresh is pending.
        QCOMPARE(f.contents().size(), 3);
        // A reorder keeps the selected result selected.
        QVERIFY(f.store.plainService().moveEntry(f.store["pear"]->id(), f.store["apple"]->id(),
                                                 EntryPlacement::before, *f.store.board("A")));
        // The pause can end only while this macro runs the event loop, so the refresh still to
        // come reads the order after the move.
        QTRY_VERIFY(!f.state.isRefreshPending());
        // "pear" goes from row 1 to row 0; a selection kept by row number would now be on "apple".
        QCOMPARE(f.contents(), (QStringList{"pear", "apple", "Äpfel"}));
        QCOMPARE(f.selected(), QStringLiteral("pear"));
        // A removal of the selected result selects the first.
        f.store.context->remove(f.store["pear"]);
        QVERIFY(f.store.context->save());
        f.state.refresh();
        QCOMPARE(f.selected(), QStringLiteral("apple"));
    }

    void keys() {
        Fixture f;
        f.search(QStringLiteral("p"));
        // The first row is already selected, so the step up has nowhere to go and does not wrap to
        // the end.
        f.state.handleKey(BoardKeyboardAction::navigate(-1));
        QCOMPARE(f.selected(), QStringLiteral("apple"));
        // Three steps in a list of three: "pear", "Äpfel", and "Äpfel" again, because the end
        // holds too.
        f.state.handleKey(BoardKeyboardAction::navigate(1));
        f.state.handleKey(BoardKeyboardAction::navigate(1));
        f.state.handleKey(BoardKeyboardAction::navigate(1));
        QCOMPARE(f.selected(), QStringLiteral("Äpfel"));
        f.state.handleKey(BoardKeyboardAction::edit());
        QCOMPARE(f.opened.size(), std::size_t(1));
        QCOMPARE(f.opened.back().content, QStringLiteral("Äpfel"));
        // Opens by row, whatever is selected: "Äpfel" has the selection here and "apple" opens.
        f.state.open(0); // a click opens any row
        QCOMPARE(f.opened.back().content, QStringLiteral("apple"));
        f.state.handleKey(BoardKeyboardAction::clearSelection());
        QCOMPARE(f.closed, 1);
        QCOMPARE(f.state.query(), QStringLiteral("p")); // the text stays
        f.state.handleKey(BoardKeyboardAction::remove());
        f.state.handleKey(BoardKeyboardAction::complete());
        QCOMPARE(f.opened.size(), std::size_t(2));
    }

    void rowsShowWhatTheyAre() {
        Fixture f;
        f.search(QStringLiteral("done"));
        const QModelIndex done = f.state.results().index(0);
        QVERIFY(done.data(SearchResultsModel::IsCompletedRole).toBool());
        QCOMPARE(done.data(SearchResultsModel::SymbolRole).toString(), QStringLiteral("checkmark.circle"));
        QCOMPARE(done.data(SearchResultsModel::BoardLineRole).toString(),
                 QStringLiteral("A · Completed Todo"));
        f.search(QStringLiteral("B"));
        const QModelIndex board = f.state.results().index(0);
        QCOMPARE(board.data().toString(), QStringLiteral("B"));
        QCOMPARE(board.data(SearchResultsModel::KindRole).toString(), QStringLiteral("Board"));
        QVERIFY(board.data(Qt::AccessibleTextRole).toString().startsWith(QLatin1String("Board, B, B")));
    }
};

// A core application is enough, as the state and its model need no window; it supplies the event
// loop that the pause runs on.
QTEST_GUILESS_MAIN(SearchStateTest)
#include "tst_search_state.moc"
