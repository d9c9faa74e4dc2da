/*
 * Resolves compact row references into search rows on demand. Each reference indexes the board
 * list and, for an entry row, the corpus's entry order, so the shared corpus is held for as long
 * as the rows are.
 */
#include "Services/SearchResults.h"

#include "Services/SearchCorpus.h"

namespace varnik {

SearchResults::SearchResults(std::shared_ptr<const SearchCorpus> corpus, std::vector<BoardRow> boards,
                             std::vector<RowRef> rows)
    : m_corpus(std::move(corpus))
    , m_boards(std::move(boards))
    , m_rows(std::move(rows)) {}

SearchResult::ID SearchResults::id(std::size_t row) const {
    // A row past the end throws std::out_of_range; the board place inside the reference must
    // already be valid.
    const RowRef& ref = m_rows.at(row);
    if (ref.entry < 0)
        return SearchResult::ID::board(m_boards[static_cast<std::size_t>(ref.board)].id);
    return SearchResult::ID::entry(m_corpus->item(ref.entry).id);
}

SearchResult SearchResults::operator[](std::size_t row) const {
    const RowRef& ref = m_rows.at(row);
    const BoardRow& board = m_boards[static_cast<std::size_t>(ref.board)];
    if (ref.entry < 0) {
        // Values follow SearchResult's member order; the board's name fills both boardName and
        // content.
        return SearchResult{SearchResult::ID::board(board.id),
                            board.id,
                            board.name,
                            std::nullopt,
                            board.name,
                            false,
                            TodoSchedule{},
                            board.isArchived};
    }
    const SearchCorpus::Item& item = m_corpus->item(ref.entry);
    return SearchResult{SearchResult::ID::entry(item.id),
                        board.id,
                        board.name,
                        item.isTodo ? EntryType::todo : EntryType::text,
                        m_corpus->content(item),
                        item.isTodo && item.isCompleted,
                        item.isTodo ? item.schedule : TodoSchedule{},
                        board.isArchived};
}

} // namespace varnik
