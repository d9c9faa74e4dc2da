#pragma once

#include "Features/Search/SearchState.h"

#include "Shared/OncePerTurn.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListView;
class QStackedWidget;

namespace varnik {

class ContentUnavailableView;
class NavigationSearchFieldWidget;
class SearchResultRowDelegate;
class SearchResultsListView;
class StoreHub;

// The search pane: a title, the search field and, below it, the first that applies of "Search
// unavailable", "Search your entries" (nothing typed), no results for the query, or the results with a
// line of key hints. Arrows in the field move the selection, Return or a click opens a result, Escape
// anywhere in the pane closes it. Saves anywhere and a replaced context search again after the pause.
class SearchView final : public QWidget {
    Q_OBJECT
public:
    explicit SearchView(StoreHub& store, QWidget* parent = nullptr);

    SearchState& state() { return m_state; }
    NavigationSearchFieldWidget& field() { return *m_field; }
    QListView& list();
    // The entry text size in points (the results' text).
    void setTextSize(int points);
    // Puts the cursor back into the field (a repeated search request while the pane shows).
    void focusField();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateContent();
    void updateSelection();
    void scrollToSelection();

    SearchState m_state;
    NavigationSearchFieldWidget* m_field = nullptr;
    QStackedWidget* m_stack = nullptr;
    ContentUnavailableView* m_unavailable = nullptr;
    ContentUnavailableView* m_prompt = nullptr;
    QWidget* m_noResults = nullptr;
    QLabel* m_noResultsTitle = nullptr;
    QWidget* m_results = nullptr;
    SearchResultsListView* m_list = nullptr;
    SearchResultRowDelegate* m_delegate = nullptr;
    std::optional<SearchResult::ID> m_scrolledTo;
    QWidget* m_watchedWindow = nullptr;
    // Once per turn: keys queued faster than rows are laid out move the selection many times and the list
    // scrolls once, to where they ended.
    OncePerTurn m_scrollLater{this, [this] { scrollToSelection(); }};
};

} // namespace varnik
