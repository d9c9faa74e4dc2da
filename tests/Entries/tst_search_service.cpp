/*
 * Checks searching of stored entries and boards: how a query splits into words, when a text
 * matches them, in what order rows come back, and whether results stay correct after writes. Qt
 * Test feeds each slot from the table slot of the same name with _data added. The cache tests work
 * on a store file in a fixed order: fill and save, search once so that the texts get copied, wait
 * for copyReady, write, then search again. The helpers at the top make those writes and turn
 * results into plain lists, so a comparison covers row order as well as content.
 */
#include "EntryFixtures.h"
#include "Services/SearchCorpusCache.h"
#include "Services/SearchService.h"
#include "Support/TestSupport.h"

#include <QFile>

using namespace varnik;
using namespace varnik::test;

namespace {

// Who writes between two searches on the same context.
enum class Writer { thisContextSaving, thisContextUnsaved, anotherContext, anotherConnection };
// What the writer does: the entry "bread" comes to hold "milk", or the entry "milk" goes away.
enum class Change { textEdited, entryDeleted };
// Writes after which a kept copy is brought up to date rather than read again.
enum class Edit {
    inserted,
    textEdited,
    deleted,
    movedToAnotherBoard,
    reordered,
    boardArchived,
    boardDeleted
};

// Keeps the order of the rows, so comparing the list also checks sorting. A board row contributes
// the board's name.
QStringList contents(const SearchResults& rows) {
    QStringList got;
    for (const SearchResult& row : rows)
        got.append(row.content);
    return got;
}

// Compares the whole text, so "milk" does not pick up "oat milk". Returns null when the fetch
// fails or when the number of hits is anything but one.
Entry* entryWithText(ModelContext& context, const QString& text) {
    auto found = context.fetch(EntryFetch{EntryPredicate::equal(EntryField::content, text), {}, {}});
    return found && found->size() == 1 ? found->front() : nullptr;
}

// Returns false when the entry is missing or the save fails. With save off it returns true and
// leaves the change pending in the context, which is the state the unsaved cases need.
bool apply(Change change, ModelContext& context, bool save) {
    const bool edit = change == Change::textEdited;
    Entry* entry = entryWithText(context, edit ? QStringLiteral("bread") : QStringLiteral("milk"));
    if (!entry)
        return false;
    // The capitals make the edited entry a hit for "milk" only if the new text is folded again.
    if (edit)
        entry->setContent(QStringLiteral("bread and MILK"));
    else
        context.remove(entry);
    return !save || context.save().ok();
}

// Copies complete rows, so a comparison covers ids, board names, schedules and flags, not just the
// text.
QList<SearchResult> allRows(const SearchResults& results) {
    return QList<SearchResult>(results.begin(), results.end());
}

// Makes one edit and saves it. The entries and boards looked up here must exist exactly once in
// the given context, because the results are used without a null check; the fixture of
// keptCopyUpdatedLikeAFreshRead provides them.
bool apply(Edit edit, ModelContext& context) {
    // Gives null unless exactly one board has this name.
    const auto board = [&context](const QString& name) -> Board* {
        auto found = context.fetch(BoardFetch{BoardPredicate::equal(BoardField::name, name), {}, {}});
        return found && found->size() == 1 ? found->front() : nullptr;
    };
    switch (edit) {
    case Edit::inserted: {
        auto entry = std::make_unique<Entry>(rankedId(50, 1));
        entry->setContent(QStringLiteral("milk tea"));
        // The fixture line for "oat", also on board B, ends in the same number 1, so the new row
        // has to find its place beside an existing one.
        entry->setSortOrder(1);
        // The context takes ownership of the entry; the pointer returned by insert is what remains
        // usable after the move.
        context.insert(std::move(entry))->setBoard(board(QStringLiteral("B")));
        break;
    }
    case Edit::textEdited:
        // Before the edit "bread" answers the query "a" but not "milk". Afterwards it answers
        // "milk" and "mílk" too, provided that both case and accent are folded in the updated
        // copy.
        entryWithText(context, QStringLiteral("bread"))->setContent(QString::fromUtf8("bread and MÍLK"));
        break;
    case Edit::deleted:
        context.remove(entryWithText(context, QStringLiteral("oat milk")));
        break;
    case Edit::movedToAnotherBoard:
        // The text stays as it is; what has to change is the board shown in the row and the row's
        // place among the results.
        entryWithText(context, QStringLiteral("milk"))->setBoard(board(QStringLiteral("C")));
        break;
    case Edit::reordered:
        // 9 lies beyond the 0 to 2 used in the fixture, so "milk" goes from first to last among
        // the entries of board A.
        entryWithText(context, QStringLiteral("milk"))->setSortOrder(9);
        break;
    case Edit::boardArchived:
        // No entry is touched here, yet the rows of entries on this board carry the archived flag
        // as well.
        board(QStringLiteral("B"))->setIsArchived(true);
        break;
    case Edit::boardDeleted:
        // "Milk shake" sits on this board. The test does not spell out what becomes of it; the
        // freshly opened store sets the expected answer.
        context.remove(board(QStringLiteral("C")));
        break;
    }
    return context.save().ok();
}

} // namespace

// Lets the enum travel through QTest::addColumn and QFETCH, which store values as Qt metatypes.
// The macro belongs at file scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Edit)

class SearchServiceTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Any run of Unicode white space counts as one separator, and blanks at either end yield no
    // empty word.
    void terms_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("blanks only") << " \t\n " << QStringList{};
        QTest::newRow("two blanks between") << "milk  bread" << QStringList{"milk", "bread"};
        QTest::newRow("tab and newline") << "\tmilk\nbread\r\n" << QStringList{"milk", "bread"};
        QTest::newRow("no-break space")
            << QString::fromUtf8("milk\u00A0bread") << QStringList{"milk", "bread"};
        // Four different separators, U+3000, U+2003, U+2029 and U+0085, part five letters, so
        // splitting at ASCII blanks alone would return a single word.
        QTest::newRow("ideographic and em spaces")
            << QString::fromUtf8("a\u3000b\u2003c\u2029d\u0085e") << QStringList{"a", "b", "c", "d", "e"};
        // Splitting leaves the words untouched: quotes, commas and capitals stay, and folding is
        // left to the matching.
        QTest::newRow("punctuation and case kept")
            << "\"Milk\", bread." << QStringList{"\"Milk\",", "bread."};
        // Unicode classes U+200B as a format character, not as white space, so the text stays one
        // word.
        QTest::newRow("zero-width space is no separator")
            << QString::fromUtf8("a\u200Bb") << QStringList{QString::fromUtf8("a\u200Bb")};
    }
    void terms() {
        QFETCH(QString, query);
        QFETCH(QStringList, words);
        QCOMPARE(SearchService::terms(query), words);
    }

    // The rule behind the table: every word of the query must occur somewhere in the text, in any
    // order and also inside longer words, once case and accents are folded on both sides.
    // searchMatchesStoredTexts runs the same rows against a store, so a row added here must hold
    // for both.
    void matches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("expected");
        // A query without words demands nothing, so it matches even an empty text.
        QTest::newRow("empty query, empty text") << ""
                                                 << "" << true;
        QTest::newRow("blank query") << "anything"
                                     << "  " << true;
        QTest::newRow("empty text, a word") << ""
                                            << "a" << false;
        QTest::newRow("both words, any order") << "bread and milk"
                                               << "milk bread" << true;
        QTest::newRow("only the first") << "milk"
                                        << "milk bread" << false;
        QTest::newRow("capitals") << "buy milk"
                                  << "MILK" << true;
        QTest::newRow("capitals in the text") << "Buy MILK today"
                                              << "milk" << true;
        // Folded, the text is "mmmmilk" and the word "mmilk". Attempts at positions 0 and 1 fail
        // on the third letter and the match starts at position 2, so a scan that jumps past a
        // failed attempt could miss it.
        QTest::newRow("first letter again and again") << "mmMmilk"
                                                      << "MMILK" << true;
        // The text ends while the word still agrees with it; running out of text must count as no
        // match.
        QTest::newRow("word longer than the text") << "mil"
                                                   << "milk" << false;
        QTest::newRow("accent in the text") << QString::fromUtf8("Café crème") << "cafe creme" << true;
        QTest::newRow("accent in the query") << "CAFE" << QString::fromUtf8("café") << true;
        // The text spells the accented letter as e plus U+0301, the query as a single character.
        // Both have to fold to "cafe".
        QTest::newRow("decomposed accent")
            << QString::fromUtf8("Cafe\u0301") << QString::fromUtf8("CAFÉ") << true;
        QTest::newRow("Cyrillic case") << QString::fromUtf8("Привет мир") << QString::fromUtf8("МИР") << true;
        QTest::newRow("Greek accents")
            << QString::fromUtf8("Καλημέρα") << QString::fromUtf8("καλημερα") << true;
        // Full case folding: one letter may stand for two.
        QTest::newRow("sharp s in the text") << QString::fromUtf8("Straße") << "STRASSE" << true;
        QTest::newRow("sharp s in the query") << "Strasse" << QString::fromUtf8("straße") << true;
        QTest::newRow("capital sharp s") << QString::fromUtf8("STRAẞE") << "strasse" << true;
        // The text folds to "massband". The word ends one letter after the expanded pair, so
        // positions must be counted in the folded text, not in the original.
        QTest::newRow("sharp s, then more") << QString::fromUtf8("Maßband") << "massb" << true;
        // The single character U+FB01 folds to the two letters "fi".
        QTest::newRow("ligature") << QString::fromUtf8("ﬁle") << "FILE" << true;
        // The text folds to "strasse", which does not contain "strase": the expanded pair cannot
        // be matched by half.
        QTest::newRow("one s is not a sharp s") << QString::fromUtf8("Straße") << "strase" << false;
        // The hit runs across "note" and "book", so matches are not tied to the start of a word.
        QTest::newRow("part of a word") << "notebook"
                                        << "teb" << true;
        QTest::newRow("different letter") << "cafe"
                                          << "cafa" << false;
    }
    void matches() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, expected);
        QCOMPARE(SearchService::matches(text, query), expected);
    }

    // The same rule where a search applies it: to the stored texts, kept as UTF-8.
    void searchMatchesStoredTexts_data() { matches_data(); }
    void searchMatchesStoredTexts() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, expected);
        // For such a query matches() answers true while search() returns no rows, so the two blank
        // rows of the table cannot be compared here.
        if (SearchService::terms(query).isEmpty())
            QSKIP("a query without words finds nothing at all");
        EntryStore store({"e A text 0"});
        store["e"]->setContent(text);
        QVERIFY(store.context->save());
        auto rows = SearchService{*store.context}.search(query);
        QVERIFY(rows);
        // A board whose name matches is listed too; only the entry's row answers here.
        const bool found = std::any_of(rows->begin(), rows->end(), [](const SearchResult& row) {
            // With the query "a" and an empty text, board A itself is a hit although the expected
            // answer is false; counting its row would fail the test.
            return row.id.kind == SearchResult::ID::Kind::entry;
        });
        QCOMPARE(found, expected);
    }

    // Rows come grouped by board in board order, a matching board before the entries on it, and
    // entries by their position within the board.
    void searchRowsInBoardOrder() {
        // Entries and boards are listed out of order on purpose, so rows returned in insertion
        // order would not pass.
        EntryStore store({"a2 A text 2", "a1 A todo 1", "a0 A todo 0 c 5", "b0 B todo 0", "b1 B text 1",
                          "m0 M text 0", "c0 C todo 0"},
                         {"B 2 1", "A 1 0", "Milk 3 2 - - a", "M 4 3 - A", "C 5 4"});
        store["a0"]->setContent(QStringLiteral("Milk done"));
        store["a1"]->setContent(QStringLiteral("buy MILK"));
        store["a2"]->setContent(QString::fromUtf8("milk café"));
        store["b0"]->setContent(QStringLiteral("milky way"));
        store["b1"]->setContent(QStringLiteral("bread"));
        store["m0"]->setContent(QStringLiteral("milk on a merged board"));
        store["c0"]->setContent(QStringLiteral("milk on an archived board"));
        QVERIFY(store.context->save());
        // The archived board holds no entries of its own here; move one there to test the flag.
        store["c0"]->setBoard(store.board("Milk"));
        QVERIFY(store.context->save());

        auto rows = SearchService{*store.context}.search(QStringLiteral("  milk "));
        QVERIFY(rows);
        QStringList got;
        for (const SearchResult& row : *rows)
            got.append(row.content);
        // Six rows: three from A in positions 0, 1 and 2, one from B, then the board "Milk"
        // followed by the entry moved onto it. "bread" does not match, and the entry on the merged
        // board M gets no row although its text does.
        QCOMPARE(got, (QStringList{"Milk done", "buy MILK", QString::fromUtf8("milk café"), "milky way",
                                   "Milk", "milk on an archived board"}));
        const SearchResult& completed = (*rows)[0];
        QVERIFY(completed.isCompleted);
        QCOMPARE(completed.symbol(), QStringLiteral("checkmark.circle"));
        QCOMPARE(completed.kind(), QStringLiteral("Completed Todo"));
        QCOMPARE((*rows)[1].symbol(), QStringLiteral("circle"));
        QCOMPARE((*rows)[1].kind(), QStringLiteral("Todo"));
        const SearchResult& text = (*rows)[2];
        QCOMPARE(text.symbol(), QStringLiteral("text.alignleft"));
        QCOMPARE(text.kind(), QStringLiteral("Text"));
        QVERIFY(!text.isCompleted);
        QVERIFY(text.schedule.isEmpty());
        QCOMPARE(text.boardName, QStringLiteral("A"));
        QCOMPARE(text.id, SearchResult::ID::entry(store["a2"]->id()));
        const SearchResult& board = (*rows)[4];
        QCOMPARE(board.id, SearchResult::ID::board(store.board("Milk")->id()));
        QCOMPARE(board.symbol(), QStringLiteral("rectangle.stack"));
        QCOMPARE(board.kind(), QStringLiteral("Board"));
        // Only entry rows have an entry type; a board row leaves it empty.
        QVERIFY(!board.entryType);
        QVERIFY(board.isArchived);
        QVERIFY((*rows)[5].isArchived);
        // The kind is part of the identity, so a board and an entry with the same UUID remain
        // different rows.
        QVERIFY(SearchResult::ID::board(board.id.id) != SearchResult::ID::entry(board.id.id));

        // Both words occur in the store but never in one text, and words are not combined across
        // entries.
        QVERIFY(SearchService{*store.context}.search(QStringLiteral("milk bread"))->empty());
        // Only "milky way" holds both words, which also shows that their order in the query does
        // not matter.
        QCOMPARE(SearchService{*store.context}.search(QStringLiteral("WAY milk"))->size(), 1u);
    }

    // Results must carry all they need to build a row later, without going back to the context.
    void rowsAreBuiltOnDemandAndOutliveTheContext() {
        EntryStore store({"a0 A todo 0", "a1 A text 1", "b0 B todo 0"});
        store["a0"]->setContent(QStringLiteral("milk"));
        store["a0"]->setDueDay(20260301);
        store["a1"]->setContent(QStringLiteral("oat milk"));
        store["b0"]->setContent(QStringLiteral("Milk shake"));
        QVERIFY(store.context->save());

        auto rows = SearchService{*store.context}.search(QStringLiteral("MILK"));
        QVERIFY(rows);
        QCOMPARE(rows->size(), 3u);
        const QUuid a0 = store["a0"]->id();
        QCOMPARE(rows->id(0), SearchResult::ID::entry(a0));
        QCOMPARE(rows->id(2), SearchResult::ID::entry(store["b0"]->id()));
        // A complete row is compared, so the board's name and the due day must be carried along,
        // not just the text.
        const SearchResult expected{SearchResult::ID::entry(a0),
                                    store.board("A")->id(),
                                    QStringLiteral("A"),
                                    EntryType::todo,
                                    QStringLiteral("milk"),
                                    false,
                                    TodoSchedule{20260301, {}, {}, {}},
                                    false};
        QCOMPARE((*rows)[0], expected);

        // The rows hold no record: they read the same once the context and its records are gone.
        const SearchResults kept = *rows;
        // The entry pointers handed out by the store are dead from here on, so the checks below
        // use only values taken earlier.
        store.context.reset();
        QCOMPARE(kept[0], expected);
        QCOMPARE(contents(kept), (QStringList{"milk", "oat milk", "Milk shake"}));
        // The id read on its own must agree with the id inside the full row, at every position.
        for (std::size_t row = 0; row < kept.size(); ++row)
            QCOMPARE(kept.id(row), kept[row].id);
    }

    // All four writers share the same two expectations: after the edit the entry on B follows the
    // one on A, and after the delete nothing is left.
    void nextSearchSeesEveryWrite_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("found");
        const QStringList edited{"milk", "bread and MILK"};
        const QStringList deleted{};
        QTest::newRow("saved here, edit") << Writer::thisContextSaving << Change::textEdited << edited;
        QTest::newRow("saved here, delete") << Writer::thisContextSaving << Change::entryDeleted << deleted;
        QTest::newRow("unsaved here, edit") << Writer::thisContextUnsaved << Change::textEdited << edited;
        QTest::newRow("unsaved here, delete")
            << Writer::thisContextUnsaved << Change::entryDeleted << deleted;
        QTest::newRow("other context, edit") << Writer::anotherContext << Change::textEdited << edited;
        QTest::newRow("other context, delete") << Writer::anotherContext << Change::entryDeleted << deleted;
        QTest::newRow("other connection, edit") << Writer::anotherConnection << Change::textEdited << edited;
        QTest::newRow("other connection, delete")
            << Writer::anotherConnection << Change::entryDeleted << deleted;
    }
    // The first search has a copy made, the second runs with that copy in place, and the third
    // must not return what the copy held before the write.
    void nextSearchSeesEveryWrite() {
        QFETCH(Writer, writer);
        QFETCH(Change, change);
        QFETCH(QStringList, found);
        const QString path = homePath(QStringLiteral("search.store"));
        // Each table row uses the same path, so the file of the previous row has to go first.
        QFile::remove(path);
        auto container = fileContainer(path);
        auto context = container->makeContext();
        BoardTable boards;
        boards.add(*context, {"A 1 0", "B 2 1"});
        EntryTable entries;
        entries.add(*context, boards, {"milk A text 0", "bread B text 0"});
        QVERIFY(context->save());
        // The first search reads the store directly and has the folded texts copied for the next ones.
        QCOMPARE(contents(*SearchService{*context}.search(QStringLiteral("milk"))), QStringList{"milk"});
        // The signal must not fire before the spy exists, or the wait would time out. No event
        // loop runs between the search above and this line.
        QSignalSpy copied(&SearchCorpusCache::of(*context), &SearchCorpusCache::copyReady);
        QVERIFY(copied.wait());
        QCOMPARE(contents(*SearchService{*context}.search(QStringLiteral("milk"))), QStringList{"milk"});

        switch (writer) {
        case Writer::thisContextSaving:
            QVERIFY(apply(change, *context, true));
            break;
        case Writer::thisContextUnsaved:
            // Nothing reaches the store here: the search has to take the context's pending changes
            // into account.
            QVERIFY(apply(change, *context, false));
            break;
        case Writer::anotherContext: {
            // A second context on the same container shares its store but has its own records, so
            // the searching context is not the one that saved.
            auto other = container->makeContext();
            QVERIFY(apply(change, *other, true));
            break;
        }
        case Writer::anotherConnection: {
            // Opening the file a second time gives a separate container, so the write does not
            // pass through the container the search uses.
            auto other = fileContainer(path)->makeContext();
            QVERIFY(apply(change, *other, true));
            break;
        }
        }
        QCOMPARE(contents(*SearchService{*context}.search(QStringLiteral("milk"))), found);
    }

    // A copy brought up to date after writes through the store's own connection finds exactly what a
    // store opened afresh finds, whether that one reads the store directly or from its own new copy.
    void keptCopyUpdatedLikeAFreshRead_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("otherContext");
        const std::pair<const char*, Edit> edits[] = {
            {"insert", Edit::inserted},
            {"edit", Edit::textEdited},
            {"delete", Edit::deleted},
            {"move to another board", Edit::movedToAnotherBoard},
            {"reorder", Edit::reordered},
            {"archive a board", Edit::boardArchived},
            {"delete a board", Edit::boardDeleted},
        };
        // Seven edits give thirteen rows: two for each, except archiving a board, which runs in
        // this context only.
        for (const auto& [name, edit] : edits) {
            QTest::addRow("%s, this context", name) << edit << false;
            // Board rows show the searching context's own records, which learn of another context's saves
            // only when refreshed: for boards, only this context's writes are compared.
            if (edit != Edit::boardArchived)
                QTest::addRow("%s, another context", name) << edit << true;
        }
    }
    // Compares three readings of the same state: the updated copy, a direct read by a newly opened
    // store, and that store's own copy.
    void keptCopyUpdatedLikeAFreshRead() {
        QFETCH(Edit, edit);
        QFETCH(bool, otherContext);
        const QString path = homePath(QStringLiteral("kept-copy.store"));
        // SQLite keeps recent writes in the -wal file and its index in -shm. Left over from an
        // earlier row, they would sit beside a database they do not belong to.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        auto container = fileContainer(path);
        auto context = container->makeContext();
        BoardTable boards;
        boards.add(*context, {"A 1 0", "B 2 1", "C 3 2"});
        EntryTable entries;
        entries.add(*context, boards,
                    {"milk A text 0", "oat B todo 1", "bread A text 1", "shake C todo 0", "cafe A text 2"});
        entries["oat"]->setContent(QStringLiteral("oat milk"));
        entries["shake"]->setContent(QStringLiteral("Milk shake"));
        entries["cafe"]->setContent(QString::fromUtf8("Café au lait, milk"));
        QVERIFY(context->save());
        QVERIFY(SearchService{*context}.search(QStringLiteral("milk")));
        QSignalSpy copied(&SearchCorpusCache::of(*context), &SearchCorpusCache::copyReady);
        QVERIFY(copied.wait());

        if (otherContext) {
            auto writer = container->makeContext();
            QVERIFY(apply(edit, *writer));
        } else {
            QVERIFY(apply(edit, *context));
        }
        // The queries differ in what they reach: "a" also hits "bread" and the name of board A,
        // "MILK oat" needs two words in one text, and "lait" finds a single entry.
        const QStringList queries{"milk", "a", "MILK oat", QString::fromUtf8("mílk"), "lait"};
        std::vector<QList<SearchResult>> updated;
        for (const QString& query : queries)
            updated.push_back(allRows(*SearchService{*context}.search(query)));
        // This has to follow the searches, since a search is what sets off copying. wait() returns
        // false when no signal arrives within the 200 ms.
        QVERIFY2(!copied.wait(200), "the kept copy was read again instead of being brought up to date");

        // A container opened anew has no copy yet, so its first answers cannot repeat a mistake
        // made while updating the old one.
        auto fresh = fileContainer(path);
        auto freshContext = fresh->makeContext();
        QSignalSpy freshCopied(&SearchCorpusCache::of(*freshContext), &SearchCorpusCache::copyReady);
        for (std::size_t i = 0; i < updated.size(); ++i)
            QCOMPARE(allRows(*SearchService{*freshContext}.search(queries[i])), updated[i]);
        // The copy the first search had made may be kept already: a later search waits for it.
        QVERIFY(!freshCopied.isEmpty() || freshCopied.wait());
        // The copy is ready now, so the same queries are repeated with it in place.
        for (std::size_t i = 0; i < updated.size(); ++i)
            QCOMPARE(allRows(*SearchService{*freshContext}.search(queries[i])), updated[i]);
        // Two empty lists would compare equal and prove nothing. "Café au lait, milk" is untouched
        // by every edit, so the first query always has a hit.
        QVERIFY(!updated.front().isEmpty());
    }

    // A blank query is answered with a valid, empty result rather than an error, although
    // matches() accepts any text for it.
    void blankQueryReadsNothing() {
        EntryStore store({"a A text 0"});
        auto rows = SearchService{*store.context}.search(QStringLiteral(" \t"));
        QVERIFY(rows);
        QVERIFY(rows->empty());
    }
};

VARNIK_TEST_MAIN(SearchServiceTests)
#include "tst_search_service.moc"
