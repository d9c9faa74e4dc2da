#pragma once

#include "Services/SearchResults.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace varnik {

// The rows of one search. A row's values are built the first time a view asks for them and kept until the
// next search, so a view that shows a screenful builds a screenful. Each new search resets the model.
class SearchResultsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SymbolRole = Qt::UserRole + 1, // symbol name
        IsCompletedRole,
        IsArchivedRole,
        BoardLineRole, // board name · kind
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
    const SearchResult& result(std::size_t row) const;
    std::optional<int> rowOf(const SearchResult::ID& id) const;
    std::vector<SearchResult::ID> ids() const;

    // What the row says to assistive technology: kind, text, board and schedule, the non-empty ones joined.
    static QString accessibilityLabel(const SearchResult& result, double now);

private:
    SearchResults m_results;
    mutable std::vector<std::optional<SearchResult>> m_built;
};

} // namespace varnik
