#include "Services/SearchService.h"

#include "Models/Board.h"
#include "Persistence/ModelContext.h"
#include "Services/BoardService.h"
#include "Services/SearchCorpus.h"
#include "Services/SearchCorpusCache.h"
#include "Services/SearchMatcher.h"

namespace varnik {

namespace {

// The entries to search. Saved entries come from the copy kept with the context; while the context holds
// unsaved changes, its own view of the entries counts, so only the matching ones are read as records.
Result<std::shared_ptr<const SearchCorpus>> entriesToSearch(ModelContext& context,
                                                            const SearchMatcher& matcher) {
    if (!context.hasChanges())
        return SearchCorpusCache::of(context).savedEntries(matcher);
    auto matching =
        context.fetchEntries([&matcher](QStringView content) { return matcher.matches(content); });
    if (!matching)
        return matching.error();
    return SearchCorpus::of(*matching);
}

} // namespace

QStringList SearchService::terms(const QString& query) {
    QStringList words;
    qsizetype start = -1;
    const qsizetype n = query.size();
    for (qsizetype i = 0; i <= n; ++i) {
        // Every white-space character of Unicode lies in the Basic Multilingual Plane.
        const bool space = i == n || query.at(i).isSpace();
        if (space && start >= 0) {
            words.append(query.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

bool SearchService::matches(const QString& text, const QString& query) {
    return SearchMatcher(query).matches(text);
}

Result<SearchResults> SearchService::search(const QString& query) const {
    const SearchMatcher matcher(query);
    if (matcher.isEmpty())
        return SearchResults{};
    auto boards = BoardService{modelContext}.boards();
    if (!boards)
        return boards.error();
    auto corpus = entriesToSearch(modelContext, matcher);
    if (!corpus)
        return corpus.error();

    const std::vector<bool> matching = (*corpus)->matches(matcher);
    std::vector<SearchResults::BoardRow> boardRows;
    boardRows.reserve(boards->size());
    std::vector<SearchResults::RowRef> rows;
    for (const Board* board : *boards) {
        const qsizetype boardRow = static_cast<qsizetype>(boardRows.size());
        boardRows.push_back({board->id(), board->name(), board->isArchived()});
        if (matcher.matches(board->name()))
            rows.push_back({boardRow, -1});
        // Entries without a board, or on a board that is not listed, are never listed.
        const SearchCorpus::Range range = (*corpus)->entriesOf(board->id());
        for (qsizetype place = range.first; place < range.first + range.count; ++place) {
            if ((*corpus)->matchAt(matching, place))
                rows.push_back({boardRow, place});
        }
    }
    return SearchResults(std::move(*corpus), std::move(boardRows), std::move(rows));
}

} // namespace varnik
