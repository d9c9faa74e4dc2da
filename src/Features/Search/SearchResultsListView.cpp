#include "Features/Search/SearchResultsListView.h"

#include "Features/Search/SearchResultRowDelegate.h"

#include <QScrollBar>

namespace varnik {

namespace {
// A newly measured screen may bring further rows into view; they are measured in the next pass.
constexpr int maximumMeasurePasses = 4;
} // namespace

SearchResultsListView::SearchResultsListView(QWidget* parent)
    : QListView(parent)
    , m_delegate(new SearchResultRowDelegate(this)) {
    m_delegate->rowWidth = [this] { return viewport()->width(); };
    setItemDelegate(m_delegate);
}

void SearchResultsListView::setModel(QAbstractItemModel* model) {
    if (QAbstractItemModel* old = this->model())
        disconnect(old, &QAbstractItemModel::modelReset, this, nullptr);
    QListView::setModel(model);
    m_delegate->forgetHeights(model ? model->rowCount() : 0);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, [this, model] {
            m_delegate->forgetHeights(model->rowCount());
            m_reset = true;
        });
    }
}

void SearchResultsListView::doItemsLayout() {
    if (m_layingOut) {
        QListView::doItemsLayout();
        return;
    }
    m_layingOut = true;
    QScrollBar& bar = *verticalScrollBar();
    // At the top (as after a new search) the first screen is measured before the first layout pass.
    if (model() && bar.value() == 0)
        measureRowsFrom(0, 0);
    // A list scrolled to its end stays there while the rows at the end grow.
    const bool atEnd = !m_reset && bar.value() > 0 && bar.value() == bar.maximum();
    m_reset = false;
    m_laidOutWidth = viewport()->width();
    QListView::doItemsLayout();
    for (int pass = 0; pass < maximumMeasurePasses; ++pass) {
        if (atEnd)
            bar.setValue(bar.maximum());
        if (!measureShownRows())
            break;
        QListView::doItemsLayout();
    }
    m_layingOut = false;
}

void SearchResultsListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // While the list is laid out, the layout measures what then shows.
    if (!m_layingOut && measureShownRows())
        doItemsLayout();
}

void SearchResultsListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Rows wrap their text to the list's width, but a list flowing top to bottom is laid out again only
    // when its height changes: a new width lays the rows out again on the next turn.
    if (viewport()->width() != m_laidOutWidth)
        scheduleDelayedItemsLayout();
}

bool SearchResultsListView::measureShownRows() {
    if (!model())
        return false;
    const QRect area = viewport()->rect();
    const QModelIndex first = indexAt(QPoint(area.center().x(), area.top()));
    return first.isValid() && measureRowsFrom(first.row(), visualRect(first).top());
}

bool SearchResultsListView::measureRowsFrom(int first, int top) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int rows = model()->rowCount(rootIndex());
    const int width = viewport()->width();
    bool changed = false;
    // Down from the first row, rows at their measured heights until the viewport is covered.
    for (int row = first, y = top; row < rows && y < viewport()->height(); ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = QRect(0, 0, width, 0);
        changed = m_delegate->measure(option, index) || changed;
        y += m_delegate->sizeHint(option, index).height();
    }
    return changed;
}

} // namespace varnik
