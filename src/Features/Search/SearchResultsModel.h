#pragma once

#include "Services/SearchResults.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace varnik {

// The rows of one search. A row's values are built when a view asks for them; the last few built are kept,
// so drawing a row builds it once and a search with many hits keeps no more than a screenful. Each new
// search resets the model.
class SearchResultsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SymbolRole = Qt::UserRole + 1, // symbol name
        IsCompletedRole,
        IsArchivedRole,
        BoardLineRole, // board name · kind
        BoardNameRole, // the board name as BoardLineRole begins with it
        ScheduleRole,  // the schedule summary line, empty without a schedule
        KindRole,
    };

    explicit SearchResultsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setResults(SearchResults results);
    void clear() { setResults({}); }
    std::size_t size() const { return m_results.size(); }
    SearchResult::ID id(std::size_t row) const { return m_results.id(row); }
    SearchResult result(std::size_t row) const;
    std::optional<int> rowOf(const SearchResult::ID& id) const;
    std::vector<SearchResult::ID> ids() const;

    // What the row says to assistive technology: kind, text, board and schedule, the non-empty ones joined.
    static QString accessibilityLabel(const SearchResult& result, double now);

private:
    struct Built {
        std::size_t row = 0;
        std::optional<SearchResult> result;
    };
    static constexpr std::size_t keptRows = 128;
    const SearchResult& built(std::size_t row) const;

    SearchResults m_results;
    mutable std::vector<Built> m_built; // a row lies at its number modulo keptRows
};

} // namespace varnik
