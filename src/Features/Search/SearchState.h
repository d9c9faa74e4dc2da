#pragma once

#include "Features/Common/BoardKeyboardAction.h"
#include "Features/Search/SearchResultsModel.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace varnik {

class ModelContext;

// The search pane's state: the query, its results, the keyboard selection (kept by identifier, never by
// position) and whether the last search failed. A search runs 150 ms after the last change of the query,
// so a burst of keystrokes searches once; changes of the store wait for the same pause, so an editor
// saving on every pause never runs a search per save. Main thread only.
class SearchState final : public QObject {
    Q_OBJECT
public:
    using ContextSource = std::function<ModelContext*()>;

    enum class Content {
        unavailable, // the last search failed
        prompt,      // nothing but white space typed
        noResults,
        results,
    };

    static constexpr int debounceMilliseconds = 150;

    explicit SearchState(ContextSource contextSource, QObject* parent = nullptr);

    std::function<void(const SearchResult&)> onOpen = [](const SearchResult&) {};
    std::function<void()> onClose = [] {};

    const QString& query() const { return m_query; }
    // A changed query clears the results and the selection at once and searches after the pause.
    void setQuery(const QString& query);
    // The store changed (a save anywhere, a replaced context): search again after the pause, keeping the
    // results shown until then.
    void storeChanged();
    // Searches now.
    void refresh();
    bool isRefreshPending() const { return m_debounce.isActive(); }

    Content content() const;
    bool failed() const { return m_failed; }
    SearchResultsModel& results() { return m_results; }
    const std::optional<SearchResult::ID>& selectedID() const { return m_selectedID; }
    // The selected result's row, kept with the selection (rows are drawn often, results can be many).
    std::optional<int> selectedRow() const { return m_selectedRow; }

    // The search field's keys: arrows move the selection, Return opens it, Escape closes the pane.
    void handleKey(const BoardKeyboardAction& action);
    // A click on a row opens it, selected or not.
    void open(int row);

Q_SIGNALS:
    void contentChanged();
    void selectionChanged();

private:
    void setSelectedID(const std::optional<SearchResult::ID>& id);

    ContextSource m_contextSource;
    QString m_query;
    SearchResultsModel m_results;
    std::optional<SearchResult::ID> m_selectedID;
    std::optional<int> m_selectedRow;
    bool m_failed = false;
    QTimer m_debounce;
};

} // namespace varnik
