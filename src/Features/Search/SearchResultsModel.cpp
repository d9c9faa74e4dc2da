/*
 * Serves search results to a view as a flat list, building a row's values when they are first
 * asked for. The view's requests go through data() to built(), which keeps each row in a small
 * ring of slots shared by the const accessors. Looking up identifiers bypasses that ring, so
 * scanning the results builds no rows. Replacing the results empties the ring within the same
 * model reset, so no slot outlives the results it came from.
 */
#include "Features/Search/SearchResultsModel.h"

#include "Shared/DisplayText.h"
#include "Shared/EntryContentLimit.h"
#include "Shared/Timestamp.h"

#include <QStringList>
#include <QTimeZone>

namespace varnik {

SearchResultsModel::SearchResultsModel(QObject* parent)
    : QAbstractListModel(parent) {}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_results.size());
}

// Rows 5 and 133 share slot 5 (133 % 128), so asking for one evicts the other. The returned
// reference holds only until such a row is built or the results are replaced. An empty slot also
// carries row 0, hence the test of the optional first.
const SearchResult& SearchResultsModel::built(std::size_t row) const {
    Built& slot = m_built[row % keptRows];
    if (!slot.result || slot.row != row) {
        slot.result = m_results[row];
        slot.row = row;
    }
    return *slot.result;
}

SearchResult SearchResultsModel::result(std::size_t row) const {
    return built(row);
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SearchResult& row = built(std::size_t(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return EntryContentLimit::preview(row.content);
    case Qt::AccessibleTextRole:
        return accessibilityLabel(row, now());
    case SymbolRole:
        return row.symbol();
    case IsCompletedRole:
        return row.isCompleted;
    case IsArchivedRole:
        return row.isArchived;
    case BoardLineRole:
        return tr("%1 · %2").arg(DisplayText::bounded(row.boardName), row.kind());
    case BoardNameRole:
        return DisplayText::bounded(row.boardName);
    case ScheduleRole:
        return row.schedule.dueLabel(now(), QTimeZone::systemTimeZone()).value_or(QString());
    case KindRole:
        return row.kind();
    default:
        return {};
    }
}

void SearchResultsModel::setResults(SearchResults results) {
    beginResetModel();
    m_results = std::move(results);
    // With 40 results there are 40 slots, and row % 128 is the row itself, so the index stays in
    // range.
    m_built.assign(std::min(keptRows, m_results.size()), Built{});
    endResetModel();
}

std::optional<int> SearchResultsModel::rowOf(const SearchResult::ID& id) const {
    for (std::size_t row = 0; row < m_results.size(); ++row) {
        if (m_results.id(row) == id)
            return int(row);
    }
    return std::nullopt;
}

std::vector<SearchResult::ID> SearchResultsModel::ids() const {
    std::vector<SearchResult::ID> ids;
    ids.reserve(m_results.size());
    for (std::size_t row = 0; row < m_results.size(); ++row)
        ids.push_back(m_results.id(row));
    return ids;
}

QString SearchResultsModel::accessibilityLabel(const SearchResult& result, double at) {
    QStringList parts;
    for (const QString& part :
         {result.kind(), EntryContentLimit::preview(result.content), DisplayText::bounded(result.boardName),
          result.schedule.accessibilityLabel(result.isCompleted, at, QTimeZone::systemTimeZone())}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace varnik
