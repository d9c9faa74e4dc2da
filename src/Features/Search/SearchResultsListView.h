#pragma once

#include <QListView>

namespace varnik {

class SearchResultRowDelegate;

// The list of search results. Rows are laid out at their estimated heights; the rows that come into view
// are measured before they are drawn, and the list is laid out again when one differs from its estimate.
// So a search with tens of thousands of hits shows its first screen after measuring a screenful.
class SearchResultsListView final : public QListView {
    Q_OBJECT
public:
    explicit SearchResultsListView(QWidget* parent = nullptr);

    SearchResultRowDelegate& rowDelegate() { return *m_delegate; }

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Measures the rows in view that were not measured yet; true when one's height changed.
    bool measureShownRows();
    // Measures the rows from `first`, whose top lies at `top` in the viewport, down to the viewport's
    // bottom; true when one's height changed.
    bool measureRowsFrom(int first, int top);

    SearchResultRowDelegate* m_delegate = nullptr;
    bool m_layingOut = false;
    bool m_reset = false;    // the model was reset since the last layout
    int m_laidOutWidth = -1; // the viewport's width at the last layout
};

} // namespace varnik
