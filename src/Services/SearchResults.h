#pragma once

#include "Services/SearchResult.h"

#include <QString>
#include <QUuid>

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace varnik {

class SearchCorpus;

// The rows of one search, in order, with their number known at once. A row's values are built only when
// it is asked for, so a view that shows a screenful builds a screenful. A value: it holds no context or
// record and stays readable after the store changes (it shows the store as it was searched).
class SearchResults {
public:
    // What a row shows of a board.
    struct BoardRow {
        QUuid id;
        QString name;
        bool isArchived = false;
    };
    // A board row (without entry), or an entry row: an item of the corpus under its board.
    struct RowRef {
        qsizetype board = 0;
        qsizetype entry = -1;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SearchResult;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = SearchResult;

        const_iterator() = default;
        const_iterator(const SearchResults* results, std::size_t row)
            : m_results(results)
            , m_row(row) {}
        SearchResult operator*() const { return (*m_results)[m_row]; }
        const_iterator& operator++() {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_row;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_row == other.m_row; }

    private:
        const SearchResults* m_results = nullptr;
        std::size_t m_row = 0;
    };

    SearchResults() = default;
    SearchResults(std::shared_ptr<const SearchCorpus> corpus, std::vector<BoardRow> boards,
                  std::vector<RowRef> rows);

    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    // The identity of a row, without building it.
    SearchResult::ID id(std::size_t row) const;
    // Builds the row's values.
    SearchResult operator[](std::size_t row) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::shared_ptr<const SearchCorpus> m_corpus;
    std::vector<BoardRow> m_boards;
    std::vector<RowRef> m_rows;
};

} // namespace varnik
